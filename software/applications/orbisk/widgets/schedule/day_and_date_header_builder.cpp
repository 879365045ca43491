#include "orbisk/widgets/schedule/day_and_date_header_builder.h"

#include "tarnix_widgets/dpi.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <cmath>

DayAndDateHeaderBuilder::DayAndDateHeaderBuilder(const ScheduleStyleMetrics &metrics) : m_metrics(metrics) {}

QString DayAndDateHeaderBuilder::dayText(const QDate &date)
{
    return date.isValid() ? QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat) : QString();
}

QString DayAndDateHeaderBuilder::dateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QString::number(date.day()) + QLatin1Char(' ') + QLocale().monthName(date.month(), QLocale::ShortFormat);
}

Scheduling::ViewHeaderPtr DayAndDateHeaderBuilder::build()
{
    m_header = std::make_shared<Scheduling::ViewHeader>(Qt::Horizontal);
    fill();
    QFont names, dates;
    names.setPointSizeF(m_metrics.dayNamePointSize);
    dates.setPointSizeF(m_metrics.dayNumberPointSize);
    const double text = QFontMetricsF(names).lineSpacing() + QFontMetricsF(dates).lineSpacing();
    m_header->setSize(int(std::ceil(dpiScaled(2 * m_metrics.headerMargin + m_metrics.headerSpacing) + text)));
    return m_header;
}

void DayAndDateHeaderBuilder::fill()
{
    const int columns = std::max(1, m_gridSize.width());
    for (int i = 0; i < columns; ++i) {
        const QDate date = m_firstDate.isValid() ? m_firstDate.addDays(i) : QDate();
        Scheduling::HeaderSection section;
        section.position = i;
        section.labels.emplace_back(dayText(date), QPoint(0, 0), int(Qt::AlignHCenter | Qt::AlignTop));
        section.labels.emplace_back(dateText(date), QPoint(0, 1), int(Qt::AlignHCenter | Qt::AlignBottom),
                                    Scheduling::ViewLabel::Secondary);
        m_header->addSection(section);
    }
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
        m_header->dropSections();
        fill();
        emit m_header->layoutChanged();
    }
}

void DayAndDateHeaderBuilder::setDateMapper(const Scheduling::DateMapper *mapper)
{
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    if (m_header) {
        m_header->dropSections();
        fill();
        emit m_header->layoutChanged();
    }
}
