/*
 * Presents one event as four lines of translated text: task, start, end and recurrence. data()
 * checks the index and passes the row to valueText(), which picks the formatter for that row. Text
 * is built afresh on each request and not stored, so the format setters only save the format and
 * announce the affected rows. The event's details come from extent(), recurrence() and
 * recurrenceEnd().
 */
#include "scheduling/views/event_summary_model.h"

#include <QCoreApplication>
#include <QLocale>

namespace Scheduling {

namespace {

// Initialising this constant registers the type under its qualified name; data() mentions it to
// keep it in use.
const int registered = qRegisterMetaType<EventSummaryProperty>("Scheduling::EventSummaryProperty");

} // namespace

QString astroTypeName(AstroType kind)
{
    switch (kind) {
    case AstroType::NauticalDawn: return QCoreApplication::translate("Scheduling", "Nautical dawn");
    case AstroType::CivilDawn: return QCoreApplication::translate("Scheduling", "Civil dawn");
    case AstroType::Sunrise: return QCoreApplication::translate("Scheduling", "Sunrise");
    case AstroType::Sunset: return QCoreApplication::translate("Scheduling", "Sunset");
    case AstroType::CivilDusk: return QCoreApplication::translate("Scheduling", "Civil dusk");
    case AstroType::NauticalDusk: return QCoreApplication::translate("Scheduling", "Nautical dusk");
    default: return QString("");
    }
}

int EventSummaryModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children. The four rows exist even without an event, and
    // data() then returns empty variants.
    return parent.isValid() ? 0 : 4;
}

QString EventSummaryModel::rowLabel(int row)
{
    switch (row) {
    case 0: return QCoreApplication::translate("Scheduling", "Task");
    case 1: return QCoreApplication::translate("Scheduling", "Start");
    case 2: return QCoreApplication::translate("Scheduling", "End");
    case 3: return QCoreApplication::translate("Scheduling", "Recurrence");
    default: return QString("");
    }
}

QVariant EventSummaryModel::data(const QModelIndex &index, int role) const
{
    (void)registered;
    if (!index.isValid() || index.row() < 0 || index.row() >= 4 || index.column() != 0 || !hasEvent())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: return rowLabel(row) + QStringLiteral(": ") + valueText(row);
    // The row number is cast directly, so the enum's values must follow the row order used in
    // rowLabel() and valueText().
    case PropertyRole: return QVariant::fromValue(EventSummaryProperty(row));
    case LabelRole: return rowLabel(row);
    case ValueRole: return valueText(row);
    default: return QVariant();
    }
}

void EventSummaryModel::setDateFormat(const QString &format)
{
    if (format == m_dateFormat)
        return;
    m_dateFormat = format;
    if (!hasEvent())
        return;
    // The recurrence row shows a date only when the recurrence has an end date, so otherwise the
    // change stops at row 2.
    const int last = recurrenceEnd().getEndDate().isValid() ? 3 : 2;
    emit dataChanged(index(1), index(last), {Qt::DisplayRole, ValueRole});
}

void EventSummaryModel::setTimeFormat(const QString &format)
{
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    // Only the start and end rows can show a clock time, so the recurrence row is left out.
    if (hasEvent())
        emit dataChanged(index(1), index(2), {Qt::DisplayRole, ValueRole});
}

QString EventSummaryModel::taskDescription(const QString &name, const QString &place)
{
    if (name.isEmpty())
        return tr("Data unavailable");
    // Passing both texts to one arg() call replaces them in a single pass, so a "%2" inside the
    // task name is left as it is.
    if (!place.isEmpty())
        return tr("Activate %1 in %2").arg(name, place);
    return name;
}

QString EventSummaryModel::valueText(int row) const
{
    switch (row) {
    case 0: return taskText();
    case 1: {
        const Extent &e = extent();
        if (e.startIsAstro)
            return astroTimeText(e.startDate, e.startAstro);
        return dateTimeText(e.startDate, e.startTime);
    }
    case 2: {
        const Extent &e = extent();
        // The end type decides which fields of the extent count: a duration is shown as a length
        // of time and not turned into an end date.
        switch (e.endType) {
        case EventEndType::Duration: return durationText(e.duration);
        case EventEndType::DateTime: return dateTimeText(e.endDate, e.endTime);
        case EventEndType::Astronomical: return astroTimeText(e.endDate, e.endAstro);
        case EventEndType::None: return noEndText();
        }
        return QString("");
    }
    case 3: return recurrenceText();
    default: return QString("");
    }
}

QString EventSummaryModel::dateText(const QDate &date) const
{
    // Returns a null string, not just an empty one, because dateTimeText() uses isNull() to tell a
    // missing part.
    if (!date.isValid())
        return QString();
    if (!m_dateFormat.isEmpty())
        return date.toString(m_dateFormat);
    // Without a format of its own the model follows the system locale, whereas weekday names use
    // the application's default QLocale.
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString EventSummaryModel::timeText(const QTime &time) const
{
    if (!time.isValid())
        return QString();
    if (!m_timeFormat.isEmpty())
        return time.toString(m_timeFormat);
    return QLocale::system().toString(time, QLocale::ShortFormat);
}

QString EventSummaryModel::dateTimeText(const QDate &date, const QTime &time) const
{
    const QString t = timeText(time);
    const QString d = dateText(date);
    // With one part missing the other stands alone, without the word "at"; with both missing the
    // result is null.
    if (t.isNull())
        return d;
    if (d.isNull())
        return t;
    return tr("%1 at %2").arg(d, t);
}

QString EventSummaryModel::astroTimeText(const QDate &date, const AstroTime &astro) const
{
    const QString d = dateText(date);
    const QString name = astroTypeName(astro.kind).toLower();
    // The offset is in seconds and the division drops the fraction towards zero: 59 counts as no
    // offset, and -90 becomes one minute before.
    const qint64 m = astro.offset / 60;
    const bool dated = date.isValid();
    if (m == 0)
        return dated ? tr("%1 at %2").arg(d, name) : tr("At %1").arg(name);
    if (m > 0)
        return dated ? tr("%1, %n minute(s) after %2", nullptr, int(m)).arg(d, name) : tr("%n minute(s) after %1", nullptr, int(m)).arg(name);
    // m is negative here, so its sign is turned to give tr() a positive count; the word "before"
    // carries the direction.
    return dated ? tr("%1, %n minute(s) before %2", nullptr, int(-m)).arg(d, name)
                 : tr("%n minute(s) before %1", nullptr, int(-m)).arg(name);
}

QString EventSummaryModel::durationText(qint64 s)
{
    QStringList parts;
    // Each unit takes what the larger ones leave, and zero units are skipped. 93784 seconds is 1
    // day with 7384 left, then 2 hours with 184 left, then 3 minutes and 4 seconds.
    const qint64 days = s / 86400;
    if (days > 0)
        parts << tr("%n day(s)", nullptr, int(days));
    const qint64 rest = s - days * 86400;
    const qint64 hours = rest / 3600;
    if (hours > 0)
        parts << tr("%n hour(s)", nullptr, int(hours));
    const qint64 minutes = (rest - hours * 3600) / 60;
    if (minutes > 0)
        parts << tr("%n minute(s)", nullptr, int(minutes));
    const qint64 seconds = (rest - hours * 3600) % 60;
    if (seconds > 0)
        parts << tr("%n second(s)", nullptr, int(seconds));
    return tr("After %1").arg(joinTexts(parts));
}

QString EventSummaryModel::joinTexts(const QStringList &texts)
{
    if (texts.isEmpty())
        return QString("");
    if (texts.size() == 1)
        return texts.front();
    // The last text is split off so that it alone gets "and": three texts read "a, b and c", two
    // read "a and b".
    QStringList head = texts;
    const QString last = head.takeLast();
    return tr("%1 and %2").arg(head.join(QStringLiteral(", ")), last);
}

QString EventSummaryModel::weekdaysText(quint8 mask)
{
    QStringList names;
    const QLocale locale;
    // Names run from Monday whatever day the locale starts its week on. A mask of 17 has bits 0
    // and 4 set and gives Monday and Friday.
    for (int bit = 0; bit < 7; ++bit)
        if (mask & (1u << bit))
            names << locale.dayName(bit + 1, QLocale::LongFormat); // bit 0 Monday, Qt's day 1
    return joinTexts(names);
}

QString EventSummaryModel::weekOrdinalsText(quint8 mask)
{
    QStringList names;
    // Only the low five bits are read, and each set bit is passed on as a mask of its own: 5 asks
    // for the names of 1 and 4.
    for (int bit = 0; bit < 5; ++bit)
        if (mask & (1u << bit))
            names << weekOrdinalName(quint8(1u << bit)).toLower();
    return joinTexts(names);
}

QString EventSummaryModel::recurrenceEndText(const RecurrenceEnd &end) const
{
    // Gives only the date or the count; recurrenceText() adds the words around it.
    switch (end.kind) {
    case RecurrenceEnd::OnDate: return dateText(end.endDate);
    case RecurrenceEnd::AfterCount: return tr("%n recurrence(s)", nullptr, end.count);
    default: return QString();
    }
}

QString EventSummaryModel::recurrenceText() const
{
    const Recurrence r = recurrence();
    if (!r.isValid())
        return QString("");
    const RecurrenceEnd e = recurrenceEnd();
    const QString t = recurrenceEndText(e);
    // The branches below test the raw number, 0 for "until" and 1 for "stopping after". These must
    // stay in line with the enumerators in recurrenceEndText(), or a count would follow "until".
    const int kind = int(e.kind);
    // With an end kind outside 0 to 2 only a single event can still be described; other types give
    // an empty text.
    if (kind < 0 || kind > 2)
        return r.type == RecurrenceType::Once ? tr("No recurrence") : QString("");
    switch (r.type) {
    case RecurrenceType::Once: return tr("No recurrence");
    case RecurrenceType::Daily: {
        const int n = r.getDayInterval();
        if (kind == 0)
            return tr("Every %n day(s) until %1", nullptr, n).arg(t);
        if (kind == 1)
            return tr("Every %n day(s), stopping after %1", nullptr, n).arg(t);
        // What remains here is kind 2, which names no end, so the end text is not used.
        return tr("Every %n day(s)", nullptr, n);
    }
    case RecurrenceType::Weekly: {
        const QString w = weekdaysText(r.getWeekdays());
        if (kind == 0)
            return tr("Every %1 until %2").arg(w, t);
        if (kind == 1)
            return tr("Every %1, stopping after %2").arg(w, t);
        return tr("Every %1").arg(w);
    }
    case RecurrenceType::MonthlyByDay: {
        // The pair holds the weekday mask first and the ordinal mask second, while the sentence
        // names the ordinals first.
        const auto days = r.getMonthlyDays();
        const QString o = weekOrdinalsText(days.second);
        const QString w = weekdaysText(days.first);
        if (kind == 0)
            return tr("On the %1 %2 of every month until %3").arg(o, w, t);
        if (kind == 1)
            return tr("On the %1 %2 of every month, stopping after %3").arg(o, w, t);
        return tr("On the %1 %2 of every month").arg(o, w);
    }
    case RecurrenceType::MonthlyByDate: {
        // Converted to text first, so that it fits the arg() call that takes several strings at
        // once.
        const QString d = QString::number(r.getDayOfMonth());
        if (kind == 0)
            return tr("On day %1 of every month until %2").arg(d, t);
        if (kind == 1)
            return tr("On day %1 of every month, stopping after %2").arg(d, t);
        return tr("On day %1 of every month").arg(d);
    }
    case RecurrenceType::Yearly:
        if (kind == 0)
            return tr("Every year until %1").arg(t);
        if (kind == 1)
            return tr("Every year, stopping after %1").arg(t);
        return tr("Every year");
    }
    // Reached only when the type matches none of the cases above.
    return QString("");
}

} // namespace Scheduling
