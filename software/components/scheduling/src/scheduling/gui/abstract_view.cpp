/*
 * Forms the scrollable base of the calendar views, joining date mapper, items, selection, mouse
 * handler, renderer and headers around one shared ViewTransform. Changes in size, zoom, header or
 * lanes go through updateScrollBars(), which sets the bar ranges and then calls updateTransform()
 * to derive cell size, transform and inverse from them. The visible lane count reads that cell
 * size, so it is updated afterwards. Decorations are cached and rebuilt in paintEvent() when
 * marked dirty. Derived classes supply the logical size, the cell conversions and the items.
 */
#include "scheduling/gui/abstract_view.h"

#include "tarnix_core/util/debug.h"
#include "tarnix_widgets/plan_transform_controller.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Scheduling {

// The coordinate mapper base starts with a null mapper because bases are constructed before
// m_mapper exists; the body fills it in. Overrides of derived classes cannot be reached from here,
// so their constructors call relayout() themselves.
AbstractView::AbstractView(Qt::Orientation orientation, ViewCoordinateMapper::Kind kind, QWidget *parent)
    : QAbstractScrollArea(parent),
      ViewCoordinateMapper(nullptr, kind),
      m_mapper(std::make_unique<NullDateMapper>()),
      m_transform(std::make_shared<ViewTransform>()),
      m_mouse(std::make_unique<NullMouseHandler>())
{
    ViewCoordinateMapper::setDateMapper(m_mapper.get());
    m_transform->orientation = orientation;
    m_selection = std::make_shared<SelectionHandler>(this, m_transform);
    m_renderer = std::make_unique<BasicRenderer>();
    m_renderer->setViewTransform(m_transform);
    // Has to follow the creation of m_selection, which is handed to the mouse handler here.
    attachMouseHandler();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &AbstractView::updateTransform);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &AbstractView::updateTransform);
    connect(m_selection.get(), &SelectionHandler::selectionChanged, this, [this] {
        viewport()->update();
        emit selectionChanged(m_selection->selectedEvents());
    });
    m_renderer->setPalette(palette());
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// These helpers are released in the body, while the scroll area base and the remaining members
// still exist. Resetting m_selection gives up only this view's share of it.
AbstractView::~AbstractView()
{
    m_renderer.reset();
    m_selection.reset();
    m_mouse.reset();
}

void AbstractView::forEachBuilder(const std::function<void(ViewHeaderBuilder &)> &f) const
{
    for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
        if (ViewHeaderBuilder *b = builder(o))
            f(*b);
}

void AbstractView::setDateMapper(std::unique_ptr<DateMapper> mapper)
{
    TARNIX_ASSERT(mapper);
    // After the swap the old mapper lives on in the parameter until the function returns, so the
    // coordinate mapper and the header builders are pointed at the new one before the old one is
    // destroyed.
    std::swap(m_mapper, mapper);
    ViewCoordinateMapper::setDateMapper(m_mapper.get());
    forEachBuilder([&](ViewHeaderBuilder &b) { b.setDateMapper(m_mapper.get()); });
}

void AbstractView::attachMouseHandler()
{
    m_mouse->setSelectionHandler(m_selection);
    m_mouse->setViewTransform(m_transform);
    m_mouse->setDateTimeMapper(this);
}

void AbstractView::setMouseHandler(std::unique_ptr<MouseHandler> handler)
{
    TARNIX_ASSERT(handler);
    std::swap(m_mouse, handler);
    attachMouseHandler();
    // relayout() passes the layout only to the handler installed at that time, so a new handler
    // has to be told the current size here.
    m_mouse->setLayout(layoutDescriptor().logicalSize);
}

void AbstractView::setRenderer(std::unique_ptr<AbstractRenderer> renderer)
{
    // A null renderer is ignored and the current one kept, because painting uses m_renderer
    // without a check.
    if (!renderer)
        return;
    std::swap(m_renderer, renderer);
    m_renderer->setViewTransform(m_transform);
    m_renderer->setPalette(palette());
    viewport()->update();
}

void AbstractView::setZoomController(Tarnix::PlanTransformController *controller)
{
    if (controller == m_zoom)
        return;
    if (m_zoom)
        disconnect(m_zoom, nullptr, this, nullptr);
    m_zoom = controller;
    if (m_zoom) {
        // The limits set by the controller's owner are remembered because updateZoomLimits()
        // overwrites them with narrower ones. Reading them back later would make the allowed range
        // shrink with each resize.
        m_ownerZoomMinimum = m_zoom->minimumZoom();
        m_ownerZoomMaximum = m_zoom->maximumZoom();
        connect(m_zoom, &Tarnix::PlanTransformController::zoomLevelChanged, this, &AbstractView::zoomChanged);
        connect(m_zoom, &Tarnix::PlanTransformController::centerChanged, this, &AbstractView::centreOn);
    }
}

void AbstractView::setBaseCellHeight(double height)
{
    const QSizeF next(m_baseCellSize.width(), height);
    // Relative comparison, so rounding noise causes no scroll bar update. Two zeros count as
    // equal, since the test is then 0 <= 0.
    const auto same = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b)); };
    if (same(next.width(), m_baseCellSize.width()) && same(next.height(), m_baseCellSize.height()))
        return;
    m_baseCellSize = next;
    updateScrollBars();
}

QScrollBar *AbstractView::barOf(Qt::Orientation axis) const
{
    return axis == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

bool AbstractView::scrolls(Qt::Orientation axis) const
{
    return (axis == Qt::Horizontal ? horizontalScrollBarPolicy() : verticalScrollBarPolicy()) !=
           Qt::ScrollBarAlwaysOff;
}

void AbstractView::setLaneExtent(int extent)
{
    m_transform->laneSize = extent;
    m_transform->lanesShareArea = false;
    if (!isEmpty() && scrolls(laneAxis()))
        updateScrollBars();
    updateVisibleLaneCount();
}

void AbstractView::setCellMargins(int left, int top, int right, int bottom)
{
    m_transform->itemMargins = {left, top, right, bottom};
    cellLayoutChanged();
}

void AbstractView::setLaneSpacing(int spacing)
{
    m_transform->laneSpacing = spacing;
    cellLayoutChanged();
}

void AbstractView::cellLayoutChanged()
{
    // With fixed lanes on a scrolling axis, margins and spacing are part of lanesExtent() and so
    // of the scroll range; repainting alone would leave the range stale.
    if (m_transform->hasFixedLaneSize() && scrolls(laneAxis())) {
        updateScrollBars();
        updateVisibleLaneCount();
    } else if (!isEmpty()) {
        viewport()->update();
    }
}

void AbstractView::showDate(const QDate &date)
{
    // The mapper object stays the same while its dates change, so the builders are handed the same
    // pointer again. The check on m_currentDate below is separate because the date can change
    // without the shown range changing.
    if (m_mapper->setDate(date)) {
        dateMapperChanged();
        forEachBuilder([&](ViewHeaderBuilder &b) { b.setDateMapper(m_mapper.get()); });
    }
    if (date != m_currentDate) {
        m_currentDate = date;
        m_decorationsDirty = true;
        viewport()->update();
        update();
    }
}

void AbstractView::setFocusDate(const QDate &date)
{
    // Works as showDate() does, except that the mapper is asked through setPage() instead of
    // setDate().
    if (m_mapper->setPage(date)) {
        dateMapperChanged();
        forEachBuilder([&](ViewHeaderBuilder &b) { b.setDateMapper(m_mapper.get()); });
    }
    if (date != m_currentDate) {
        m_currentDate = date;
        m_decorationsDirty = true;
        viewport()->update();
        update();
    }
}

void AbstractView::addInstance(const EventInstance &instance)
{
    for (std::unique_ptr<Views::Item> &item : createItems(instance))
        addItem(std::move(item));
}

void AbstractView::addInstances(const InstanceCache &instances)
{
    // Items of all instances are gathered first, so that the store receives them in a single
    // addItems() call.
    std::vector<std::unique_ptr<Views::Item>> batch;
    batch.reserve(size_t(instances.size()));
    for (const EventInstance &instance : instances)
        for (std::unique_ptr<Views::Item> &item : createItems(instance))
            batch.push_back(std::move(item));
    addItems(std::move(batch));
}

void AbstractView::clearItems()
{
    // The selection and the mouse handler drop their state before clear() removes the items, so
    // that neither goes on working with items that are gone.
    m_selection->dropPendingPress();
    m_selection->clearSelection();
    m_mouse->reset();
    viewport()->setCursor(m_mouse->cursorShape());
    clear();
    if (m_transform->maxLanesEnabled) {
        m_decorationsDirty = true;
        viewport()->update();
    }
    if (m_transform->hasFixedLaneSize() && scrolls(laneAxis()))
        updateScrollBars();
}

void AbstractView::itemsChanged()
{
    if (m_transform->maxLanesEnabled) {
        // What overflows the lane limit depends on the items, so decorations that show it have to
        // be rebuilt.
        m_decorationsDirty = true;
        viewport()->update();
    }
    if (m_transform->hasFixedLaneSize() && scrolls(laneAxis()))
        updateScrollBars();
    viewport()->update();
}

// Must run whenever the logical size changes. The scroll bars come first because they refresh the
// cell size that the lane count reads; the item store, mouse handler and header builders then all
// receive the same layout.
void AbstractView::relayout()
{
    updateScrollBars();
    updateVisibleLaneCount();
    const ViewLayout layout = layoutDescriptor();
    configure(layout.segmentOrientation, layout.segmentCount, layout.logicalSize);
    m_decorationsDirty = true;
    viewport()->update();
    m_mouse->setLayout(layout.logicalSize);
    forEachBuilder([&](ViewHeaderBuilder &b) { b.setGridSize(layout.logicalSize); });
}

void AbstractView::setSelectedInstances(const std::set<const EventInstance *> &instances)
{
    m_selection->selectInstances(instances, SelectionHandler::Select | SelectionHandler::ClearFirst);
}

// Scans each segment cell by cell and merges neighbouring cells with hidden items into one region.
// With a limit of 2 and a third lane in use at cells 540 to 599 of a vertical segment, the result
// is a single marker starting at 540 with a height of 60.
std::vector<ViewRegion> AbstractView::overflowMarkers() const
{
    std::vector<ViewRegion> markers;
    const int limit = m_transform->maxLanes();
    const bool vertical = getOrientation() == Qt::Vertical;
    for (int segment = 0; segment < columnCount(); ++segment) {
        int runStart = -1;
        const auto finish = [&](int end) {
            if (runStart < 0)
                return;
            ViewRegion r;
            r.kind = OverflowKind;
            r.rect = vertical ? QRect(segment, runStart, 1, end - runStart) : QRect(runStart, segment, end - runStart, 1);
            markers.push_back(r);
            runStart = -1;
        };
        for (int at = 0; at < getExtent(); ++at) {
            const QPoint cell = vertical ? QPoint(segment, at) : QPoint(at, segment);
            const std::vector<Views::Item *> lanes = itemsAt(cell);
            bool hidden = false;
            // Lanes from the limit onwards are the hidden ones. Empty lanes are null and do not
            // count, and a negative limit is treated as 0.
            for (size_t lane = size_t(std::max(0, limit)); lane < lanes.size() && !hidden; ++lane)
                hidden = lanes[lane] != nullptr;
            if (hidden && runStart < 0)
                runStart = at;
            else if (!hidden)
                finish(at);
        }
        // Closes a run that reaches the end of the segment, where no free cell follows to end it.
        finish(getExtent());
    }
    return markers;
}

QRect AbstractView::cellArea() const
{
    const QSize header = headerExtents();
    return QRect(QPoint(header.width(), header.height()), viewport()->size() - header);
}

double AbstractView::zoomFactor(Qt::Orientation axis) const
{
    // Only an axis that can scroll is zoomed; the other always fits the viewport. A controller
    // value of 150 gives 1.5.
    return m_zoom && scrolls(axis) ? m_zoom->zoom() / 100.0 : 1.0;
}

double AbstractView::lanesExtent() const
{
    const ViewTransform &t = *m_transform;
    int largest = 0;
    for (const int count : maxLaneCounts())
        largest = std::max(largest, count);
    const int margins = laneAxis() == Qt::Horizontal ? t.itemMargins.left + t.itemMargins.right
                                                     : t.itemMargins.top + t.itemMargins.bottom;
    // Subtracting one spacing leaves gaps only between lanes. Three lanes of 20 with spacing 2 and
    // margins of 4 in total need 22 * 3 + 4 - 2 = 68. Without lanes the sum can fall below zero,
    // hence the clamp.
    return std::max(0, (t.laneSize + t.laneSpacing) * largest + margins - t.laneSpacing);
}

QSizeF AbstractView::cellSize() const
{
    const QSize l = logicalSize();
    TARNIX_ASSERT(!l.isEmpty());
    const QSize area = cellArea().size();
    const auto along = [&](Qt::Orientation axis) {
        const QScrollBar *bar = barOf(axis);
        const double available = axis == Qt::Horizontal ? area.width() : area.height();
        const double units = axis == Qt::Horizontal ? l.width() : l.height();
        // With nothing to scroll, the cells are stretched to fill the area: 720 pixels for 1440
        // minutes give 0.5 pixels each. This reads the bar's range, so the range must be set
        // before the cell size is asked for.
        if (bar->minimum() >= bar->maximum())
            return available / units;
        if (m_transform->hasFixedLaneSize() && laneAxis() == axis)
            return lanesExtent() / units;
        const double base = axis == Qt::Horizontal ? m_baseCellSize.width() : m_baseCellSize.height();
        return zoomFactor(axis) * base;
    };
    return QSizeF(along(Qt::Horizontal), along(Qt::Vertical));
}

// Size before zoom. An axis that does not scroll reports the space available to the cells instead
// of a size of its own.
QSize AbstractView::contentSize() const
{
    const QSize l = logicalSize();
    QSizeF size = cellArea().size();
    for (const Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        if (!scrolls(axis))
            continue;
        const double base = axis == Qt::Horizontal ? m_baseCellSize.width() * l.width()
                                                   : m_baseCellSize.height() * l.height();
        const double extent = m_transform->hasFixedLaneSize() && laneAxis() == axis ? lanesExtent() : base;
        (axis == Qt::Horizontal ? size.rwidth() : size.rheight()) = std::round(extent);
    }
    return size.toSize();
}

QSize AbstractView::zoomedContentSize() const
{
    const QSize c = contentSize();
    return QSize(scrolls(Qt::Horizontal) ? int(c.width() * zoomFactor(Qt::Horizontal)) : c.width(),
                 scrolls(Qt::Vertical) ? int(c.height() * zoomFactor(Qt::Vertical)) : c.height());
}

QSizeF AbstractView::singleStep() const
{
    const QSize u = singleStepUnit();
    // A third of the view's step unit and at least one pixel: a unit of 60 cells at 0.5 pixels
    // each gives 30 / 3 = 10.
    return QSizeF(std::max(1.0, std::round(u.width() * m_baseCellSize.width() / 3)),
                  std::max(1.0, std::round(u.height() * m_baseCellSize.height() / 3)));
}

void AbstractView::updateTransform()
{
    if (logicalSize().isEmpty())
        return;
    const QSizeF cell = cellSize();
    QTransform t;
    t.scale(cell.width(), cell.height());
    // QTransform applies the translation before the scale set above, so the scroll offset has to
    // be in cells. With cells 2 pixels high and a scroll value of 100 the shift is -50, and cell
    // 60 lands at (60 - 50) * 2 = 20.
    t.translate(-horizontalScrollBar()->value() / cell.width(), -verticalScrollBar()->value() / cell.height());
    if (t != m_transform->transform) {
        // Transform, inverse and cell size are replaced together, since painting and hit testing
        // rely on them matching.
        m_transform->transform = t;
        m_transform->inverse = t.inverted();
        m_transform->cellSize = cell;
    }
}

void AbstractView::updateScrollBars()
{
    const QSize zoomed = zoomedContentSize();
    const QSize header = headerExtents();
    const QSizeF step = singleStep();
    for (const Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        if (!scrolls(axis))
            continue;
        QScrollBar *bar = barOf(axis);
        const bool h = axis == Qt::Horizontal;
        const int viewportExtent = h ? viewport()->width() : viewport()->height();
        bar->setPageStep(viewportExtent);
        // The header covers part of the viewport and adds to the range. Content of 1440 in a
        // viewport of 600 with a header of 40 gives a maximum of 880, which leaves exactly the
        // last 560 pixels in view.
        bar->setRange(0, std::max(0, (h ? zoomed.width() : zoomed.height()) - viewportExtent +
                                         (h ? header.width() : header.height())));
        bar->setSingleStep(int(zoomFactor(axis) * (h ? step.width() : step.height())));
    }
    // Called explicitly because a new range can change the cell size without moving the bar, in
    // which case no valueChanged signal arrives.
    updateTransform();
    viewport()->update();
}

void AbstractView::updateZoomLimits()
{
    if (!m_zoom || !(m_zoom->zoomInAction()->isEnabled() || m_zoom->zoomOutAction()->isEnabled()))
        return;
    const QSizeF a = cellArea().size();
    const QSizeF c = contentSize();
    const QSizeF step = singleStep();
    // The lower limit is the zoom at which the content just fits, the upper one that at which
    // three single steps fill the area. An area of 600 with content of 1440 and a step of 20 gives
    // about 41.7% and 1000%.
    const double lowX = a.width() / c.width(), lowY = a.height() / c.height();
    const double highX = a.width() / std::round(3 * step.width()), highY = a.height() / std::round(3 * step.height());
    double low, high;
    if (!scrolls(Qt::Horizontal)) {
        low = lowY;
        high = highY;
    } else if (!scrolls(Qt::Vertical)) {
        low = lowX;
        high = highX;
    } else {
        low = std::min(lowX, lowY);
        high = std::min(highX, highY);
    }
    // The owner's limits win over the computed ones: 41.7% to 1000% within 50 to 400 becomes 50 to
    // 400. The upper limit is never set below the lower one, even in a tiny viewport.
    const double lowest = std::min(std::max(low * 100, m_ownerZoomMinimum), m_ownerZoomMaximum);
    m_zoom->setZoomLimits(lowest, std::max(std::min(high * 100, m_ownerZoomMaximum), lowest));
}

void AbstractView::updateVisibleLaneCount()
{
    ViewTransform &t = *m_transform;
    if (!scrolls(laneAxis()) && t.hasFixedLaneSize()) {
        const std::array<double, 4> m = t.scaledItemMargins();
        const bool h = laneAxis() == Qt::Horizontal;
        const double extent = (h ? t.cellSize.width() - m[0] - m[2] : t.cellSize.height() - m[1] - m[3]);
        const double spacing = t.scaledLaneSpacing();
        // n lanes have only n - 1 gaps, so one spacing is added to the extent before dividing. An
        // extent of 70 with lanes of 20 and spacing 4 gives 74 / 24, so 3 lanes, which take 68.
        const int count = std::max(0, int(std::floor((extent + spacing) / (t.scaledLaneSize() + spacing))));
        t.setMaxLanes(count);
        m_decorationsDirty = true;
        viewport()->update();
    } else {
        t.clearMaxLanes();
    }
}

void AbstractView::zoomChanged()
{
    const QRect area = cellArea();
    const QPointF centre = QPointF(area.width(), area.height()) / 2;
    // The cell at the centre is found with the old transform, so this has to happen before
    // updateScrollBars() replaces it.
    const QPointF logical = m_transform->inverse.map(centre);
    updateScrollBars();
    updateVisibleLaneCount();
    const QSize zoomed = zoomedContentSize();
    forEachBuilder([&](ViewHeaderBuilder &b) { b.resize(QSizeF(zoomed)); });
    const QPointF mapped = m_transform->transform.map(logical);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Moves the scroll position by the distance the centre cell has drifted. With centre 280,
    // scroll 100 and cells growing from 1 to 2 pixels, cell 380 is now at 660, so the scroll value
    // becomes 100 + 660 - 280 = 480. Half the viewport is added because centreOn() subtracts it
    // again.
    const QPointF newCentre = scroll + QPointF(viewport()->width(), viewport()->height()) / 2 - (centre - mapped);
    // A visible view goes through the controller, whose centerChanged signal leads back to
    // centreOn(); a hidden one scrolls directly and leaves the controller's centre alone.
    if (m_zoom && isVisible())
        m_zoom->setCenter(newCentre);
    else
        centreOn(newCentre);
}

void AbstractView::centreOn(const QPointF &point)
{
    horizontalScrollBar()->setValue(int(point.x() - viewport()->width() * 0.5));
    verticalScrollBar()->setValue(int(point.y() - viewport()->height() * 0.5));
}

void AbstractView::headerInstalled(Qt::Orientation orientation)
{
    ViewHeader *h = header(orientation).get();
    connect(h, &ViewHeader::layoutChanged, this, [this] {
        m_decorationsDirty = true;
        viewport()->update();
        headerSizeChanged();
    });
    connect(h, &ViewHeader::visibilityChanged, this, [this] {
        headerSizeChanged();
        viewport()->update();
    });
    // A new header has missed all earlier layout changes, so its builder is given grid size, pixel
    // size and dates at once.
    ViewHeaderBuilder *b = builder(orientation);
    b->setGridSize(logicalSize());
    b->resize(QSizeF(zoomedContentSize()));
    b->setDateMapper(m_mapper.get());
    headerSizeChanged();
}

void AbstractView::headerAboutToBeReplaced(Qt::Orientation orientation)
{
    // Otherwise a replaced header that is still held elsewhere would go on triggering updates in
    // this view.
    if (ViewHeaderPtr h = header(orientation))
        disconnect(h.get(), nullptr, this, nullptr);
}

void AbstractView::headerSizeChanged()
{
    m_transform->headerSize = headerExtents();
    updateScrollBars();
}

bool AbstractView::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        m_renderer->setPalette(palette());
    return QAbstractScrollArea::event(event);
}

void AbstractView::mousePressEvent(QMouseEvent *event)
{
    m_mouse->press(event);
}

void AbstractView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_mouse->doubleClick(event);
}

void AbstractView::mouseMoveEvent(QMouseEvent *event)
{
    m_mouse->move(event);
    viewport()->setCursor(m_mouse->cursorShape());
    viewport()->update();
}

void AbstractView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouse->release(event);
    viewport()->update();
}

void AbstractView::leaveEvent(QEvent *event)
{
    m_mouse->leave();
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void AbstractView::wheelEvent(QWheelEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) && m_zoom) {
        // Qt reports 120 units for one notch of a common mouse wheel; finer devices give fractions
        // of a step.
        const double steps = event->angleDelta().y() / 120.0;
        if ((steps > 0 && m_zoom->zoomInAction()->isEnabled()) || (steps < 0 && m_zoom->zoomOutAction()->isEnabled())) {
            const QPointF at = event->position() - QPointF(m_transform->contentOrigin());
            const QPointF logical = m_transform->inverse.map(at);
            m_zoom->zoomBy(steps);
            // Relies on zoomBy() having led to zoomChanged() by now, so that the transform is
            // already the new one. The difference between moved and at is then scrolled away,
            // which keeps the cell under the pointer in place.
            const QPointF moved = m_transform->transform.map(logical);
            const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
            m_zoom->setCenter(scroll + QPointF(viewport()->width(), viewport()->height()) / 2 + moved - at);
            m_mouse->wheelMoved(event);
            viewport()->update();
        }
        // Accepted even when the zoom limit is reached, so that a Ctrl+wheel turn does not scroll
        // a parent widget instead.
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Swapping the two axes makes a vertical wheel scroll sideways while Shift is held.
        const QPoint pixel(event->pixelDelta().y(), event->pixelDelta().x());
        const QPoint angle(event->angleDelta().y(), event->angleDelta().x());
        QWheelEvent swapped(event->position(), event->globalPosition(), pixel, angle, event->buttons(),
                            event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                            event->source());
        QAbstractScrollArea::wheelEvent(&swapped);
    } else {
        QAbstractScrollArea::wheelEvent(event);
    }
    m_mouse->wheelMoved(event);
    viewport()->update();
    event->accept();
}

void AbstractView::keyPressEvent(QKeyEvent *event)
{
    // Keys are left to the parent widget, and the scroll area's own key scrolling is bypassed.
    // Only Escape is consumed, and only while a drag is active.
    event->ignore();
    if (event->key() == Qt::Key_Escape && m_mouse->dragFeedback().isActive()) {
        m_mouse->reset();
        viewport()->update();
        event->accept();
    }
}

void AbstractView::paintEvent(QPaintEvent *)
{
    if (m_decorationsDirty) {
        // Starts from empty content, since the rebuild adds to what it is given and old labels
        // would otherwise pile up.
        m_decorations = ViewContent();
        rebuildDecorations(m_decorations);
        m_decorationsDirty = false;
    }
    QPainter painter(viewport());
    const QSize h = headerExtents();
    const QRect whole = viewport()->rect();
    if (ViewHeaderPtr vertical = header(Qt::Vertical); vertical && vertical->isVisible() && !vertical->isEmpty())
        m_renderer->paintHeader(painter, *vertical, QRectF(whole.adjusted(0, h.height(), 0, 0)));
    if (ViewHeaderPtr horizontal = header(Qt::Horizontal);
        horizontal && horizontal->isVisible() && !horizontal->isEmpty())
        m_renderer->paintHeader(painter, *horizontal, QRectF(whole.adjusted(h.width(), 0, 0, 0)));
    const QRectF cells(cellArea());
    // The order sets the stacking: decorations at the bottom, items above them and the drag
    // preview on top.
    m_renderer->paintContent(painter, m_decorations, cells);
    m_renderer->paintItems(painter, *this, cells);
    m_renderer->paintEditPreview(painter, m_mouse->dragFeedback(), cells);
}

void AbstractView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The zoom limits depend on the new area and can change the zoom, so they come first. Bars,
    // lane count and header sizes then build on the final zoom.
    updateZoomLimits();
    updateScrollBars();
    updateVisibleLaneCount();
    m_transform->setViewportRect(viewport()->rect());
    const QSize zoomed = zoomedContentSize();
    forEachBuilder([&](ViewHeaderBuilder &b) { b.resize(QSizeF(zoomed)); });
}

void AbstractView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    m_selection->clearSelection();
    updateZoomLimits();
    updateVisibleLaneCount();
    m_transform->setViewportRect(viewport()->rect());
    emit visibilityChanged(true);
}

void AbstractView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_selection->clearSelection();
    emit visibilityChanged(false);
}

} // namespace Scheduling
