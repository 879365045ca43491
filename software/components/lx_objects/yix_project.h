/*
 * Holds the project record, whose read replaces all its fields.
 */
#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QString>
#include <QUuid>

#include <map>
#include <set>
#include <utility>

namespace Yix {

// The top-level record of the second project kind; kept, not interpreted.
class Project : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 350;
    using Pair = std::pair<quint32, quint32>;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Project *clone() const override;

    QString name;
    QUuid uuid;
    QUuid secondUuid;
    quint32 value = 0;
    QString text;
    // Both maps and the sets are ordered, so write puts out ascending keys whatever order they
    // came in: pair (1, 9) before (2, 0).
    std::map<quint32, std::set<Pair>> pairSets;
    std::map<Pair, QString> pairTexts;
};

} // namespace Yix
