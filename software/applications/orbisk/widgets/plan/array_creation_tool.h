/*
 * Splits the work between a shared gesture base, one interface for each array shape, and a tool
 * that owns them together with the undo framework and the painter. The base class holds the
 * gesture's mode, the edges in hand, the cursor wish and the region, and leaves geometry, hit
 * tests, drawing and resizing to the rectangular and circular classes. An interface reaches the
 * glyph, outline, handle and undo framework through the borrowed pointers of ArrayToolParts. The
 * painter takes the same kinds of glyph, outline and handle as const pointers, so it draws them
 * but cannot alter them. The tool keeps both interfaces and marks one as current.
 */
#pragma once

// Lays out a fixture array on the plan: the first drag draws it, then it can
// be moved, resized by its edges or ring and turned by its handle; every
// change goes to the array property model, from which the outline, the
// handle and the tool tips are read back.

#include "orbisk/commands/operations/fixture_array_tool.h"
#include "orbisk/shell/resize_cursor_glyph.h"
#include "orbisk/widgets/plan/array_rotation_handle.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class ArrayCreationToolPainter;
class ArrayCreationToolPropertyModel;
class ArrayCreationToolUndoFramework;
class CommittableState;
class FixturePainter;
class LumekAppEngine;
class LumekPlanScene;
class LumekUndoManager;
class QAbstractState;
class QGraphicsSceneMouseEvent;
class QPainter;
class QPalette;
class QStateMachine;
namespace Tarnix {
class LengthStrategy;
class PlanToolTip;
}

// A non-widget observer of one property model.
class AbstractPropertyView : public QObject
{
public:
    ~AbstractPropertyView() override;
    void setModel(AbstractPropertyModel *model);
    AbstractPropertyModel *model() const { return m_model; }

protected:
    virtual void onValueChanged(int propertyId, const QVariant &value) = 0;
    virtual void onFlagsChanged(int propertyId, AbstractPropertyModel::Flags flags);
    virtual void onModelChanged(AbstractPropertyModel *oldModel, AbstractPropertyModel *newModel);

private:
    // A guarded pointer, since the view does not own its model: it turns null when the model is
    // destroyed, so model() has to be tested before it is used.
    QPointer<AbstractPropertyModel> m_model;
};

// Borrowed pointers that default to null, with nothing deleted along with the struct. An interface
// keeps its own copy, but the copy points at the same glyph, outline and handle, so what one
// interface changes there is seen by everyone else holding them.
struct ArrayToolParts
{
    ResizeCursorGlyph *glyph = nullptr;
    QPainterPath *outline = nullptr;
    ArrayRotationHandle *handle = nullptr;
    ArrayCreationToolUndoFramework *undo = nullptr;
    // Asked at use: the engine makes the painter after the plan.
    std::function<FixturePainter *()> fixturePainter;
};

class ArrayCreationToolInterface : public AbstractPropertyView
{
    Q_OBJECT
public:
    // The numbers are fixed and Drawing is 0, so a zeroed mode would mean a drag in progress;
    // m_mode is therefore started at Idle explicitly.
    enum Mode
    {
        Drawing = 0,
        Idle = 1,
        Moving = 2,
        Resizing = 3,
        Rotating = 4,
    };
    explicit ArrayCreationToolInterface(const ArrayToolParts &parts);

    void attachModel(ArrayCreationToolPropertyModel *model);
    void startDrawing(const QPointF &point);
    void move(const QPointF &scenePos, Qt::KeyboardModifiers modifiers);
    void press(const QPointF &scenePos, const QPointF &buttonDownPos);
    void release(const QPointF &scenePos);
    void endInitialDrag();
    // The gesture ends unfinished: its release will not come here.
    void abandonGesture();
    void hover(const QPointF &point);
    void syncHandle();

    // From here on are the hooks that a shape fills in. The base constructor must not call the
    // pure ones, directly or through another method, because the shape's part of the object does
    // not exist yet at that point.
    virtual void updateGeometry() = 0;
    virtual int edgesAt(const QPointF &point) const = 0;
    virtual bool contains(const QPointF &point) const = 0;
    // Has an empty body instead of being pure because not every shape needs a fixed point: the
    // rectangular interface overrides it and the circular one inherits the no-op.
    virtual void anchorAt(const QPointF &point) { Q_UNUSED(point); }
    virtual void drawTo(const QPointF &point) = 0;
    virtual void resizeTo(const QPointF &point) = 0;
    virtual void showResizeGlyph(const QPointF &point, int edges) = 0;

    int mode() const { return m_mode; }
    bool wantsCursor() const { return m_cursorWanted; }
    int cursor() const { return m_cursor; }
    QRect region() const { return m_region; }
    // Just stores the value. The handle's setter of the same name also rebuilds its paths, so
    // calling this one alone leaves the handle at its old size.
    void setLevelOfDetail(double levelOfDetail) { m_levelOfDetail = levelOfDetail; }
    double levelOfDetail() const { return m_levelOfDetail; }

    // The rotation step of a mouse direction: whole degrees with Shift,
    // else the nearest multiple of 5, wrapped into 0..359.
    static quint16 rotationAngle(const QPointF &centre, const QPointF &point, bool shift);
    // The unsigned result has no room for a negative angle, so any wrapping has to be done on the
    // double before it is converted.
    static quint16 snappedAngle(double degrees, bool shift);

signals:
    void regionChanged(QRect rect);

protected:
    void onValueChanged(int propertyId, const QVariant &value) override;
    ArrayCreationToolPropertyModel *arrayModel() const;
    QPointF globalPosition() const;
    // The model's change, as one undoable step once the array is initialised.
    void change(const FixtureArrayTool::Values &values);
    void setGlyph(const QPointF &point, double angle, bool shown);
    void hideGlyph();
    void setRegion(const QRect &region);
    FixturePainter *fixturePainter() const;

    int m_mode = Idle;
    QRect m_region;
    double m_levelOfDetail = 1.0;
    QPointF m_grabOffset;
    int m_edges = 0;
    // Kept apart from m_cursor, whose starting 0 is an ordinary number and does not by itself say
    // that no cursor is wanted.
    bool m_cursorWanted = false;
    int m_cursor = 0;
    ArrayToolParts m_parts;
};

class RectangularArrayCreationToolInterface : public ArrayCreationToolInterface
{
    Q_OBJECT
public:
    using ArrayCreationToolInterface::ArrayCreationToolInterface;

    void updateGeometry() override;
    int edgesAt(const QPointF &point) const override;
    bool contains(const QPointF &point) const override;
    void anchorAt(const QPointF &point) override;
    void drawTo(const QPointF &point) override;
    void resizeTo(const QPointF &point) override;
    void showResizeGlyph(const QPointF &point, int edges) override;

    QRectF geometryRect() const { return m_geometry; }
    QPolygonF outlinePolygon() const { return m_outline; }

signals:
    void rectChanged(QRectF geometryRect);

private:
    QRectF m_geometry;
    QPolygonF m_outline;
    QPointF m_anchor;
    int m_columns = 0;
    int m_rows = 0;
    int m_dragEdges = 15;
};

// Adds no fields, unlike the rectangular interface with its stored rectangle, polygon and anchor,
// so its state between calls is what the base class and the model hold.
class CircularArrayCreationToolInterface : public ArrayCreationToolInterface
{
    Q_OBJECT
public:
    using ArrayCreationToolInterface::ArrayCreationToolInterface;

    void updateGeometry() override;
    int edgesAt(const QPointF &point) const override;
    bool contains(const QPointF &point) const override;
    void drawTo(const QPointF &point) override;
    void resizeTo(const QPointF &point) override;
    void showResizeGlyph(const QPointF &point, int edges) override;

private:
    double ringHalfWidth() const;
};

// What the tool borrows from its surroundings. The tool stores a copy of the struct, but the
// objects behind the pointers stay with their owners. The functions may be empty, and calling an
// empty std::function throws, so test one before the call as the painter does with its colour
// function.
struct ArrayToolServices
{
    LumekAppEngine *engine = nullptr;
    ArrayCreationToolPropertyModel *model = nullptr;
    LumekUndoManager *undo = nullptr;
    QStateMachine *stateMachine = nullptr;
    std::function<QAbstractState *(const char *name)> state;
    std::function<FixturePainter *()> fixturePainter;
    // The project's length unit for the position tip.
    Tarnix::LengthStrategy *lengthStrategy = nullptr;
    // The colour of a space (ARGB), 0 without one.
    std::function<quint32(qint32 spaceId)> spaceColour;
};

class ArrayCreationTool : public QObject
{
    Q_OBJECT
public:
    ArrayCreationTool(const ArrayToolServices &services, LumekPlanScene *scene);
    // Defined out of line because the undo framework and the painter are only forward declared
    // here, and a unique_ptr can delete its object only where the full type is known.
    ~ArrayCreationTool() override;

    void startAt(qint32 spaceId);
    void mouseMove(QGraphicsSceneMouseEvent *event);
    void mousePress(QGraphicsSceneMouseEvent *event);
    void mouseRelease(QGraphicsSceneMouseEvent *event);
    void endInitialDrag();
    void setLevelOfDetail(double levelOfDetail);
    void drawForeground(QPainter *painter, const QPalette &palette);
    void setShape(int shape);

    ArrayCreationToolInterface *currentInterface() const { return m_current; }
    RectangularArrayCreationToolInterface *rectangularInterface() const { return m_rectangular.get(); }
    CircularArrayCreationToolInterface *circularInterface() const { return m_circular.get(); }
    ArrayCreationToolUndoFramework *undoFramework() const { return m_undo.get(); }
    ArrayCreationToolPainter *painter() const { return m_painter.get(); }
    // The tips beside the drawn array, made now when they were not yet.
    Tarnix::PlanToolTip *positionToolTip();
    Tarnix::PlanToolTip *countToolTip();
    const ArrayRotationHandle &rotationHandle() const { return m_handle; }
    const ResizeCursorGlyph &resizeGlyph() const { return m_glyph; }
    const QPainterPath &outline() const { return m_outline; }

    // Tip anchors (position tip, count tip) for an array angle.
    static std::pair<int, int> toolTipAnchors(int angle);

private:
    void applyCursor();
    void onRegionChanged(QRect rect);
    void updateToolTips(int propertyId, const QVariant &value);
    void updatePositionToolTip(const QPointF &localPosition);
    void updateCountToolTip(int columns, int rows);
    void placeToolTips(const QRectF &geometryRect);
    void setToolTipsVisible(bool visible);
    void ensureToolTips();
    Tarnix::PlanToolTip *toolTip(int which) const;
    void setToolTipText(int which, const QString &text);
    void placeToolTip(int which, Qt::Corner corner, const QPointF &position);

    QRectF m_toolTipArea;
    // Declared ahead of the interfaces and so destroyed after them, since members go in reverse
    // order; an interface's pointer to it stays valid until the interface is gone.
    std::unique_ptr<ArrayCreationToolUndoFramework> m_undo;
    // Has no default value, like m_scene below, so the constructor has to set both.
    ArrayCreationToolPropertyModel *m_model;
    std::unique_ptr<RectangularArrayCreationToolInterface> m_rectangular;
    std::unique_ptr<CircularArrayCreationToolInterface> m_circular;
    LumekPlanScene *m_scene;
    ArrayToolServices m_services;
    ResizeCursorGlyph m_glyph;
    QPainterPath m_outline;
    ArrayRotationHandle m_handle;
    // Null until the tip is made; text, corner and position given before that wait in m_tipStates.
    Tarnix::PlanToolTip *m_positionTip = nullptr;
    Tarnix::PlanToolTip *m_countTip = nullptr;
    // What the position (0) and count (1) tips are given before they exist.
    struct ToolTipState
    {
        // Optional, so that a text never given can be told from an empty one. The position has no
        // such mark and reads as (0, 0) until it is set.
        std::optional<QString> text;
        std::optional<Qt::Corner> corner;
        QPointF position;
    };
    ToolTipState m_tipStates[2];
    // Points at an interface owned by one of the two unique_ptrs above, so it must never be
    // deleted through this pointer.
    ArrayCreationToolInterface *m_current = nullptr;
    // Identifies a single connection, so it can be cut without touching any others between the
    // same objects.
    QMetaObject::Connection m_regionConnection;
    // Declared last and so destroyed first, while the glyph, outline and handle it may point at
    // still exist.
    std::unique_ptr<ArrayCreationToolPainter> m_painter;
};
