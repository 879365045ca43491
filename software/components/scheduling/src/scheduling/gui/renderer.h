/*
 * Splits the painting of a schedule view into fixed steps and replaceable looks. An owner calls
 * the public paint functions, which use the shared view transform to place things and then call
 * the virtual draw functions with finished painter coordinates. A subclass therefore decides
 * colours and shapes but not order or position. The concrete class at the end implements every
 * required function, several of them as deliberate no-ops.
 */
#pragma once

#include "scheduling/gui/view_content.h"
#include "scheduling/gui/view_header.h"
#include "scheduling/gui/view_transform.h"
#include "scheduling/views/edit_preview.h"
#include "scheduling/views/view_item_cache.h"

#include <QFont>
#include <QLineF>
#include <QPalette>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;

namespace Scheduling {

// Fixes what is painted in which order and where; the look of every part is a
// virtual operation.
class AbstractRenderer
{
public:
    AbstractRenderer();
    virtual ~AbstractRenderer() = default;

    // Receives the whole view rectangle as the first call of paintContent, so whatever it paints
    // lies beneath all else drawn there.
    virtual void drawBackground(QPainter &painter, const QRectF &rect) = 0;
    virtual void drawGridLines(QPainter &painter, const std::vector<QLineF> &lines) = 0;
    virtual void drawMinorGridLines(QPainter &painter, const std::vector<QLineF> &lines) = 0;
    // Region rectangles arrive already clipped to the view and are never empty.
    virtual void drawHoverRegion(QPainter &painter, const QRectF &rect) = 0;
    virtual void drawKind1Region(QPainter &painter, const QRectF &rect) = 0;
    virtual void drawPreviousMonthRegion(QPainter &painter, const QRectF &rect) = 0;
    virtual void drawNextMonthRegion(QPainter &painter, const QRectF &rect) = 0;
    virtual void drawTodayRegion(QPainter &painter, const QRectF &rect) = 0;
    virtual void drawOverflowRegion(QPainter &painter, const QRectF &rect) = 0;
    // Serves two callers: the strip in paintHeader and regions of kind HeaderLike in paintContent.
    virtual void drawHeaderBackground(QPainter &painter, const QRectF &rect) = 0;
    // The kind is passed on unchanged and is CustomKind or higher, so a subclass can tell its own
    // kinds apart.
    virtual void drawCustomRegion(QPainter &painter, int kind, const QRectF &rect) = 0;
    virtual void drawLabel(QPainter &painter, const ViewLabel &label, const QPointF &point) = 0;
    virtual void drawSecondaryLabel(QPainter &painter, const ViewLabel &label, const QPointF &point) = 0;
    // Not pure: the base version falls back to drawLabel, so only renderers with styles of their
    // own need it.
    virtual void drawCustomLabel(QPainter &painter, const ViewLabel &label, int style, const QPointF &point);
    // Margin in painter units that paintLabels applies to all four sides of a cell; it affects
    // left, right, top and bottom alignment but not centring.
    virtual double labelInset() const { return 0; }
    virtual void drawHeaderSeparator(QPainter &painter, const QLineF &line, bool minor) = 0;
    // The rectangle can be empty when a section starts exactly on the far edge of the strip, so
    // implementations have to cope with that.
    virtual void drawHeaderLabels(QPainter &painter, const std::vector<ViewLabel> &labels, const QRectF &rect,
                                  Qt::Orientation orientation) = 0;
    // The rectangle is already narrowed to the item's lane and margins, but may reach outside the
    // view; the painter's clip cuts it off.
    virtual void drawItem(QPainter &painter, const QRectF &rect, const Views::ItemState &state,
                          const EventInstance *instance) = 0;
    virtual void drawEditPreview(QPainter &painter, const QRectF &rect, bool flag) = 0;
    // Hook for discarding anything derived from the old colours; called by setPalette after the
    // new palette is in place.
    virtual void paletteChanged() {}
    virtual QFont labelFont(int style) const;

    void setPalette(const QPalette &palette);
    // Without paletteChanged, for an owner that repaints anyway.
    void setPaletteQuietly(const QPalette &palette) { m_palette = palette; }
    const QPalette &palette() const { return m_palette; }
    // Ignores null. The transform is shared, so a change made to it by another holder takes effect
    // at the next paint without a call here.
    void setViewTransform(std::shared_ptr<ViewTransform> transform);
    const std::shared_ptr<ViewTransform> &viewTransform() const { return m_transform; }
    Qt::Orientation viewOrientation() const { return m_transform->orientation; }

    void paintContent(QPainter &painter, const ViewContent &content, const QRectF &view);
    void paintHeader(QPainter &painter, const ViewHeader &header, const QRectF &area);
    void paintItems(QPainter &painter, const Views::ItemCache &cache, const QRectF &view);
    // Takes rectangles in grid cells, not painter coordinates, and does nothing while active is
    // false.
    void paintEditPreview(QPainter &painter, bool active, bool secondFlag, const std::vector<QRect> &rects,
                          const QRectF &view);
    // Unpacks a preview object into the overload above, so both draw the same way.
    void paintEditPreview(QPainter &painter, const EditPreview &preview, const QRectF &view)
    {
        paintEditPreview(painter, preview.isActive(), preview.getSecondFlag(), preview.getRects(), view);
    }

    QPointF alignedLabelOffset(const ViewLabel &label, const QRectF &area, double left, double top, double right,
                               double bottom) const;

    // These helpers need no renderer and only append grid positions, so several calls can build up
    // one content.
    static void addHeaderLines(ViewContent &content, const ViewHeader &header);
    static void addHorizontalLines(ViewContent &content, int limit, int step);
    static void addVerticalLines(ViewContent &content, int limit, int step);

private:
    void paintRegions(QPainter &painter, const ViewContent &content, const QRectF &view, int layer);
    void paintLabels(QPainter &painter, const ViewContent &content, const QRectF &view);

    QPalette m_palette;
    // Never null: the constructor creates one and setViewTransform refuses to clear it.
    std::shared_ptr<ViewTransform> m_transform;
};

// A plain look from the palette.
class BasicRenderer : public AbstractRenderer
{
public:
    void drawBackground(QPainter &painter, const QRectF &rect) override;
    void drawGridLines(QPainter &painter, const std::vector<QLineF> &lines) override;
    // Minor lines and the highlighted regions are left blank in this look; the base class still
    // computes them and makes the calls.
    void drawMinorGridLines(QPainter &, const std::vector<QLineF> &) override {}
    void drawHoverRegion(QPainter &, const QRectF &) override {}
    void drawKind1Region(QPainter &, const QRectF &) override {}
    void drawPreviousMonthRegion(QPainter &, const QRectF &) override {}
    void drawNextMonthRegion(QPainter &, const QRectF &) override {}
    void drawTodayRegion(QPainter &, const QRectF &) override {}
    void drawOverflowRegion(QPainter &, const QRectF &) override {}
    // Headers get the same fill as the view itself, so only separators and labels set them apart.
    void drawHeaderBackground(QPainter &painter, const QRectF &rect) override { drawBackground(painter, rect); }
    void drawCustomRegion(QPainter &, int, const QRectF &) override {}
    void drawLabel(QPainter &painter, const ViewLabel &label, const QPointF &point) override;
    void drawSecondaryLabel(QPainter &, const ViewLabel &, const QPointF &) override {}
    void drawHeaderSeparator(QPainter &painter, const QLineF &line, bool minor) override;
    void drawHeaderLabels(QPainter &painter, const std::vector<ViewLabel> &labels, const QRectF &rect,
                          Qt::Orientation orientation) override;
    void drawItem(QPainter &painter, const QRectF &rect, const Views::ItemState &state,
                  const EventInstance *instance) override;
    void drawEditPreview(QPainter &painter, const QRectF &rect, bool flag) override;
};

} // namespace Scheduling
