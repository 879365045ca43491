/*
 * Turns the status bits and test flags of ballasts into text, streams each ballast's own fields
 * and deep-copies a whole monitoring state. The base class builds the list of set status bits, and
 * the two concrete ballast types add their own words to it or fall back to "OK". Each read and
 * write pair must name the same fields in the same order.
 */
#include "lx_objects/dali_monitoring.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QStringList>

namespace DaliMonitoring {

namespace {

// The index is the bit number in status, so the order is fixed. Bit 5 has no text and is skipped.
const char *const STATUS_TEXTS[8] = {"Control Gear Fault",      "Lamp Failure", "Arc Power On",
                                     "Arc Power Outside Limits", "Fade Running", nullptr,
                                     "Missing Short Address",   "Awaiting Arc Power Command"};

} // namespace

QString AbstractBallastData::statusText() const
{
    // A communication error hides the status bits completely.
    if (communicationError)
        return QStringLiteral("Communication Error");
    QStringList texts;
    for (int bit = 0; bit < 8; ++bit) {
        // The shift and mask bind tighter than the logical and. Status 0x06 has bits 1 and 2 set
        // and gives "Lamp Failure, Arc Power On".
        if ((status >> bit) & 1 && STATUS_TEXTS[bit])
            texts << QLatin1String(STATUS_TEXTS[bit]);
    }
    return texts.join(QStringLiteral(", "));
}

// Only the error flag is streamed; status, level, timestamp and the other base fields keep the
// values they had.
void BallastData::read(InStream &in)
{
    in >> communicationError;
}

void BallastData::write(OutStream &out) const
{
    out << communicationError;
}

QString BallastData::statusText() const
{
    const QString base = AbstractBallastData::statusText();
    // An empty base text means no communication error and no bit that has a text, so status 0x20
    // alone also reads "OK".
    return base.isEmpty() ? QStringLiteral("OK") : base;
}

// emergencyMode and valueJ are not part of this stream, nor are the base fields apart from the
// error flag.
void EmergencyBallastData::read(InStream &in)
{
    in >> communicationError >> dateA >> dateB >> valueD >> testFlags >> flagA >> valueE >> valueF >> valueG >>
        valueH >> valueI;
}

void EmergencyBallastData::write(OutStream &out) const
{
    out << communicationError << dateA << dateB << valueD << testFlags << flagA << valueE << valueF << valueG
        << valueH << valueI;
}

QString EmergencyBallastData::statusText() const
{
    const QString base = AbstractBallastData::statusText();
    QStringList texts;
    if (!base.isEmpty())
        texts << base;
    // Test flags take precedence: emergencyMode is looked at only when no flag is set.
    if (testFlags != 0) {
        // At most one running test is named, the function test first, while both pending tests can
        // appear. Flags 0x09 give "Function Test Running, Duration Test Pending".
        if (testFlags & FunctionTestRunning)
            texts << QStringLiteral("Function Test Running");
        else if (testFlags & DurationTestRunning)
            texts << QStringLiteral("Duration Test Running");
        if (testFlags & FunctionTestPending)
            texts << QStringLiteral("Function Test Pending");
        if (testFlags & DurationTestPending)
            texts << QStringLiteral("Duration Test Pending");
    } else if (emergencyMode & IN_EMERGENCY) {
        texts << QStringLiteral("Emergency");
    } else if (base.isEmpty()) {
        texts << QStringLiteral("OK");
    }
    return texts.join(QStringLiteral(", "));
}

MonitoringData::MonitoringData(const MonitoringData &o)
{
    *this = o;
}

MonitoringData &MonitoringData::operator=(const MonitoringData &o)
{
    if (this == &o)
        return *this;
    // Each filled slot gets its own clone, made through the virtual call so that the concrete type
    // survives; an empty slot in the source empties the slot here.
    for (size_t i = 0; i < ballasts.size(); ++i)
        ballasts[i].reset(o.ballasts[i] ? o.ballasts[i]->clone() : nullptr);
    mapA = o.mapA;
    mapB = o.mapB;
    memberA = o.memberA;
    memberB = o.memberB;
    dates = o.dates;
    list = o.list;
    counters = o.counters;
    numbers = o.numbers;
    return *this;
}

} // namespace DaliMonitoring
