#include "tarnix_core/util/duration_text.h"

namespace Tarnix {

QString durationUnitsText(int32_t ms, uint32_t precision)
{
    int64_t value = ms;
    if (precision == 0)
        value += 500;
    else if (precision == 1)
        value += 50;
    else if (precision == 2)
        value += 5;
    const int64_t days = value / 86400000;
    const int64_t hours = value % 86400000 / 3600000;
    const int64_t rest = value % 3600000;
    const int64_t minutes = rest / 60000;
    const int64_t seconds = rest % 60000 / 1000;
    const int64_t milliseconds = rest % 1000;

    QString text;
    if (days != 0)
        text += QString::number(days) + QLatin1String("d ");
    if (hours != 0)
        text += QString::number(hours) + QLatin1String("h ");
    if (minutes != 0)
        text += QString::number(minutes) + QLatin1String("m ");
    int64_t fraction = 0;
    if (precision == 1)
        fraction = milliseconds / 100 * 100;
    else if (precision == 2)
        fraction = milliseconds / 10 * 10;
    if (seconds != 0 || fraction != 0) {
        text += QString::number(seconds);
        if (fraction != 0) {
            text += QLatin1Char('.') + QString::number(fraction / 100);
            if (fraction % 100 != 0 && precision == 2)
                text += QString::number(fraction % 100 / 10);
        }
        text += QLatin1Char('s');
    }
    return text.trimmed();
}

QString durationText(int32_t ms, uint32_t digitsOrRate, bool frameMode, bool compact)
{
    const int64_t totalSeconds = ms / 1000;
    const int64_t milliseconds = ms % 1000;
    const int64_t seconds = totalSeconds % 60;
    const int64_t minutes = totalSeconds / 60 % 60;
    const int64_t hours = totalSeconds / 3600;

    auto padded = [](int64_t value, int width) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    QString text;
    if (hours != 0 || !compact) {
        text += (!compact && hours < 10) ? padded(hours, 2) : QString::number(hours);
        text += QLatin1Char(':');
    }
    if (!(compact && hours == 0 && minutes == 0)) {
        text += (compact && text.isEmpty()) ? QString::number(minutes) : padded(minutes, 2);
        text += QLatin1Char(':');
    }
    text += (compact && text.isEmpty()) ? QString::number(seconds) : padded(seconds, 2);

    if (frameMode) {
        text += QLatin1Char('.') + padded((milliseconds * digitsOrRate + 500) / 1000, 2);
    } else if (digitsOrRate == 1) {
        text += QLatin1Char('.') + padded(milliseconds / 100, 1);
    } else if (digitsOrRate == 2) {
        text += QLatin1Char('.') + padded(milliseconds / 10, 2);
    } else if (digitsOrRate == 3) {
        text += QLatin1Char('.') + padded(milliseconds, 3);
    }
    return text;
}

} // namespace Tarnix
