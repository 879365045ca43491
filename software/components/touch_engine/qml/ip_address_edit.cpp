/*
 * Gathers four octet objects into one address value and one validity flag, both updated through
 * the octets' signals.
 */
#include "touch_engine/qml/ip_address_edit.h"

namespace Touch {

IpOctet::IpOctet(QObject *parent) : QObject(parent) {}

void IpOctet::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The cast turns negatives into huge numbers, so one test covers both ends: -1 and 256 both
    // fail.
    const bool valid = uint(value) < 256u;
    if (valid != m_valid) {
        m_valid = valid;
        emit validityChanged(valid);
    }
    emit valueChanged(value);
}

IpAddressEdit::IpAddressEdit(QQuickItem *parent) : QQuickItem(parent)
{
    for (int i = 0; i < 4; ++i) {
        auto *octet = new IpOctet(this);
        m_octets << octet;
        connect(octet, &IpOctet::valueChanged, this, [this] { emit ipAddressChanged(int(getIpAddress())); });
        connect(octet, &IpOctet::validityChanged, this, &IpAddressEdit::updateValidity);
    }
}

uint IpAddressEdit::getIpAddress() const
{
    uint address = 0;
    // Octets 1, 2, 3, 4 give 0x04030201. The mask keeps an invalid octet out of its neighbours'
    // bytes, so 256 counts as 0.
    for (int i = 0; i < m_octets.size(); ++i)
        address |= (uint(octet(i)->value()) & 0xFFu) << (8 * i);
    return address;
}

void IpAddressEdit::updateValidity()
{
    bool valid = true;
    for (int i = 0; i < m_octets.size(); ++i)
        valid = valid && octet(i)->isValid();
    if (valid == m_valid)
        return;
    m_valid = valid;
    emit validityChanged(valid);
}

} // namespace Touch
