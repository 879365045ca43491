#pragma once

// The plan's graphics item of one fixture instance, or of a bare fixture
// model as a preview: it hands geometry and drawing to the renderer that the
// model's plan geometry calls for, one shape or one shape per element.

#include "lx_gui/widgets/lumek_plan_fixture.h"
#include "lx_gui/widgets/plan_fixture_renderer.h"

#include "tarnix_core/archive/object_base.h"

#include <QGraphicsItem>

#include <memory>
#include <vector>

class FixtureModel;

// The plan symbol of a model as the renderers read it.
PlanFixtureGeometry planGeometryOf(const FixtureModel &model);

class PlanFixture : public QGraphicsItem
{
public:
    enum StateBit : quint32
    {
        PreviewBit = 1,
        DimmedBit = 2,
    };
    static constexpr qreal DimmedOpacity = 0.25;

    // The context is the plan's feedback, handed to every renderer.
    PlanFixture(QObject *context, QGraphicsItem *parent = nullptr, uint32_t dbId = 0);
    ~PlanFixture() override;

    virtual void refreshFromObject() {}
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
    virtual void updateFeedbackState() {}
    virtual void setFixtureData(const FixtureInstance &instance) { Q_UNUSED(instance); }

    void setFixtureInstance(const FixtureInstance &instance);
    // The renderer for a geometry without a project object.
    void setFixtureModel(const PlanFixtureGeometry &geometry, bool preview);
    void updateInstance(const FixtureInstance &instance);
    void setSize(const QSizeF &size);
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_state & DimmedBit; }
    void setHighlightMode(int mode);
    void setShape(int shape);
    void setSpaceColour(quint32 rgba);
    void updateFeedback();
    // Live colours; the renderer grows its bounds while they show.
    void setFeedbackShown(bool shown);

    Archive::ObjectId fixtureId() const { return m_fixtureId; }
    Archive::ObjectId instanceId() const { return m_instanceId; }
    qint32 spaceKey() const { return m_spaceKey; }
    quint32 stateBits() const { return m_state; }
    uint32_t dbId() const { return m_dbId; }
    PlanFixtureRenderer *renderer() const { return m_renderer.get(); }
    // For the renderer, whose bounds change with its highlight.
    void announceGeometryChange() { prepareGeometryChange(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    // Without a geometry: the instance's own shape, for a fixture without model.
    void createRenderer(const PlanFixtureGeometry *geometry, const QSizeF &size,
                        const std::vector<uint32_t> &elementIds);
    void applyInstance(const FixtureInstance &instance);

    Gui::PlanFeedback *m_feedback;
    uint32_t m_dbId;
    quint32 m_state = 0;
    Archive::ObjectId m_fixtureId = Archive::INVALID_OBJECT;
    Archive::ObjectId m_instanceId = Archive::INVALID_OBJECT;
    qint32 m_spaceKey = -1;
    QSizeF m_size;
    std::unique_ptr<PlanFixtureRenderer> m_renderer;
};

// One shape showing the fixture's first element.
class SimplePlanFixture : public PlanFixtureRenderer
{
public:
    SimplePlanFixture(Gui::PlanFeedback *feedback, PlanFixture *item);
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
    LumekPlanFixture &typedBrush() { return static_cast<LumekPlanFixture &>(*m_brush); }

    uint32_t m_elementId = 0xFFFFFFFF;
    uint32_t m_serial = 0;
    PlanFixtureColour m_colour;
};

// One shape per fixture element, laid out by the model's cells.
class CompositePlanFixture : public PlanFixtureRenderer
{
public:
    CompositePlanFixture(Gui::PlanFeedback *feedback, PlanFixture *item);
    void setFixtureData(const std::vector<std::pair<int32_t, int32_t>> &cells,
                        const std::vector<uint32_t> &elementIds) override;
    void setSize(const QSizeF &size) override;
    bool isComposite() const override { return true; }
    uint32_t elementAt(const QPointF &point, const QTransform &transform) const override;
    bitvector elementsIn(const QRectF &rect, const QTransform &transform, int mode) const override;
    bool refreshFeedback(bool force) override;
    void paintShape(QPainter *painter, PlanFixturePaintOptions &options) override;
    // Where each cell is drawn.
    const std::vector<QRectF> &cellRects() const { return m_cellRects; }
    int cellCount() const { return int(m_cells.size()); }
    const PlanFixtureColour &colour(size_t cell) const { return m_colours[cell]; }

private:
    LumekPlanFixture &typedBrush() { return static_cast<LumekPlanFixture &>(*m_brush); }
    // Relative to the layout's origin, before centring.
    QRectF cellOffset(size_t cell) const;

    QSizeF m_cellSize;
    std::vector<std::pair<int32_t, int32_t>> m_cells;
    std::vector<QRectF> m_cellRects;
    std::vector<uint32_t> m_elementIds;
    std::vector<uint32_t> m_serials;
    std::vector<PlanFixtureColour> m_colours;
};
