#include "orbisk/commands/operations/output_capacity.h"

#include "lx_gui/operations/universe_operations.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/warning_sink.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace LumekOperations {

bool isEdmxKind(quint16 kind)
{
    return kind == UniverseKey::ArtNet || kind == UniverseKey::Kinet || kind == UniverseKey::Sacn;
}

bool confirmEdmxCapacity(quint64 count)
{
    quint64 used = 0;
    for (auto universes = Archive::objects<Universe>(0); universes.next();) {
        if (isEdmxKind(universes.current()->key().kind))
            ++used;
    }
    const quint64 remaining = used < EdmxOutputLimit ? EdmxOutputLimit - used : 0;
    if (remaining >= count)
        return true;
    CapacityWarningText warning;
    warning.text =
        QCoreApplication::translate("LumekOperations", "There is insufficient capacity to create these outputs.");
    if (remaining > 0)
        warning.informativeText = QCoreApplication::translate(
            "LumekOperations", "You can only create %n more eDMX output(s) in this project.", nullptr, int(remaining));
    else
        warning.informativeText =
            QCoreApplication::translate(
                "LumekOperations",
                "You have already added the maximum allowed number (%1) of eDMX outputs in this project.")
                .arg(EdmxOutputLimit, 0, 10, QLatin1Char(' '));
    showWarning(warning);
    return false;
}

bool confirmOutputCapacity(const QList<UniverseKey> &keys)
{
    const auto edmx = std::count_if(keys.begin(), keys.end(), [](const UniverseKey &key) { return isEdmxKind(key.kind); });
    return confirmEdmxCapacity(quint64(edmx)) && VastelOperations::confirmUniverseCapacity(quint64(keys.size()));
}

bool confirmOutputCapacity(quint16 kind, quint64 count)
{
    if (kind == UniverseKey::Dmx || kind == UniverseKey::Dali)
        return VastelOperations::confirmUniverseCapacity(count);
    if (isEdmxKind(kind))
        return confirmEdmxCapacity(count) && VastelOperations::confirmUniverseCapacity(count);
    return false;
}

} // namespace LumekOperations
