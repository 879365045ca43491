#pragma once

// The one image being edited, a scene unit per image pixel, on which the
// user draws the scale line (mode 0) or the crop rectangle (mode 1). What
// is drawn goes into the edit buffer, and the scene redraws from it, so the
// pages' fields and the mouse edit the same values.

#include "orbisk/widgets/plan/anti_aliased_graphics_item.h"

#include "tarnix_widgets/plan_scene.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QLineF>
#include <QPainterPath>
#include <QRect>

#include <memory>
#include <optional>

class BackgroundElementPropertyModel;
class QGraphicsView;
namespace Tarnix {
class ImageLayer;
class LayerCompositor;
} // namespace Tarnix

class BackgroundElementScaleItem : public QGraphicsItem
{
public:
    BackgroundElementScaleItem();
    ~BackgroundElementScaleItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QLineF line() const { return m_line; }
    void setLine(const QLineF &line);
    QGraphicsEllipseItem *startHandle() const { return m_start; }
    QGraphicsEllipseItem *endHandle() const { return m_end; }

private:
    QLineF m_line;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> *m_start;
    AntiAliasedGraphicsItem<QGraphicsEllipseItem> *m_end;
};

class BackgroundElementClipItem : public QGraphicsItem
{
public:
    explicit BackgroundElementClipItem(const QBrush &hatch);
    ~BackgroundElementClipItem() override;

    QRectF boundingRect() const override { return m_bounds; }
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setBounds(const QRectF &bounds);
    QRect cropRect() const { return m_crop; }
    void setCropRect(const QRect &crop);
    const QBrush &hatchBrush() const { return m_hatch; }

    // The 16 x 16 quarter-opaque hatch laid over what the crop cuts away.
    static QBrush makeHatchBrush();

private:
    QRectF m_bounds;
    QPainterPath m_shape;
    QRect m_crop;
    QBrush m_hatch;
};

class EditBackgroundElementScene : public PlanScene
{
    Q_OBJECT

public:
    enum Mode { ScaleMode = 0, CropMode = 1 };
    enum Interaction {
        DrawLine = 128,
        DragLineStart = 129,
        DragLineEnd = 130,
        DrawCrop = 131,
        DragCropEdges = 132
    };
    enum Edge { TopEdge = 1, LeftEdge = 2, BottomEdge = 4, RightEdge = 8 };

    EditBackgroundElementScene(BackgroundElementPropertyModel *model, QObject *parent = nullptr);
    ~EditBackgroundElementScene() override;

    int mode() const { return m_mode; }
    void setMode(int mode);
    int cropEdges() const { return m_edges; }
    // The cursor the crop edges ask for; none when it is unset.
    std::optional<Qt::CursorShape> cropCursor() const { return m_cursor; }

    BackgroundElementScaleItem *scaleItem() const { return m_scaleItem; }
    BackgroundElementClipItem *clipItem() const { return m_clipItem; }
    Tarnix::ImageLayer &imageLayer() const { return *m_layer; }

    void interactionChanged(int oldId, int newId) override;
    void interactionPress(QGraphicsSceneMouseEvent *event, int clickCount) override;
    void interactionMove(QGraphicsSceneMouseEvent *event) override;
    void interactionRelease(QGraphicsSceneMouseEvent *event) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onValueChanged(int id, const QVariant &value);
    void updateScaleItemVisibility();
    void updateCursor();
    void pressScaleMode(QGraphicsSceneMouseEvent *event);
    void pressCropMode(QGraphicsSceneMouseEvent *event);
    void hoverCropEdges(const QPointF &point, const QGraphicsSceneMouseEvent *event);
    void setCropFromPoints(const QPointF &a, const QPointF &b);
    void dragCropEdges(const QPointF &point);
    QPointF clampToScene(const QPointF &point) const;
    static QGraphicsView *viewOf(const QGraphicsSceneMouseEvent *event);

    BackgroundElementPropertyModel *m_model;
    int m_mode = ScaleMode;
    std::optional<QPointF> m_savedHandle;
    std::optional<QLineF> m_savedLine;
    std::optional<QRect> m_savedCrop;
    std::optional<QPointF> m_anchor;
    int m_edges = 0;
    std::optional<Qt::CursorShape> m_cursor;
    std::shared_ptr<Tarnix::LayerCompositor> m_compositor;
    std::shared_ptr<Tarnix::ImageLayer> m_layer;
    BackgroundElementScaleItem *m_scaleItem;
    BackgroundElementClipItem *m_clipItem;
};
