/*
 * Defines the patterns that take typed times and durations apart, the looser ones that accept
 * input while it is typed, and the related default formats and dates.
 */
#include "lx_objects/util/time_entry_patterns.h"

namespace {
const QString DURATION_INPUT = QStringLiteral(
    "((\\d+:)?(\\d+:)?(\\d*(\\.(\\d{1,2})?)?)?)|(((\\d+)?\\.?(\\d*)h)?((\\d+)?\\.?(\\d*)m)?(\\d*(\\.(\\d*)?)?s?)?)");
}

// 5:30 gives 5, nothing, 30 and 1:05:30 gives 1, 05, 30, so group 2 tells whether group 1 holds
// hours or minutes.
const QRegExp ClockDurationPattern(QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(?:(\\d*)(?:\\.(\\d{1,2})?)?)?$"),
                                   Qt::CaseSensitive, QRegExp::RegExp);
const QRegExp UnitDurationPattern(
    QStringLiteral("^(?:((?:\\d+)?\\.?(?:\\d*))h)?(?:((?:\\d+)?\\.?(?:\\d*))m)?(?:(\\d*)(?:\\.(\\d*)?)?(s?))?$"),
    Qt::CaseSensitive, QRegExp::RegExp);
// Digits are not checked for range: 99pm matches too.
const QRegularExpression
    TwelveHourTimePattern(QStringLiteral("^(\\d\\d?)(?::(\\d\\d))?(?::(\\d\\d))?(?:\\.(\\d*))?([ap]m)$"));
// Without anchors and able to match nothing, this needs exactMatch; a search succeeds on any text.
const QRegExp DurationInputPattern(DURATION_INPUT, Qt::CaseSensitive, QRegExp::RegExp);
const QRegExp TimeInputPattern(DURATION_INPUT +
                                   QStringLiteral("|(((1[0-2])|([0-9]))(:[0-5][0-9]){0,2}(\\.\\d{1,2})?[ap]m)"),
                               Qt::CaseSensitive, QRegExp::RegExp);

const QString DefaultDateFormat = QStringLiteral("dd/MM/yyyy");
const QString TimeFormats[2] = {QStringLiteral("h:mm ap"), QStringLiteral("hh:mm")};
const QString LongDateFormat = QStringLiteral("d MMMM yyyy");

const QTime DefaultEventStartTime(12, 0, 0, 0);
const QTime DefaultEventEndTime(13, 0, 0, 0);
const QTime MidnightTime(0, 0, 0, 0);
const QDate ReferenceDate(1, 1, 1);
const QDate Year2000Date(2000, 1, 1);

const QString InvalidSceneName = QStringLiteral("Invalid Scene");
const QString InvalidSpaceName = QStringLiteral("Invalid Space");
