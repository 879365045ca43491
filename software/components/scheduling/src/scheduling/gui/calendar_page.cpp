/*
 * Turns a month layout, a selection and the pointer position into labels and regions, and paints
 * them with the headers. A change of month, selection or hover ends in invalidate(), which marks
 * the content stale and asks for a repaint; the rebuild waits until content() is next called, as
 * paint() does. One transform, shared with the renderer, maps grid units to pixels, and cellAt()
 * uses its inverse to find the day under the pointer. When size, margins or headers change it must
 * be computed again, or drawing and hit testing no longer fit the view.
 */
#include "scheduling/gui/calendar_page.h"

#include <QPainter>

#include <cmath>

namespace Scheduling {

namespace {

// Label styles, of which a day gets exactly one; rebuildContent() decides which wins. They are
// separate from the region kinds, so Hovered and SelectedRegion can both be 100: one goes into a
// label, the other into a region.
enum DayStyle { Ordinary = 0, Hovered = 100, Weekend = 101, EarlierMonth = 102, LaterMonth = 103, Today = 104,
                Selected = 105 };
constexpr int SelectedRegion = 100;

} // namespace

CalendarPage::CalendarPage(CalendarSelection *selection, QObject *parent)
    : QObject(parent), m_transform(std::make_shared<ViewTransform>()),
      m_renderer(std::make_unique<BasicRenderer>()), m_selection(selection)
{
    m_transform->orientation = Qt::Horizontal;
    // The month is chosen before the signals below are connected, so construction announces no
    // month; an owner has to read the first one from layout().
    m_layout.showMonthOf(QDate::currentDate());
    m_renderer->setViewTransform(m_transform);

    auto builder = std::make_unique<Calendar::HorizontalHeaderBuilder>(&m_layout.dateMapper());
    m_headerBuilder = builder.get();
    setHeaderBuilder(std::move(builder));
    m_headerBuilder->setGridSize(m_layout.gridSize());

    connect(header(Qt::Horizontal).get(), &ViewHeader::visibilityChanged, this,
            [this](bool) { updateHeaderExtents(); });
    connect(&m_layout, &CalendarLayout::layoutChanged, this, [this] {
        m_headerBuilder->setGridSize(m_layout.gridSize());
        updateTransform();
        invalidate();
    });
    connect(&m_layout, &CalendarLayout::visibleMonthChanged, this, [this](Tarnix::Month month, int year) {
        emit visibleMonthChanged(month, year);
        invalidate();
    });
    if (m_selection)
        connect(m_selection, &CalendarSelection::selectedDateChanged, this, [this] {
            m_layout.showMonthOf(m_selection->selectedDate());
            invalidate();
        });
}

void CalendarPage::invalidate()
{
    // A flag instead of a rebuild means that several changes in a row cost a single rebuild.
    m_dirty = true;
    emit update(QRect());
}

void CalendarPage::setCellSize(const QSize &size)
{
    if (size == m_cellSize)
        return;
    m_cellSize = size;
    emit minimumSizeChanged(minimumSize());
}

QSize CalendarPage::minimumSize() const
{
    const ViewTransform::Margins &m = m_transform->margins;
    const ViewHeaderPtr vertical = header(Qt::Vertical);
    const ViewHeaderPtr horizontal = header(Qt::Horizontal);
    // A visible vertical header takes the room of an eighth column, a visible horizontal one that
    // of a further row. Cells of 14 by 16, six rows, just the horizontal header and no margins
    // give 98 by 112.
    const int columns = vertical && vertical->isVisible() ? 8 : 7;
    const int rows = m_layout.rowCount() + (horizontal && horizontal->isVisible() ? 1 : 0);
    return QSize(m.left + m.right + m_cellSize.width() * columns, m.top + m.bottom + m_cellSize.height() * rows);
}

void CalendarPage::setViewSize(const QSize &size)
{
    m_viewSize = size;
    m_transform->setViewportRect(QRect(QPoint(0, 0), size));
    updateHeaderSizes();
    updateHeaderExtents();
    updateTransform();
}

void CalendarPage::setMargins(const QMargins &margins)
{
    ViewTransform::Margins &m = m_transform->margins;
    if (m.left == margins.left() && m.top == margins.top() && m.right == margins.right()
        && m.bottom == margins.bottom())
        return;
    m = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    updateHeaderSizes();
    updateHeaderExtents();
    updateTransform();
    emit minimumSizeChanged(minimumSize());
    invalidate();
}

void CalendarPage::setHighlightToday(bool highlight)
{
    if (highlight == m_highlightToday)
        return;
    m_highlightToday = highlight;
    invalidate();
}

void CalendarPage::setHoverEnabled(bool enabled)
{
    if (enabled == m_hoverEnabled)
        return;
    m_hoverEnabled = enabled;
    const bool wasHovered = m_hoverValid;
    m_hoverValid = false;
    if (wasHovered)
        invalidate();
}

void CalendarPage::setDayNameStyle(int style)
{
    m_headerBuilder->setStyle(style);
    updateHeaderExtents();
    emit minimumSizeChanged(minimumSize());
}

void CalendarPage::setRenderer(std::unique_ptr<AbstractRenderer> renderer)
{
    if (!renderer)
        return;
    // The new renderer gets the page's transform before it is used, so that it paints at the scale
    // cellAt() works with. Null is refused above, which lets paint() use m_renderer unchecked.
    renderer->setViewTransform(m_transform);
    m_renderer = std::move(renderer);
    invalidate();
}

void CalendarPage::setPalette(const QPalette &palette)
{
    m_renderer->setPalette(palette);
}

void CalendarPage::updateHeaderSizes()
{
    const ViewTransform::Margins &m = m_transform->margins;
    // Held at 0 because a default m_viewSize is -1 by -1 and margins can exceed a small view. A
    // remaining width of 160 gives the vertical header 20, one share of eight.
    const int width = std::max(0, m_viewSize.width() - m.left - m.right);
    const int height = std::max(0, m_viewSize.height() - m.top - m.bottom);
    if (ViewHeaderBuilder *vertical = builder(Qt::Vertical))
        vertical->setExtent(width / 8);
    if (ViewHeaderBuilder *horizontal = builder(Qt::Horizontal))
        horizontal->setExtent(height / (m_layout.rowCount() + 1));
}

void CalendarPage::updateHeaderExtents()
{
    m_transform->headerSize = headerExtents();
    updateTransform();
    invalidate();
}

void CalendarPage::updateTransform()
{
    // The origin already covers the left and top margins, so just the right and bottom ones are
    // taken off here. An area of 140 by 120 with six rows gives a scale of 20 by 20 per day.
    const QPoint o = m_transform->contentOrigin();
    const double width = std::max(0, m_viewSize.width() - m_transform->margins.right - o.x());
    const double height = std::max(0, m_viewSize.height() - m_transform->margins.bottom - o.y());
    const int rows = std::max(1, m_layout.rowCount());
    m_transform->setTransform(QTransform::fromScale(width / 7, height / rows));
}

std::optional<QPoint> CalendarPage::cellAt(const QPointF &position) const
{
    // A page without area has no cells; its transform cannot be inverted.
    if (!m_transform->transform.isInvertible())
        return std::nullopt;
    const QPointF grid = m_transform->inverse.map(position - QPointF(m_transform->contentOrigin()));
    // This is floor and not a cast, which would turn -0.3 into column 0 and accept a point left of
    // the grid. With cells 20 wide, 45 pixels into the grid is 2.25, hence column 2.
    const double column = std::floor(grid.x());
    const double row = std::floor(grid.y());
    if (column < 0 || column > 6 || row < 0 || row >= m_layout.rowCount())
        return std::nullopt;
    return QPoint(int(column), int(row));
}

void CalendarPage::mouseMove(const QPointF &position)
{
    if (!m_hoverEnabled)
        return;
    const std::optional<QPoint> cell = cellAt(position);
    // Repaints when the pointer enters another cell or goes on or off the grid. While m_hoverValid
    // is false m_hoverCell keeps its old value and must not be used.
    if (bool(cell) != m_hoverValid || (cell && *cell != m_hoverCell)) {
        m_hoverValid = bool(cell);
        if (cell)
            m_hoverCell = *cell;
        invalidate();
    }
}

void CalendarPage::mousePress(const QPointF &position)
{
    const std::optional<QPoint> cell = cellAt(position);
    if (!cell || !m_selection)
        return;
    const QDate date = m_layout.dateAt(*cell);
    // The selection reports the new date back to the page, which then shows that date's month;
    // pressing a day of a neighbouring month thus turns the page.
    if (date.isValid() && date != m_selection->selectedDate())
        m_selection->setSelectedDate(date);
}

void CalendarPage::leave()
{
    const bool wasHovered = m_hoverValid;
    m_hoverValid = false;
    if (wasHovered)
        invalidate();
}

const ViewContent &CalendarPage::content()
{
    if (m_dirty) {
        rebuildContent();
        m_dirty = false;
    }
    return m_content;
}

void CalendarPage::rebuildContent()
{
    m_content = ViewContent();
    const int rows = m_layout.rowCount();
    const QDate today = QDate::currentDate();
    const QDate selected = m_selection ? m_selection->selectedDate() : QDate();
    // Year and month in one number, with months from 0, so that they compare rightly across a
    // year's end: December 2023 is 24287, January 2024 is 24288.
    const int shown = m_layout.year() * 12 + int(m_layout.month());
    auto inGrid = [rows](const QPoint &cell) { return cell.x() >= 0 && cell.y() >= 0 && cell.y() < rows; };

    for (int row = 0; row < rows; ++row) {
        const std::array<int, 7> numbers = m_layout.dayNumbersOfRow(row);
        for (int column = 0; column < 7; ++column) {
            const QPoint cell(column, row);
            const QDate date = m_layout.dateAt(cell);
            const int month = date.year() * 12 + date.month() - 1;
            int style = Ordinary;
            // The order is the precedence: selection, hover, other month, today, weekend. A
            // Saturday that is today gets Today, and Selected once it is picked. Qt numbers
            // Saturday 6 and Sunday 7.
            if (date == selected)
                style = Selected;
            else if (m_hoverValid && cell == m_hoverCell)
                style = Hovered;
            else if (month < shown)
                style = EarlierMonth;
            else if (month > shown)
                style = LaterMonth;
            else if (date == today)
                style = Today;
            else if (date.dayOfWeek() >= 6)
                style = Weekend;
            m_content.labels.emplace_back(QString::number(numbers[size_t(column)]), cell,
                                          int(Qt::AlignHCenter | Qt::AlignVCenter), style);
        }
    }

    const int leading = m_layout.leadingDayCount();
    if (leading > 0)
        m_content.regions.push_back({QRect(0, 0, leading, 1), ViewRegion::PreviousMonth, ViewRegion::Below});
    const int lastColumn = m_layout.lastDayColumn();
    const int lastRow = m_layout.lastDayRow();
    // The rest of the last day's row belongs to the next month: with the last day in column 2 the
    // rectangle starts at 3 and is 4 wide. Whole rows below it follow in the loop.
    if (lastColumn < 6)
        m_content.regions.push_back(
            {QRect(lastColumn + 1, lastRow, 6 - lastColumn, 1), ViewRegion::NextMonth, ViewRegion::Below});
    for (int row = lastRow + 1; row < rows; ++row)
        m_content.regions.push_back({QRect(0, row, 7, 1), ViewRegion::NextMonth, ViewRegion::Below});

    // inGrid drops a cell that is not on the page, such as that of today when a distant month is
    // shown.
    const QPoint todayCell = m_layout.cellOf(today);
    if (m_highlightToday && inGrid(todayCell))
        m_content.regions.push_back({QRect(todayCell, QSize(1, 1)), ViewRegion::Today, ViewRegion::Above});
    if (m_hoverValid)
        m_content.regions.push_back({QRect(m_hoverCell, QSize(1, 1)), ViewRegion::Hovered, ViewRegion::Above});
    const QPoint selectedCell = m_layout.cellOf(selected);
    if (inGrid(selectedCell))
        m_content.regions.push_back({QRect(selectedCell, QSize(1, 1)), SelectedRegion, ViewRegion::Above});
}

void CalendarPage::paint(QPainter &painter)
{
    const ViewContent &c = content();
    const QRectF whole(QPointF(0, 0), QSizeF(m_viewSize.isValid() ? m_viewSize : QSize(0, 0)));
    m_renderer->paintContent(painter, c, whole);
    const ViewTransform::Margins &m = m_transform->margins;
    const QSize extents = headerExtents();
    const ViewHeaderPtr vertical = header(Qt::Vertical);
    // Each header's strip begins after the other's extent, so the corner where they would meet
    // stays free.
    if (vertical && vertical->isVisible() && !vertical->isEmpty())
        m_renderer->paintHeader(painter, *vertical, whole.adjusted(m.left, extents.height() + m.top, 0, -m.bottom));
    const ViewHeaderPtr horizontal = header(Qt::Horizontal);
    if (horizontal && horizontal->isVisible() && !horizontal->isEmpty())
        m_renderer->paintHeader(painter, *horizontal, whole.adjusted(extents.width() + m.left, m.top, -m.right, 0));
}

} // namespace Scheduling
