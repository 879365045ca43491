/*
 * Turns each row of the universe list into one line of text and orders the rows by kind, then
 * number. A request for the display text goes from data() to universeText(), which reads the
 * object id from the row, looks the universe up in the archive and builds the line; other roles
 * pass through to the base class. Sorting reads the kind and number roles, so the text has no
 * effect on the order.
 */
#include "orbisk/models/patch_universe_proxy_model.h"

#include "lx_gui/models/universe_model.h"
#include "lx_objects/controller.h"
#include "lx_objects/display_names.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

QVariant PatchUniverseProxyModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    if (role != Qt::DisplayRole)
        return QSortFilterProxyModel::data(index, role);
    return universeText(index);
}

QString PatchUniverseProxyModel::universeText(const QModelIndex &index) const
{
    // Id and name both come from column 1, so a cell in another column of the row gives the same
    // text.
    const QModelIndex named = index.sibling(index.row(), 1);
    const QVariant idValue = named.data(ObjectIdRole);
    const Archive::ObjectId id = idValue.isValid() ? idValue.toUInt() : Archive::INVALID_OBJECT;
    const Archive::ObjectPtr<Universe> universe =
        id == Archive::INVALID_OBJECT ? Archive::ObjectPtr<Universe>() : Archive::getObject<Universe>(id, 0);
    // Without an id the handle stays empty and the kind is 0; a text is still built.
    const quint16 kind = universe.isValid() ? universe->key().kind : 0;
    const QString label = DisplayNames::protocolName(kind, DisplayNames::NO_EDITION);
    if (kind == UniverseKey::Dmx) {
        // When controller 0 mirrors DMX, the label stands alone, without the universe's name.
        const Archive::ObjectPtr<Controller> first = Archive::getObject<Controller>(0, 0);
        if (first.isValid() && first->dmxMirrored())
            return label;
    } else if (kind == UniverseKey::Dali) {
        return label;
    }
    // The source's name: this model's own display text of that cell would be
    // this text again.
    return label + QLatin1Char(' ') + QSortFilterProxyModel::data(named, Qt::DisplayRole).toString();
}

namespace {

// The universe list gives the kind as its own enumeration type, which a
// plain conversion does not read.
quint16 kindOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<OutputDriverType>())
        return quint16(value.value<OutputDriverType>());
    return quint16(value.toUInt());
}

} // namespace

bool PatchUniverseProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const quint16 leftKind = kindOf(left.data(KindRole));
    const quint16 rightKind = kindOf(right.data(KindRole));
    // Numbers decide only within one kind: kind 1 number 9 comes before kind 2 number 1.
    if (leftKind != rightKind)
        return leftKind < rightKind;
    return left.data(NumberRole).toUInt() < right.data(NumberRole).toUInt();
}
