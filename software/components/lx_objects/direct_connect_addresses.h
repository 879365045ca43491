#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QRegularExpression>
#include <QString>

#include <set>

// Controller addresses (IPv4 or host name, optional port) that the user
// connects to directly instead of by discovery.
class DirectConnectAddresses : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 212;
    static constexpr quint32 OBJECT_ID = 13;

    std::set<QString> addresses;

    void add(const QString &address) { addresses.insert(address); }
    void remove(const QString &address) { addresses.erase(address); }
    bool contains(const QString &address) const { return addresses.count(address) != 0; }

    static QRegularExpression addressPattern();
    // The pattern, and a port the network layer can open.
    static bool isValidAddress(const QString &address);
    // What the add and remove commands accept.
    bool canAdd(const QString &address) const;
    bool canRemove(const QString &address) const { return contains(address); }

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    DirectConnectAddresses *clone() const override { return cloneWithoutId(*this); }
};
