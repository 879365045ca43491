/*
 * Validates and streams the set of directly connected controller addresses. An address has to
 * match a pattern and then pass a numeric port check before canAdd accepts it. Reading understands
 * an older packed form as well as text, while writing produces text only.
 */
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::SET_TAG;
}

QRegularExpression DirectConnectAddresses::addressPattern()
{
    const QString ip = QStringLiteral(
        "((25[0-5]|2[0-4][0-9]|[0-1]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[0-1]?[0-9][0-9]?)");
    // The host form needs at least one dot, so a single bare label does not match.
    const QString host = QStringLiteral("(?!-)[A-Za-z0-9-]{1,63}(?<!-)(\\.[A-Za-z0-9-]{1,63})+");
    // \z, not $: a $ would also match before a closing line break.
    return QRegularExpression(QStringLiteral("\\A(%1|%2)(:\\d+)?\\z").arg(ip, host));
}

bool DirectConnectAddresses::isValidAddress(const QString &address)
{
    // Compiled on the first call and reused afterwards.
    static const QRegularExpression pattern = addressPattern();
    const QRegularExpressionMatch match = pattern.match(address);
    if (!match.hasMatch())
        return false;
    // The pattern takes any digits after the colon; the network layer only
    // ports it can open.
    const QString port = match.captured(pattern.captureCount());
    if (!port.startsWith(QLatin1Char(':')))
        return true;
    bool ok = false;
    const uint number = port.mid(1).toUInt(&ok);
    // toUInt reports failure for digits too large for the type, so both the flag and the limit are
    // needed; ":70000" converts but is rejected.
    return ok && number <= 65535;
}

bool DirectConnectAddresses::canAdd(const QString &address) const
{
    return !contains(address) && isValidAddress(address);
}

void DirectConnectAddresses::read(InStream &in)
{
    // Reading replaces the previous contents instead of merging with them.
    addresses.clear();
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, "direct-connect addresses");
    for (quint32 i = 0; i < count; ++i) {
        // Before stream version 31 an address was one 32-bit number with the first part in the
        // highest byte: 0x01020304 yields the parts 1, 2, 3 and 4.
        if (in.version() >= 31) {
            QString address;
            in >> address;
            addresses.insert(address);
        } else {
            quint32 packed = 0;
            in >> packed;
            addresses.insert(QString::asprintf("%d.%d.%d.%d", int(packed >> 24 & 0xFF),
                                               int(packed >> 16 & 0xFF), int(packed >> 8 & 0xFF),
                                               int(packed & 0xFF)));
        }
    }
    in.endTag(SET_TAG);
}

void DirectConnectAddresses::write(OutStream &out) const
{
    out.beginTag(SET_TAG, true);
    out << quint32(addresses.size());
    // The set iterates in sorted order, so equal sets are written identically.
    for (const QString &address : addresses)
        out << address;
    out.endTag(SET_TAG);
}
