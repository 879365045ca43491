#include "orbisk/appengine/dali_ballast_highlight_buffer.h"

DaliBallastHighlightBuffer::DaliBallastHighlightBuffer(QObject *parent) : QObject(parent) {}

DaliBallastHighlightBuffer::~DaliBallastHighlightBuffer() = default;

bool DaliBallastHighlightBuffer::isHighlighted(int address) const
{
    return address >= 0 && address < ADDRESS_COUNT && m_set.test(size_t(address));
}

void DaliBallastHighlightBuffer::setHighlighted(int address, bool set)
{
    if (address < 0 || address >= ADDRESS_COUNT || m_set.test(size_t(address)) == set)
        return;
    m_set.set(size_t(address), set);
    emit bufferChanged(address, set);
    if (m_set.none())
        emit bufferCleared();
}

void DaliBallastHighlightBuffer::toggle(int address)
{
    if (address < 0 || address >= ADDRESS_COUNT)
        return;
    m_set.flip(size_t(address));
    emit bufferChanged(address, m_set.test(size_t(address)));
    if (m_set.none())
        emit bufferCleared();
}

void DaliBallastHighlightBuffer::clear()
{
    if (m_set.none())
        return;
    m_set.reset();
    emit bufferCleared();
}
