#pragma once

#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"

#include <QString>

#include <map>

namespace Yix {

struct Credentials
{
    static constexpr quint32 TYPE_CODE = 511;
    QString userName;
    QString password;
};

// The log-in of each controller or station. The peers need the password
// itself, and the file form holds it as text, so it is kept as given; it is
// never logged or shown by this record.
class PasswordStore : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 381;
    // Files that stored the password alone meant this user.
    static constexpr const char *LEGACY_USER_NAME = "admin";

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PasswordStore *clone() const override;

    std::map<NodeKey, Credentials> entries;
};

} // namespace Yix
