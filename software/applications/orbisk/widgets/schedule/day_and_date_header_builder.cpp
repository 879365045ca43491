/*
 * Builds a horizontal header with one section per grid column, each holding a day number over a
 * weekday name. build() creates the header and fill() its sections. After that, a new first date
 * or a change of name format rewrites label texts in place, while a new grid size rebuilds the
 * sections. The date mapper and grid size may be set before build(), since they are stored and the
 * header is touched only once it exists.
 */
#include "orbisk/widgets/schedule/day_and_date_header_builder.h"

#include "tarnix_core/util/date_time.h"
#include "tarnix_widgets/dpi.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

QFont headerPointFont(double size)
{
    QFont font;
    font.setPointSizeF(size);
    return font;
}

enum HeaderTextKind : int { HeaderWeekdayKind = 0, HeaderDayKind = 1 };

} // namespace

DayAndDateHeaderBuilder::DayAndDateHeaderBuilder(const ScheduleMetrics &metrics) : m_metrics(metrics) {}

int DayAndDateHeaderBuilder::headerHeight() const
{
    // The large font counts in whole points.
    const double ascent = QFontMetricsF(headerPointFont(std::trunc(m_metrics.headerLargeFontSize))).ascent();
    const double height = ascent + dpiScaled(m_metrics.headerTopMargin) + dpiScaled(m_metrics.headerLineGap) +
                          QFontMetricsF(headerPointFont(m_metrics.headerSmallFontSize)).lineSpacing() +
                          dpiScaled(m_metrics.headerBottomMargin);
    return int(std::ceil(height));
}

Scheduling::ViewHeaderPtr DayAndDateHeaderBuilder::build()
{
    // A fresh header replaces the previous one, and the builder keeps sharing it with the caller,
    // so later setters change the header already handed out.
    m_header = std::make_shared<Scheduling::ViewHeader>(Qt::Horizontal);
    fill();
    m_header->setSize(headerHeight());
    return m_header;
}

QString DayAndDateHeaderBuilder::dayName(int column) const
{
    if (!m_firstDate.isValid())
        return QString();
    const uint8_t weekday = Tarnix::addWeekdays(Tarnix::weekdayOf(m_firstDate), column);
    return QLocale().dayName(Tarnix::toQtDayOfWeek(weekday), m_dayNameFormat);
}

void DayAndDateHeaderBuilder::fill()
{
    // An empty grid still gets one section.
    const int columns = std::max(1, m_gridSize.width());
    for (int i = 0; i < columns; ++i) {
        Scheduling::HeaderSection section;
        section.position = i;
        const bool dated = m_firstDate.isValid();
        const QString day = dated ? QString::number(m_firstDate.addDays(i).day()) : QString();
        const QString weekday =
            dated ? Tarnix::weekdayName(Tarnix::addWeekdays(Tarnix::weekdayOf(m_firstDate), i)) : QString();
        // The order of the two labels matters: relabel() and resize() expect the number at index 0
        // and the weekday at index 1.
        section.labels.emplace_back(day, QPoint(0, 0), int(Qt::AlignLeft | Qt::AlignTop), HeaderDayKind);
        section.labels.emplace_back(weekday, QPoint(0, 1), int(Qt::AlignLeft | Qt::AlignBottom), HeaderWeekdayKind);
        m_header->addSection(section);
    }
}

void DayAndDateHeaderBuilder::relabel()
{
    std::vector<Scheduling::HeaderSection> &sections = m_header->editSections();
    for (size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].labels.size() < 2)
            continue;
        const QDate date = m_firstDate.isValid() ? m_firstDate.addDays(qint64(i)) : QDate();
        sections[i].labels[0].text.setText(date.isValid() ? QString::number(date.day()) : QString());
        sections[i].labels[1].text.setText(dayName(int(i)));
    }
    // The texts were edited through a reference, so the change is announced here, once for all
    // sections.
    emit m_header->layoutChanged();
}

void DayAndDateHeaderBuilder::setVisible(bool visible)
{
    if (m_header)
        m_header->setVisible(visible);
}

void DayAndDateHeaderBuilder::setGridSize(const QSize &size)
{
    if (size == m_gridSize)
        return;
    m_gridSize = size;
    if (m_header) {
        // fill() only appends, so the old sections must go first.
        m_header->clearSections();
        fill();
    }
}

void DayAndDateHeaderBuilder::resize(const QSizeF &size)
{
    if (!m_header || m_gridSize.width() <= 0)
        return;
    // The names are measured in the small font that headerHeight() reserves for them, against the
    // width of one column: 700 pixels over 7 columns leave 100 for each.
    const QFontMetricsF metrics(headerPointFont(m_metrics.headerSmallFontSize));
    const QLocale::FormatType format = Scheduling::dayNameFormatToFit(m_firstDate, m_gridSize.width(),
                                                                      size.width() / m_gridSize.width(), metrics);
    if (format == m_dayNameFormat)
        return;
    m_dayNameFormat = format;
    std::vector<Scheduling::HeaderSection> &sections = m_header->editSections();
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].labels.size() >= 2)
            sections[i].labels[1].text.setText(dayName(int(i)));
    emit m_header->layoutChanged();
}

void DayAndDateHeaderBuilder::setDateMapper(const Scheduling::DateMapper *mapper)
{
    // Only the first date is kept, not the mapper, so this must be called again when the mapper's
    // date changes. A null mapper gives an invalid date, which blanks the labels.
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    if (m_header)
        relabel();
}
