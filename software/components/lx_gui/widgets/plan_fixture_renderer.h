#pragma once

// How a fixture is drawn on the plan: the brush that paints one cell from
// its live feedback, and the renderers that lay out one cell (simple) or the
// model's cells (composite) and hit-test them.

#include "lx_gui/plan/plan_feedback.h"

#include "tarnix_core/util/bitvector.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVector>

#include <vector>

class FixtureInstance;
class QGraphicsItem;
class QPainter;

// Where the plan items find the live feedback of a fixture element.
class PlanFixtureFeedbackSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Null when nothing is kept for the element.
    virtual Gui::FeedbackElement *elementFeedback(quint32 elementId) = 0;
};

// What the model says of its plan symbol.
struct PlanFixtureGeometry
{
    // 1 to 4 and 9 are drawn.
    qint32 kind = 0;
    bool round = false;
    QSize cellSize{10, 10};
    // In cell units with 16 fraction bits: 65536 is one cell.
    QVector<QPair<qint32, qint32>> cells;
};

struct PlanFixtureCellState
{
    int level = 0;
    QColor fill{Qt::black};
    quint32 flags = 0;
};

// Level and colour from the feedback element; level 0 is black.
void cellStateFromFeedback(PlanFixtureCellState &state, const Gui::FeedbackElement &feedback);

struct PlanFixtureDrawOption
{
    enum Bits : quint32
    {
        Selectable = 0x01,
        Selected = 0x02,
        ElementSelected = 0x04,
        Cell = 0x08,
        FirstCell = 0x10,
        Plan = 0x20,
        HighlightTwo = 0x40,
        FeedbackShown = 0x80,
        HighlightOne = 0x100,
        HighlightThree = 0x200,
    };
    quint32 bits = 0;
    QRectF rect;
    QPalette palette;
    qreal rotation = 0;
    qreal levelOfDetail = 1;
};

// What a composite renderer asks its item while drawing.
class PlanFixtureSelectionQuery
{
public:
    virtual ~PlanFixtureSelectionQuery() = default;
    virtual bool showsElementSelection() const = 0;
    virtual bool isElementSelected(quint32 elementId) const = 0;
};

// The plan's brush of one fixture cell.
class LumekPlanFixture
{
public:
    void setModel(const PlanFixtureGeometry &geometry) { m_shape = geometry.round ? 1 : 0; }
    void takeInstance(const FixtureInstance &instance);
    void setShape(int shape) { m_shape = shape; }
    int shape() const { return m_shape; }
    void addCellToPath(const QRectF &cell, QPainterPath &path) const;
    // A valid colour is mixed at a quarter over white; an invalid one is white.
    void setSpaceColour(const QColor &colour);
    QColor spaceColour() const { return m_spaceColour; }
    void drawCell(QPainter &painter, const PlanFixtureDrawOption &option, const PlanFixtureCellState &state) const;
    void drawOutline(QPainter &painter, const PlanFixtureDrawOption &option) const;

private:
    int m_shape = 0;
    QColor m_spaceColour{Qt::white};
};

class PlanFixtureRenderer
{
public:
    PlanFixtureRenderer(QObject *feedbackSource, QGraphicsItem *item);
    virtual ~PlanFixtureRenderer();

    virtual void setModel(const PlanFixtureGeometry &geometry, bool preview, QSize size,
                          const QVector<quint32> &elementIds) = 0;
    virtual void setSize(QSize size) = 0;
    virtual bool isComposite() const = 0;
    virtual qint32 elementAt(const QPointF &point, const QTransform &transform) const = 0;
    virtual bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const = 0;
    virtual bool updateFeedback(bool force) = 0;
    virtual void draw(QPainter &painter, const PlanFixtureDrawOption &option) = 0;

    // Builds the option from the renderer's state and calls draw.
    void drawItem(QPainter &painter, const QPalette &palette, bool selected, bool selectable);
    // A change runs a forced feedback update and repaints the item.
    void setFeedbackShown(bool shown);
    bool isFeedbackShown() const { return m_feedbackShown; }
    void applyInstance(const FixtureInstance &instance, quint32 spaceColour);
    int highlightMode() const { return m_highlightMode; }
    void setHighlightMode(int mode) { m_highlightMode = mode; }
    qint32 geometryKind() const { return m_kind; }
    bool isPreview() const { return m_preview; }
    const QRectF &rect() const { return m_rect; }
    const QPainterPath &path() const { return m_path; }
    LumekPlanFixture &brush() { return m_brush; }

protected:
    PlanFixtureFeedbackSource *source() const { return m_source; }
    // The feedback of one element into a cell when its serial moved or force is set.
    bool refreshCell(quint32 elementId, quint32 &serial, PlanFixtureCellState &state, bool force);

    PlanFixtureFeedbackSource *m_source;
    QGraphicsItem *m_item;
    qint32 m_kind = 0;
    bool m_preview = false;
    QRectF m_rect;
    QPainterPath m_path;
    bool m_feedbackShown = false;
    int m_highlightMode = 0;
    LumekPlanFixture m_brush;
};

class SimplePlanFixture : public PlanFixtureRenderer
{
public:
    using PlanFixtureRenderer::PlanFixtureRenderer;
    void setModel(const PlanFixtureGeometry &geometry, bool preview, QSize size,
                  const QVector<quint32> &elementIds) override;
    void setSize(QSize size) override;
    bool isComposite() const override { return false; }
    qint32 elementAt(const QPointF &, const QTransform &) const override { return m_elementId; }
    bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const override;
    bool updateFeedback(bool force) override;
    void draw(QPainter &painter, const PlanFixtureDrawOption &option) override;

private:
    qint32 m_elementId = -1;
    quint32 m_serial = 0;
    PlanFixtureCellState m_state;
};

class CompositePlanFixture : public PlanFixtureRenderer
{
public:
    using PlanFixtureRenderer::PlanFixtureRenderer;
    void setModel(const PlanFixtureGeometry &geometry, bool preview, QSize size,
                  const QVector<quint32> &elementIds) override;
    void setSize(QSize size) override;
    bool isComposite() const override { return true; }
    qint32 elementAt(const QPointF &point, const QTransform &transform) const override;
    bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const override;
    bool updateFeedback(bool force) override;
    void draw(QPainter &painter, const PlanFixtureDrawOption &option) override;

    QRectF cellRect(int cell) const;
    int cellCount() const { return int(m_cells.size()); }

private:
    QSize m_cellSize;
    QVector<QPair<qint32, qint32>> m_cells;
    QVector<quint32> m_elementIds;
    std::vector<quint32> m_serials;
    std::vector<PlanFixtureCellState> m_states;
};
