/*
 * Declares the base class that joins the parts of a drawn schedule: a date mapper relates dates to
 * cells, a shared transform turns cells into pixels, a renderer paints, and a mouse handler and a
 * selection handler answer input. Derived views supply the grid and the items through the pure
 * virtual methods. A refill runs in three steps, clearItems(), addInstances() and itemsChanged(),
 * which is the order the model-view helper uses.
 */
#pragma once

// The scrollable calendar canvas of a schedule: a grid of logical cells with
// optional headers, on which event instances are drawn as items. A schedule
// model fills it through a model-view helper; it knows nothing of the archive.

#include "scheduling/event/abstract_model.h"
#include "scheduling/gui/mouse_handler.h"
#include "scheduling/gui/renderer.h"
#include "scheduling/gui/selection_handler.h"
#include "scheduling/gui/view_content.h"
#include "scheduling/gui/view_header.h"
#include "scheduling/gui/view_transform.h"
#include "scheduling/views/date_mapper.h"
#include "scheduling/views/view_coordinate_mapper.h"
#include "scheduling/views/view_item_cache.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QPointer>
#include <QSizeF>

#include <memory>
#include <set>
#include <vector>

namespace Tarnix {
class PlanTransformController;
}

namespace Scheduling {

// The shape of a grid in one value: its size in cells, and how many segments it is cut into along
// which direction. The defaults describe no segments, and logicalSize starts out as an invalid
// QSize, not as 0 by 0.
struct ViewLayout
{
    QSize logicalSize;
    Qt::Orientation segmentOrientation = Qt::Vertical;
    int segmentCount = 0;
};

class AbstractView : public QAbstractScrollArea,
                     public ViewHeaderCache,
                     public Views::ItemCache,
                     public ViewCoordinateMapper
{
    Q_OBJECT

public:
    static constexpr int OverflowKind = ViewRegion::Overflow;

    AbstractView(Qt::Orientation orientation, ViewCoordinateMapper::Kind kind, QWidget *parent = nullptr);
    ~AbstractView() override;

    // Takes ownership of the mapper. dateMapper(), firstDate() and lastDate() read through it
    // without a null check, so a mapper has to be in place before they are called.
    virtual void setDateMapper(std::unique_ptr<DateMapper> mapper);
    virtual QSize logicalSize() const = 0;
    virtual void rebuildDecorations(ViewContent &decorations) = 0;
    virtual QSize singleStepUnit() const = 0;
    virtual ViewLayout layoutDescriptor() const = 0;
    virtual void dateMapperChanged() {}
    // One instance may give several items, since an event can be shown in parts; the caller owns
    // the result.
    virtual std::vector<std::unique_ptr<Views::Item>> createItems(const EventInstance &instance) = 0;

    const DateMapper &dateMapper() const { return *m_mapper; }
    void setMouseHandler(std::unique_ptr<MouseHandler> handler);
    MouseHandler &mouseHandler() const { return *m_mouse; }
    void setRenderer(std::unique_ptr<AbstractRenderer> renderer);
    AbstractRenderer &renderer() const { return *m_renderer; }
    SelectionHandler &selectionHandler() const { return *m_selection; }
    // Handing out the shared pointer lets a collaborator keep the same transform, so that it sees
    // a changed scale or origin without being told.
    const std::shared_ptr<ViewTransform> &viewTransform() const { return m_transform; }
    // The controller stays with its owner: the view refers to it through a QPointer, which turns
    // null when the controller is deleted.
    void setZoomController(Tarnix::PlanTransformController *controller);

    void setBaseCellHeight(double height);
    QSizeF baseCellSize() const { return m_baseCellSize; }
    void setLaneExtent(int extent);
    void setCellMargins(int left, int top, int right, int bottom);
    void setLaneSpacing(int spacing);

    void showDate(const QDate &date);
    void setFocusDate(const QDate &date);
    QDate currentDate() const { return m_currentDate; }
    QDate firstDate() const { return m_mapper->firstDate(); }
    QDate lastDate() const { return m_mapper->lastDate(); }

    void addInstance(const EventInstance &instance);
    // The same for many, with the lanes given once at the end.
    void addInstances(const InstanceCache &instances);
    void clearItems();
    void itemsChanged();
    void relayout();

    std::set<const EventInstance *> selectedInstances() const { return m_selection->selectedInstances(); }
    void setSelectedInstances(const std::set<const EventInstance *> &instances);
    std::vector<ViewRegion> overflowMarkers() const;

    QSizeF cellSize() const;
    QSize contentSize() const;
    QSize zoomedContentSize() const;
    QRect cellArea() const;
    void updateScrollBars();
    void updateZoomLimits();
    void updateVisibleLaneCount();

signals:
    // The model-view helper listens to this to load dates and items for a view that comes into
    // sight, since it skips hidden views when the schedule changes.
    void visibilityChanged(bool visible);
    void selectionChanged(bitvector selectedEvents);

public slots:
    void centreOn(const QPointF &point);
    void updateTransform();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    void headerInstalled(Qt::Orientation orientation) override;
    void headerAboutToBeReplaced(Qt::Orientation orientation) override;

    // Sets the flag and no more: it neither rebuilds nor repaints, so a caller that wants the
    // change on screen at once has to ask for an update as well.
    void markDecorationsDirty() { m_decorationsDirty = true; }
    Qt::Orientation orientation() const { return m_transform->orientation; }

private:
    void attachMouseHandler();
    void headerSizeChanged();
    void cellLayoutChanged();
    void zoomChanged();
    double zoomFactor(Qt::Orientation axis) const;
    QSizeF singleStep() const;
    double lanesExtent() const;
    // The lanes lie across the view's orientation: a vertical view has its lanes side by side
    // horizontally, and the reverse.
    Qt::Orientation laneAxis() const { return orientation() == Qt::Vertical ? Qt::Horizontal : Qt::Vertical; }
    QScrollBar *barOf(Qt::Orientation axis) const;
    bool scrolls(Qt::Orientation axis) const;
    void forEachBuilder(const std::function<void(ViewHeaderBuilder &)> &f) const;

    QDate m_currentDate;
    std::unique_ptr<DateMapper> m_mapper;
    std::shared_ptr<ViewTransform> m_transform;
    std::unique_ptr<MouseHandler> m_mouse;
    std::shared_ptr<SelectionHandler> m_selection;
    QSizeF m_baseCellSize{1, 1};
    ViewContent m_decorations;
    // Starts true because m_decorations is empty until it is first rebuilt.
    bool m_decorationsDirty = true;
    std::unique_ptr<AbstractRenderer> m_renderer;
    QPointer<Tarnix::PlanTransformController> m_zoom;
    // The limits the controller came with: the view's own limits only narrow
    // them, so an owner's bounds hold at every size.
    double m_ownerZoomMinimum = 0;
    double m_ownerZoomMaximum = 0;
};

} // namespace Scheduling
