/*
 * Wraps one heap-allocated pthread mutex, which keeps pthread types out of the header; enter() and
 * leave() must pair up on the same thread.
 */
#include "os/critical_section.h"

#include <pthread.h>

namespace Os {

struct CriticalSection::Native
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

CriticalSection::CriticalSection() : m_native(new Native) {}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(&m_native->mutex);
    delete m_native;
}

void CriticalSection::enter()
{
    pthread_mutex_lock(&m_native->mutex);
}

void CriticalSection::leave()
{
    pthread_mutex_unlock(&m_native->mutex);
}

} // namespace Os
