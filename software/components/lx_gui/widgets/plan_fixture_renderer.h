#pragma once

// How a fixture item on the plan draws itself: the renderer keeps the
// geometry, the highlight and the mode and builds the options of each paint;
// the brush holds the pen and the colours that fill the shapes.

#include "tarnix_core/util/bitvector.h"

#include <QColor>
#include <QPainterPath>
#include <QPair>
#include <QPalette>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class FixtureInstance;
class PlanFixture;
class QPainter;
class QTransform;

namespace Gui {
class PlanFeedback;
}

// Each channel as floats, not divided by the resulting alpha.
QColor sourceOver(const QColor &destination, const QColor &source);
// The colour at alpha 0.25 over opaque white; white for an invalid colour.
QColor paleTint(const QColor &colour);

// What the model says of its plan symbol.
struct PlanFixtureGeometry
{
    // 1 to 4 and 9 are drawn.
    int32_t kind = 0;
    bool round = false;
    QSize cellSize{10, 10};
    // In cell units with 16 fraction bits: 65536 is one cell.
    QVector<QPair<int32_t, int32_t>> cells;
};

struct PlanFixturePaintOptions
{
    enum Flag : uint32_t
    {
        Selectable = 0x01,
        Selected = 0x02,
        ElementSelected = 0x04,
        CompositeElement = 0x08,
        FirstElement = 0x10,
        Always = 0x20,
        Mode2 = 0x40,
        Highlighted = 0x80,
        Mode1 = 0x100,
        Mode3 = 0x200,
    };
    QRectF rect;
    QPointF position;
    QSizeF size;
    QPalette palette;
    uint32_t flags = 0;
    double rotation = 0;
    double levelOfDetail = 1;
};

// The live colour of one drawn element.
struct PlanFixtureColour
{
    uint8_t intensity = 0;
    uint8_t hasColourTemperature = 0;
    uint8_t temperaturePosition = 0;
    bool hasColour = false;
    QColor colour;
    QColor fill{Qt::black};
};

class PlanFixtureBrush
{
public:
    PlanFixtureBrush();
    virtual ~PlanFixtureBrush() = default;
    virtual void setFixtureData(const FixtureInstance &instance);
    virtual void setShape(uint32_t shape);
    virtual void paintFrame(QPainter *painter, const PlanFixturePaintOptions &options);
    // An invalid colour: the fixture's space has none.
    virtual void setColour(const QColor &colour);
    const QPen &pen() const { return m_pen; }

private:
    QPen m_pen;
};

class PlanFixtureRenderer
{
public:
    PlanFixtureRenderer(Gui::PlanFeedback *feedback, std::unique_ptr<PlanFixtureBrush> brush, PlanFixture *item);
    virtual ~PlanFixtureRenderer();

    // The cells of the fixture's model (16.16 in units of the cell size) and
    // the element shown in each.
    virtual void setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &cells,
                                const std::vector<uint32_t> &elementIds) = 0;
    virtual void setSize(const QSizeF &size) = 0;
    virtual bool isComposite() const = 0;
    // 0xFFFFFFFF: none.
    virtual uint32_t elementAt(const QPointF &point, const QTransform &transform) const = 0;
    // Mode 0: cells wholly inside; 1: cells touching the rectangle.
    virtual bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const = 0;
    // True when a drawn colour changed.
    virtual bool refreshFeedback(bool force) = 0;
    virtual void paintShape(QPainter *painter, PlanFixturePaintOptions &options) = 0;

    // The brush takes the model's round flag, then the cells and the size.
    void setModel(const PlanFixtureGeometry &geometry, bool preview, const QSizeF &size,
                  const std::vector<uint32_t> &elementIds);
    int32_t geometryKind() const { return m_kind; }
    bool isPreview() const { return m_preview; }

    QRectF boundingRect() const;
    const QPainterPath &path() const
    {
        if (m_pathStale) {
            m_pathStale = false;
            m_path = QPainterPath();
            buildPath(m_path);
        }
        return m_path;
    }
    void paint(QPainter *painter, const QPalette &palette, bool selected, bool selectable);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    void setMode(uint32_t mode) { m_mode = mode; }
    uint32_t mode() const { return m_mode; }
    // Hands the instance to the brush with its space's colour, then sizes
    // the shape.
    void setFixture(const FixtureInstance &instance, uint32_t dbId);
    bool isElementSelected(uint32_t elementId) const;
    bool itemFlag() const;
    PlanFixtureBrush &brush() { return *m_brush; }
    const PlanFixtureBrush &brush() const { return *m_brush; }

    static void setAccentColour(const QColor &colour);
    static QColor accentColour();
    static QPen accentPen();
    static QBrush accentBrush();

protected:
    // For renderers that make their path only when it is asked for: only
    // hit tests need it, and a rebuild makes thousands of items.
    virtual void buildPath(QPainterPath &path) const { Q_UNUSED(path); }

    Gui::PlanFeedback *m_feedback;
    QRectF m_bounds;
    mutable QPainterPath m_path;
    mutable bool m_pathStale = false;
    std::unique_ptr<PlanFixtureBrush> m_brush;
    PlanFixture *m_item;
    bool m_highlighted = false;
    uint32_t m_mode = 0;
    int32_t m_kind = 0;
    bool m_preview = false;
};
