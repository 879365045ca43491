/*
 * Reads power supplies of all stream generations and writes only the newest form. Streams before
 * version 100 carry a number in place of type, ports and protocol; it is parked in a mutex-guarded
 * table until takeAll collects it.
 */
#include "lx_objects/kinet_power_supply.h"

#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &supplyLegacyMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<quint32, quint32> &supplyLegacyNumbers()
{
    static QMap<quint32, quint32> table;
    return table;
}

} // namespace

void KinetPowerSupply::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 100) {
        // The four descriptive fields keep their present values here. The number is filed under
        // the id from the reading context, or under the object's own id if the context has none.
        const quint32 number = readStreamValue<quint32>(in);
        const QVariant contextId = in.contextValue(0);
        LegacyPowerSupplyNumbers::store(contextId.isValid() ? contextId.toUInt() : objectId(), number);
    } else {
        in >> typeName >> ports >> protocol >> protocolOption;
    }
    in >> address;
    if (v >= 300) {
        userId.readTagged(in);
    } else {
        // Read in its own statement because the number precedes the name in the stream.
        const quint32 number = readStreamValue<quint32>(in);
        userId = UserObjectId(number, readStreamValue<QString>(in));
    }
    in >> secondText;
}

void KinetPowerSupply::write(OutStream &out) const
{
    out << typeName << ports << protocol << protocolOption << address;
    userId.writeTagged(out);
    out << secondText;
}

void LegacyPowerSupplyNumbers::store(quint32 supplyId, quint32 number)
{
    QMutexLocker lock(&supplyLegacyMutex());
    supplyLegacyNumbers()[supplyId] = number;
}

QMap<quint32, quint32> LegacyPowerSupplyNumbers::takeAll()
{
    QMutexLocker lock(&supplyLegacyMutex());
    QMap<quint32, quint32> all;
    // Swapping under the lock leaves the table empty, so a second call returns nothing.
    all.swap(supplyLegacyNumbers());
    return all;
}
