/*
 * Builds the day-name and clock-time headers of a view and keeps them current. Each builder
 * creates a ViewHeader in build() and, apart from the null builder, keeps a shared pointer to it,
 * so later changes of grid size, date or available space refill or relabel that same object. The
 * header reports changes through layoutChanged() and visibilityChanged(). ViewHeaderCache holds
 * one builder and its header per orientation and replaces the two together.
 */
#include "scheduling/gui/view_header.h"

#include "tarnix_core/util/date_time.h"
#include "tarnix_widgets/dpi.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace Scheduling {

namespace {

// a <= b, counting a relative difference of 1e-12 as equal.
bool notGreater(double a, double b)
{
    // The tolerance absorbs rounding in computed ratios: 23.99999999999999 still counts as
    // reaching 24, since the difference of about 1e-14 is below 24e-12.
    return a <= b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

uint8_t firstWeekday(const QDate &firstDate)
{
    // Without a valid date the columns start on the locale's first day of the week.
    if (firstDate.isValid())
        return Tarnix::weekdayOf(firstDate);
    return Tarnix::fromQtDayOfWeek(uint8_t(QLocale().firstDayOfWeek()));
}

} // namespace

QString columnDayName(const QDate &firstDate, int column, QLocale::FormatType format)
{
    const uint8_t weekday = Tarnix::addWeekdays(firstWeekday(firstDate), column);
    return QLocale().dayName(Tarnix::toQtDayOfWeek(weekday), format);
}

QLocale::FormatType dayNameFormatToFit(const QDate &firstDate, int columns, double columnWidth,
                                       const QFontMetricsF &metrics)
{
    // Day names repeat after seven columns, so checking seven covers wider grids. A name exactly
    // as wide as the column already counts as too wide. With no columns the loop is skipped and
    // long names are chosen.
    for (int i = 0; i < std::min(columns, 7); ++i)
        if (notGreater(columnWidth, metrics.horizontalAdvance(columnDayName(firstDate, i, QLocale::LongFormat))))
            return QLocale::ShortFormat;
    return QLocale::LongFormat;
}

// Signals for every section added, so filling seven columns emits layoutChanged() seven times.
void ViewHeader::addSection(const HeaderSection &section)
{
    m_sections.push_back(section);
    emit layoutChanged();
}

void ViewHeader::clearSections()
{
    m_sections.clear();
    emit layoutChanged();
}

void ViewHeader::setSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit layoutChanged();
}

void ViewHeader::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibilityChanged(visible);
}

// The header is empty and hidden, which lets a cache slot hold a real object while headerExtents()
// counts it as 0.
ViewHeaderPtr NullHeaderBuilder::build()
{
    auto header = std::make_shared<ViewHeader>(m_orientation);
    header->setVisible(false);
    return header;
}

DayOfWeekHeaderBuilder::DayOfWeekHeaderBuilder(const QFont &font) : m_metrics(font) {}

ViewHeaderPtr DayOfWeekHeaderBuilder::build()
{
    m_header = std::make_shared<ViewHeader>(Qt::Horizontal);
    fill();
    // The height is the scaled margins plus one line of text, cut to whole pixels: 10 + 15.6 gives
    // 25.
    m_header->setSize(int(dpiScaled(m_margin1 + m_margin2) + m_metrics.lineSpacing()));
    return m_header;
}

void DayOfWeekHeaderBuilder::fill()
{
    // At least one section is made, even for a grid without columns.
    const int columns = std::max(1, m_gridSize.width());
    for (int i = 0; i < columns; ++i) {
        HeaderSection section;
        section.position = i;
        section.labels.emplace_back(columnDayName(m_firstDate, i, QLocale::FormatType(m_nameFormat)), QPoint(),
                                    int(Qt::AlignLeft | Qt::AlignBottom));
        m_header->addSection(section);
    }
}

// Rewrites the texts in place, leaving the number and position of sections alone. It uses m_header
// unchecked, so callers test it first.
void DayOfWeekHeaderBuilder::relabel()
{
    std::vector<HeaderSection> &sections = m_header->editSections();
    for (size_t i = 0; i < sections.size(); ++i)
        if (!sections[i].labels.empty())
            sections[i].labels[0].text.setText(
                columnDayName(m_firstDate, int(i), QLocale::FormatType(m_nameFormat)));
    // editSections() hands out the vector without notifying anyone, so the signal is sent by hand,
    // once for all labels.
    emit m_header->layoutChanged();
}

// Visibility isn't stored in the builder, so a call before build() has no effect.
void DayOfWeekHeaderBuilder::setVisible(bool visible)
{
    if (m_header)
        m_header->setVisible(visible);
}

void DayOfWeekHeaderBuilder::setGridSize(const QSize &size)
{
    if (size == m_gridSize)
        return;
    m_gridSize = size;
    if (m_header) {
        m_header->clearSections();
        fill();
    }
}

void DayOfWeekHeaderBuilder::resize(const QSizeF &size)
{
    if (!m_header)
        return;
    // No columns: nothing to fit, and no division by zero.
    if (m_gridSize.width() <= 0)
        return;
    const int format =
        dayNameFormatToFit(m_firstDate, m_gridSize.width(), size.width() / m_gridSize.width(), m_metrics);
    // Labels are rewritten only when the width crosses the point where the format flips, not on
    // every resize step.
    if (format != m_nameFormat) {
        m_nameFormat = format;
        relabel();
    }
}

void DayOfWeekHeaderBuilder::setDateMapper(const DateMapper *mapper)
{
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    if (m_header)
        relabel();
}

TimeOfDayHeaderBuilder::TimeOfDayHeaderBuilder(const QFont &font) : m_metrics(font)
{
    // A label takes two text heights plus margins. Starting the total at 24 labels makes the ratio
    // 24, so a header that was never resized shows hourly times.
    m_labelHeight = 2 * m_metrics.height() + 2 * m_margin;
    m_totalHeight = 24 * m_labelHeight;
}

// Picks the largest listed count that fits, so a ratio of 30 gives 24 labels. Every count divides
// the 1440 minutes of a day evenly, from 96 (15 minutes) to 4 (6 hours), which fill() relies on
// for a whole step. Below 4 only the midnight label remains.
int TimeOfDayHeaderBuilder::labelCount(double ratio)
{
    for (int count : {96, 48, 24, 12, 8, 6, 4})
        if (notGreater(count, ratio))
            return count;
    return 1;
}

ViewHeaderPtr TimeOfDayHeaderBuilder::build()
{
    m_header = std::make_shared<ViewHeader>(Qt::Vertical);
    fill();
    return m_header;
}

void TimeOfDayHeaderBuilder::fill()
{
    const double ratio = m_labelHeight > 0 ? m_totalHeight / m_labelHeight : 0;
    const int count = labelCount(ratio);
    const int step = 1440 / count;
    const QLocale locale = QLocale::system();
    double widest = 0;
    for (int j = 0; j < count; ++j) {
        // The position is in minutes and addSecs() takes seconds. With 48 labels the step is 30,
        // so j = 5 gives position 150 and 02:30, which is marked minor because it is off the full
        // hour.
        const QTime time = QTime(0, 0).addSecs(j * step * 60);
        const QString text = locale.toString(time, QLocale::ShortFormat);
        widest = std::max(widest, m_metrics.horizontalAdvance(text));
        HeaderSection section;
        section.position = j * step;
        section.labels.emplace_back(text, QPoint(), int(Qt::AlignRight | Qt::AlignTop));
        section.minor = time.minute() != 0;
        m_header->addSection(section);
    }
    // The width only grows over refills, so the header doesn't get narrower when a resize leaves
    // fewer or shorter texts.
    m_header->setSize(std::max(m_header->size(), int(dpiScaled(2 * m_margin + widest))));
}

void TimeOfDayHeaderBuilder::setVisible(bool visible)
{
    if (m_header)
        m_header->setVisible(visible);
}

void TimeOfDayHeaderBuilder::resize(const QSizeF &size)
{
    if (size.height() == m_totalHeight)
        return;
    m_totalHeight = size.height();
    if (m_header) {
        // Drops the old sections silently; fill() adds at least one section, so listeners are
        // still notified.
        m_header->dropSections();
        fill();
    }
}

namespace Calendar {

// Only the first date is taken from the mapper; the pointer isn't kept, so a changed date has to
// come in through setDateMapper().
HorizontalHeaderBuilder::HorizontalHeaderBuilder(const DateMapper *mapper)
    : m_firstDate(mapper ? mapper->firstDate() : QDate())
{
}

ViewHeaderPtr HorizontalHeaderBuilder::build()
{
    m_header = std::make_shared<ViewHeader>(Qt::Horizontal);
    m_header->setSize(m_extent);
    fill();
    return m_header;
}

QString HorizontalHeaderBuilder::text(int column) const
{
    switch (m_style) {
    case 0: return QString();
    case 1: return columnDayName(m_firstDate, column, QLocale::LongFormat).left(1);
    case 2: return columnDayName(m_firstDate, column, QLocale::ShortFormat);
    default: return columnDayName(m_firstDate, column, QLocale::LongFormat);
    }
}

void HorizontalHeaderBuilder::fill()
{
    // The column count starts at 0, so a header built before setGridSize() has a single section.
    const int columns = std::max(1, m_columnCount);
    for (int i = 0; i < columns; ++i) {
        HeaderSection section;
        section.position = i;
        section.labels.emplace_back(text(i), QPoint(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        m_header->addSection(section);
    }
}

void HorizontalHeaderBuilder::relabel()
{
    // The check sits here so that setDateMapper() and setStyle() can call this before build().
    if (!m_header)
        return;
    std::vector<HeaderSection> &sections = m_header->editSections();
    for (size_t i = 0; i < sections.size(); ++i)
        if (!sections[i].labels.empty())
            sections[i].labels[0].text.setText(text(int(i)));
    emit m_header->layoutChanged();
}

void HorizontalHeaderBuilder::setExtent(int extent)
{
    if (extent == m_extent)
        return;
    m_extent = extent;
    if (m_header)
        m_header->setSize(extent);
}

void HorizontalHeaderBuilder::setVisible(bool visible)
{
    if (m_header)
        m_header->setVisible(visible);
}

void HorizontalHeaderBuilder::setGridSize(const QSize &size)
{
    if (size.width() == m_columnCount)
        return;
    m_columnCount = size.width();
    if (m_header) {
        m_header->clearSections();
        fill();
    }
}

void HorizontalHeaderBuilder::setDateMapper(const DateMapper *mapper)
{
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    relabel();
}

void HorizontalHeaderBuilder::setStyle(int style)
{
    if (style == m_style)
        return;
    m_style = style;
    // Style 0 hides the header and leaves its old texts in place. Going from 0 to 3 rewrites them
    // before the header is shown again.
    if (style != 0)
        relabel();
    if (m_header)
        m_header->setVisible(style != 0);
}

} // namespace Calendar

// Fills both slots with hidden headers, so header() and builder() return non-null from the start.
ViewHeaderCache::ViewHeaderCache()
{
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        Slot &s = slot(o);
        s.builder = std::make_unique<NullHeaderBuilder>(o);
        s.header = s.builder->build();
    }
}

// The new header's own orientation decides which slot is replaced. Building it first means that a
// null builder or a failed build leaves the current slot untouched.
void ViewHeaderCache::setHeaderBuilder(std::unique_ptr<ViewHeaderBuilder> newBuilder)
{
    if (!newBuilder)
        return;
    ViewHeaderPtr newHeader = newBuilder->build();
    if (!newHeader)
        return;
    const Qt::Orientation o = newHeader->orientation();
    // Runs while the slot still holds the old header and builder, so an override can detach from
    // them.
    headerAboutToBeReplaced(o);
    Slot &s = slot(o);
    // Keeps the old builder alive until this function returns, after headerInstalled() has run.
    std::unique_ptr<ViewHeaderBuilder> previous = std::move(s.builder);
    s.header = std::move(newHeader);
    s.builder = std::move(newBuilder);
    headerInstalled(o);
}

QSize ViewHeaderCache::headerExtents() const
{
    // The vertical header's size is a width and the horizontal one's a height; a hidden header
    // takes no space.
    const int width = m_vertical.header && m_vertical.header->isVisible() ? m_vertical.header->size() : 0;
    const int height = m_horizontal.header && m_horizontal.header->isVisible() ? m_horizontal.header->size() : 0;
    return QSize(width, height);
}

} // namespace Scheduling
