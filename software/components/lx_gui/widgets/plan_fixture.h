#pragma once

// A fixture instance on the plan as a graphics item that hands its geometry
// and drawing to a renderer chosen by the fixture model's cells: one shape,
// or one shape per fixture element.

#include "lx_gui/widgets/lumek_plan_fixture.h"
#include "lx_gui/widgets/plan_fixture_renderer.h"

#include "tarnix_core/archive/object_base.h"

#include <QGraphicsItem>

#include <memory>
#include <vector>

class PlanFixture : public QGraphicsItem
{
public:
    PlanFixture(Gui::PlanFeedback *feedback, QGraphicsItem *parent, uint32_t dbId = 0);
    ~PlanFixture() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    virtual void updatePlacement() {}
    virtual bool showsElementSelection() const { return false; }
    virtual bool isElementSelected(uint32_t elementId) const
    {
        Q_UNUSED(elementId);
        return false;
    }
    virtual void showContextMenu(const QPointF &scenePos, const QPoint &screenPos)
    {
        Q_UNUSED(scenePos);
        Q_UNUSED(screenPos);
    }
    virtual void onInstanceSet() {}
    virtual void applyInstanceData(const FixtureInstance &instance) { Q_UNUSED(instance); }

    void setInstance(const FixtureInstance &instance);
    void refresh(const FixtureInstance &instance);
    void refreshFeedback();
    void setMode(uint32_t mode);
    void setSpaceColour(uint32_t argb);
    void setSize(const QSizeF &size);
    void setShape(uint8_t shape);
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

    Archive::ObjectId fixtureId() const { return m_fixtureId; }
    Archive::ObjectId instanceId() const { return m_instanceId; }
    PlanFixtureRenderer *renderer() const { return m_renderer.get(); }
    uint32_t dbId() const { return m_dbId; }
    // For the renderer, whose bounds change with its highlight.
    void announceGeometryChange() { prepareGeometryChange(); }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    void rebuildRenderer(const FixtureInstance &instance);

    Gui::PlanFeedback *m_feedback;
    uint32_t m_dbId;
    Archive::ObjectId m_fixtureId = 0xFFFFFFFF;
    Archive::ObjectId m_instanceId = 0xFFFFFFFF;
    std::unique_ptr<PlanFixtureRenderer> m_renderer;
    QSizeF m_size;
    bool m_dimmed = false;
};

// One shape showing the fixture's first element.
template <class Brush> class SimplePlanFixture : public PlanFixtureRenderer
{
public:
    SimplePlanFixture(Gui::PlanFeedback *feedback, PlanFixture *item)
        : PlanFixtureRenderer(feedback, std::make_unique<Brush>(), item)
    {
    }
    void setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &cells,
                        const std::vector<uint32_t> &elementIds) override;
    void setSize(const QSizeF &size) override;
    bool isComposite() const override { return false; }
    uint32_t elementAt(const QPointF &point, const QTransform &transform) const override;
    bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const override;
    bool refreshFeedback(bool force) override;
    void paintShape(QPainter *painter, PlanFixturePaintOptions &options) override;
    const PlanFixtureColour &colour() const { return m_colour; }

protected:
    void buildPath(QPainterPath &path) const override;

private:
    Brush &typedBrush() { return static_cast<Brush &>(*m_brush); }

    uint32_t m_elementId = 0xFFFFFFFF;
    uint32_t m_serial = 0;
    PlanFixtureColour m_colour;
};

// One shape per fixture element, laid out by the model's cells.
template <class Brush> class CompositePlanFixture : public PlanFixtureRenderer
{
public:
    CompositePlanFixture(Gui::PlanFeedback *feedback, PlanFixture *item)
        : PlanFixtureRenderer(feedback, std::make_unique<Brush>(), item)
    {
    }
    void setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &cells,
                        const std::vector<uint32_t> &elementIds) override;
    void setSize(const QSizeF &size) override;
    bool isComposite() const override { return true; }
    uint32_t elementAt(const QPointF &point, const QTransform &transform) const override;
    bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const override;
    bool refreshFeedback(bool force) override;
    void paintShape(QPainter *painter, PlanFixturePaintOptions &options) override;
    const std::vector<QRectF> &cellRects() const { return m_cellRects; }
    const PlanFixtureColour &colour(size_t cell) const { return m_colours[cell]; }

private:
    Brush &typedBrush() { return static_cast<Brush &>(*m_brush); }

    QSizeF m_cellSize;
    std::vector<std::pair<int32_t, int32_t>> m_cells;
    std::vector<QRectF> m_cellRects;
    std::vector<uint32_t> m_elementIds;
    std::vector<uint32_t> m_serials;
    std::vector<PlanFixtureColour> m_colours;
};

extern template class SimplePlanFixture<LumekPlanFixture>;
extern template class CompositePlanFixture<LumekPlanFixture>;
