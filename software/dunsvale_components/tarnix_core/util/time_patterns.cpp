/*
 * Defines the patterns as global constants; the typing pattern joins a clock form and a unit form
 * as two alternatives.
 */
#include "tarnix_core/util/time_patterns.h"

const QRegExp naturalTimePattern(
    QStringLiteral("((\\d+:)?(\\d+:)?(\\d*(\\.(\\d{1,2})?)?)?)|"
                   "(((\\d+)?\\.?(\\d*)h)?((\\d+)?\\.?(\\d*)m)?(\\d*(\\.(\\d*)?)?s?)?)"),
    Qt::CaseSensitive, QRegExp::RegExp);

// 1:2:30.5 splits into 1, 2, 30 and 5.
const QRegExp clockTimeRegExp(QStringLiteral("^(?:(\\d+):)?(?:(\\d+):)?(?:(\\d*)(?:\\.(\\d{1,2})?)?)?$"),
                              Qt::CaseSensitive, QRegExp::RegExp);

// In 1.5h the fraction stays in the hours group, while seconds have a separate group for it.
const QRegExp unitTimeRegExp(
    QStringLiteral("^(?:((?:\\d+)?\\.?(?:\\d*))h)?(?:((?:\\d+)?\\.?(?:\\d*))m)?(?:(\\d*)(?:\\.(\\d*)?)?(s?))?$"),
    Qt::CaseSensitive, QRegExp::RegExp);
