#include "tarnix_core/util/display_utils.h"

#include <QCoreApplication>
#include <QLocale>

QString DstTransitionRule::text() const
{
    if (month == 0)
        return QString();
    const QLocale locale;
    const QString dayName = locale.dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat);
    const QString monthName = locale.monthName(month, QLocale::LongFormat);
    const QString time = QStringLiteral("%1:%2")
                             .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
                             .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
    QString result;
    if (dayOfMonth != 0)
        result = QCoreApplication::translate("DstTransitionRule", "First %1 on or after %2 %3 at %4")
                     .arg(dayName, monthName, QString::number(dayOfMonth), time);
    else
        result = QCoreApplication::translate("DstTransitionRule", "Last %1 of %2 at %3").arg(dayName, monthName, time);
    if (timeReference == 2)
        result += QLatin1String(" UTC");
    else if (timeReference == 1)
        result += QCoreApplication::translate("DstTransitionRule", " Local Standard Time");
    return result;
}

namespace Tarnix {

void fitRect(const QRectF& frame, int mode, QRectF& picture)
{
    QSizeF size = picture.size();
    switch (mode) {
    case FIT_INSIDE:
        size.scale(frame.size(), Qt::KeepAspectRatio);
        break;
    case FIT_COVER:
        size.scale(frame.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case FIT_STRETCH:
        size = frame.size();
        break;
    default:
        break;
    }
    picture.setSize(size);
    picture.moveCenter(frame.center());
}

QString coordinateText(const GeoCoordinate& coordinate, int axis)
{
    const bool flagged = coordinate.hemisphere == 1;
    const QChar letter = axis == AXIS_LATITUDE ? QChar(flagged ? 'S' : 'N') : QChar(flagged ? 'W' : 'E');
    return QStringLiteral("%1\u00B0 %2\u2032 %3\u2033 %4")
        .arg(coordinate.degrees)
        .arg(coordinate.minutes)
        .arg(coordinate.seconds)
        .arg(letter);
}

} // namespace Tarnix
