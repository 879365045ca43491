#pragma once

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QGraphicsScene>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QGraphicsRectItem;
class QGraphicsSceneMouseEvent;

namespace Tarnix {

class LayerCompositor;

// The two-dimensional plan canvas: background, grid and the mouse
// interactions every plan-like scene shares. Tools hook in by overriding.
class PlanScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit PlanScene(QObject *parent = nullptr);
    ~PlanScene() override;

    void setCanvasBrush(const QBrush &brush);
    QBrush canvasBrush() const { return m_canvasBrush; }
    void setBackgroundColour(const QColor &colour);
    QColor backgroundColour() const { return m_backgroundColour; }
    void setGridColour(const QColor &colour);
    QColor gridColour() const { return m_gridColour; }
    void setGridStyle(int style);
    int gridStyle() const { return m_gridStyle; }
    void setGridSpacing(uint32_t spacing);
    uint32_t gridSpacing() const { return m_gridSpacing; }
    void setGridSubdivisions(uint32_t count);
    uint32_t gridSubdivisions() const { return m_gridSubdivisions; }
    void setSnapToGrid(bool snap) { m_snapToGrid = snap; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setLayerCompositor(const std::shared_ptr<LayerCompositor> &compositor);
    std::shared_ptr<LayerCompositor> layerCompositor() const { return m_compositor; }

    int interaction() const { return m_interaction; }
    void setInteraction(int id);

    void setCursor(const QCursor &cursor);
    void unsetCursor();
    QWidget *viewUnderMouse() const { return m_viewUnderMouse; }

    QGraphicsRectItem *selectionItem() const { return m_selectionItem; }
    int moveSequence() const { return m_moveSequence; }
    int clickCount() const { return m_clickCount; }
    int axisLock() const { return m_axisLock; }

    // The millisecond tick that click counting reads.
    void setTickSource(std::function<uint64_t()> tick) { m_tick = std::move(tick); }

    // The horizontal scale of the scene's only view; 1.0 otherwise.
    double viewScale() const;

    virtual QRectF fitRect() const;
    virtual void selectAll() {}
    virtual bool allowsAutoScroll(const QPointF &viewportPoint) const;
    virtual void drawOverlay(QPainter *painter, const QRectF &exposed);
    virtual void interactionChanged(int oldId, int newId);
    virtual void interactionPress(QGraphicsSceneMouseEvent *event, int clickCount);
    virtual void interactionMove(QGraphicsSceneMouseEvent *event);
    virtual void interactionRelease(QGraphicsSceneMouseEvent *event);
    virtual bool hasInteraction() const { return false; }
    virtual void rubberBandSelect(const QPointF &first, const QPointF &second, Qt::KeyboardModifiers modifiers,
                                  int stage);
    virtual bool nudgeSelection(const QPointF &offset);
    virtual double nudgeStep(Qt::KeyboardModifiers modifiers) const;
    virtual void deleteSelection(Qt::KeyboardModifiers modifiers);
    virtual QRectF movingRect() const { return QRectF(); }
    virtual bool previewMove(QPointF &step, Qt::KeyboardModifiers modifiers);
    virtual QRectF moveLimits(const QPointF &offset, const QRectF &rect) const;
    virtual bool applyMove(const QPointF &offset, int moveSequence, bool final);
    virtual void moveFinished() {}

    // Distances as fields so that subclasses may tune them.
    int32_t snapTolerance = 0;
    bool rubberBandEnabled = true;
    bool liveSelection = false;
    // Milliseconds between the commits of a running drag; 0 commits only at
    // the release.
    int32_t commitInterval = 250;
    Qt::KeyboardModifiers snapModifier = Qt::ShiftModifier;
    Qt::KeyboardModifiers axisLockModifier = Qt::AltModifier;

    static constexpr int32_t minorLineAlpha = 128;
    static constexpr int32_t minimumGridSpacing = 5;

signals:
    void gridSpacingChanged(int spacing);
    void gridSubdivisionsChanged(int count);

protected:
    void startMove(QGraphicsSceneMouseEvent *event);
    void cancelMove();
    QPointF clampedMoveOffset(QPointF &step);
    void snapOffset(const QPointF &point, QPointF &offset, double step) const;

    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &exposed) override;

private:
    void press(QGraphicsSceneMouseEvent *event);
    void changeInteraction(int id);
    void showSelectionItem(const QPointF &point);
    void hideSelectionItem();
    bool abortSelection(bool deliverStage);
    void applyPendingMove(bool final);
    QPointF clampOffset(const QPointF &offset, QPointF *removed) const;
    void stopCommitTimer();
    void drawLineGrid(QPainter *painter, const QRectF &exposed);
    void drawDotGrid(QPainter *painter, const QRectF &exposed);
    void invalidateBackground() { invalidate(sceneRect(), QGraphicsScene::BackgroundLayer); }

    int32_t m_interaction = 0;
    QBrush m_canvasBrush;
    QColor m_backgroundColour;
    std::shared_ptr<LayerCompositor> m_compositor;
    int32_t m_gridStyle = 0;
    uint32_t m_gridSpacing = 10;
    uint32_t m_gridSubdivisions = 1;
    QColor m_gridColour = Qt::black;
    bool m_snapToGrid = false;
    QGraphicsRectItem *m_selectionItem = nullptr;
    QRectF m_rubberBandRect;
    QPointF m_rubberBandPoint;
    Qt::KeyboardModifiers m_pressModifiers;
    QPoint m_lastPressScreenPos;
    Qt::MouseButton m_lastPressButton = Qt::NoButton;
    int32_t m_clickCount = 0;
    uint64_t m_lastPressTime = 0;
    Qt::MouseButton m_interactionButton = Qt::NoButton;
    Qt::MouseButton m_moveButton = Qt::NoButton;
    bool m_moveStarted = false;
    int32_t m_axisLock = 0;
    QPointF m_moveOrigin;
    QPointF m_moveCurrent;
    QRectF m_movingRect;
    int32_t m_commitTimerId = 0;
    int32_t m_moveSequence = 0;
    QPointer<QWidget> m_viewUnderMouse;
    QCursor m_toolCursor;
    bool m_toolCursorSet = false;
    std::function<uint64_t()> m_tick;
};

} // namespace Tarnix

using Tarnix::PlanScene;
