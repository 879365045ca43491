#pragma once

#include <QList>
#include <QObject>
#include <QQuickItem>

namespace Touch {

// One byte of an address entry; values outside 0-255 are kept but invalid.
class IpOctet : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int octet READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY validityChanged)
public:
    explicit IpOctet(QObject *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    bool isValid() const { return m_valid; }

signals:
    void valueChanged(int value);
    void validityChanged(bool isValid);

private:
    int m_value = 0;
    bool m_valid = true;
};

// An IPv4 address as four octets; octet 0 is the lowest byte.
class IpAddressEdit : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ isValid NOTIFY validityChanged)
public:
    explicit IpAddressEdit(QQuickItem *parent = nullptr);

    bool isValid() const { return m_valid; }
    Q_INVOKABLE uint getIpAddress() const;
    Q_INVOKABLE QList<QObject *> getOctets() const { return m_octets; }
    IpOctet *octet(int i) const { return static_cast<IpOctet *>(m_octets.value(i)); }

signals:
    void ipAddressChanged(int address);
    void validityChanged(bool isValid);

private:
    void updateValidity();

    QList<QObject *> m_octets;
    bool m_valid = true;
};

} // namespace Touch
