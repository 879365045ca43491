#pragma once

// The plan's graphics item of one fixture instance, or of a bare fixture
// model as a preview: it hands geometry and drawing to the renderer that the
// model's plan geometry calls for.

#include "lx_gui/widgets/plan_fixture_renderer.h"

#include "tarnix_core/archive/object_base.h"

#include <QGraphicsItem>

#include <memory>

class FixtureModel;

// The plan symbol of a model as the renderers read it.
PlanFixtureGeometry planGeometryOf(const FixtureModel &model);

class PlanFixture : public QGraphicsItem, public PlanFixtureSelectionQuery
{
public:
    enum StateBit : quint32
    {
        PreviewBit = 1,
        DimmedBit = 2,
    };
    static constexpr qreal DimmedOpacity = 0.25;

    PlanFixture(QObject *context, QGraphicsItem *parent = nullptr);
    ~PlanFixture() override;

    virtual void refreshFromObject() {}
    bool showsElementSelection() const override { return false; }
    bool isElementSelected(quint32) const override { return false; }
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
    void setSize(QSize size);
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_state & DimmedBit; }
    void setHighlightMode(int mode);
    void setShape(int shape);
    void setSpaceColour(quint32 rgba);
    void updateFeedback();
    void setFeedbackShown(bool shown);

    Archive::ObjectId fixtureId() const { return m_fixtureId; }
    Archive::ObjectId instanceId() const { return m_instanceId; }
    qint32 spaceKey() const { return m_spaceKey; }
    quint32 stateBits() const { return m_state; }
    PlanFixtureRenderer *renderer() const { return m_renderer.get(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    void createRenderer(const PlanFixtureGeometry &geometry, QSize size, const QVector<quint32> &elementIds);
    void applyInstance(const FixtureInstance &instance);

    QObject *m_context;
    quint32 m_state = 0;
    Archive::ObjectId m_fixtureId = Archive::INVALID_OBJECT;
    Archive::ObjectId m_instanceId = Archive::INVALID_OBJECT;
    qint32 m_spaceKey = -1;
    std::unique_ptr<PlanFixtureRenderer> m_renderer;
};
