#pragma once

// The application's fixture brush: live feedback colour while highlighted,
// the selection colour while selected, else a pale tint of the space's
// colour, with outlines and rings at a constant on-screen width.

#include "lx_gui/widgets/plan_fixture_renderer.h"

namespace Gui {
class FeedbackElement;
}

class LumekPlanFixture : public PlanFixtureBrush
{
public:
    void setFixtureData(const FixtureInstance &instance) override;
    void setShape(uint32_t shape) override { m_shape = shape; }
    void paintFrame(QPainter *painter, const PlanFixturePaintOptions &options) override;
    void setColour(const QColor &colour) override;

    uint32_t shape() const { return m_shape; }
    QColor tint() const { return m_tint; }
    // An ellipse when the shape is not 0, else the rectangle.
    void addShape(const QRectF &rect, QPainterPath &path) const;
    void paintElement(QPainter *painter, const PlanFixturePaintOptions &options, const PlanFixtureColour &colour);
    static void feedbackFill(PlanFixtureColour &colour, const Gui::FeedbackElement &element);
    // The fill of a record whose intensity, temperature and colour are set.
    static QColor fillOf(const PlanFixtureColour &colour);
    static bool isLargeEnough(const QSizeF &size, double levelOfDetail);

private:
    void paintRing(QPainter *painter, const QRectF &rect, const QColor &colour, double levelOfDetail, bool round);

    uint32_t m_shape = 0;
    QColor m_tint{Qt::white};
};
