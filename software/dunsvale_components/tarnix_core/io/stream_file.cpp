#include "tarnix_core/io/stream_file.h"

#include "tarnix_core/util/debug.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

void StreamFile::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Unable to open file");
    m_uncaughtAtOpen = std::uncaught_exceptions();
}

void StreamFile::finish(bool written, const char *flushFailedMessage)
{
    const bool flushed = m_file.flush();
    if (!flushed)
        Tarnix::debugPrintf("%s\n", flushFailedMessage);
    std::fflush(nullptr);
    if (!written || !flushed) {
        discard();
        throw std::runtime_error("Error writing to file");
    }
    if (!m_file.commit())
        throw std::runtime_error("Error writing to file");
}

void StreamFile::discard() noexcept
{
    m_file.cancelWriting();
    m_file.commit();
}

bool StreamFile::unwinding() const
{
    return std::uncaught_exceptions() > m_uncaughtAtOpen;
}
