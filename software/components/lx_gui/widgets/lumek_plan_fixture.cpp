/*
 * Paints plan fixtures as filled rectangles or ellipses with an outline, plus a ring where
 * selection and feedback have to show together. feedbackFill turns a feedback element into a ready
 * fill colour, which paintElement uses for highlighted elements in place of the selection colour,
 * the tint or white. paintFrame draws the box around a whole fixture and leaves it out where the
 * outlines of the cells are enough. Both paint methods put the antialiasing hint back on every
 * return, but may leave the painter's pen and brush changed.
 */
#include "lx_gui/widgets/lumek_plan_fixture.h"

#include "lx_gui/plan/plan_feedback.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/raster_fills.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Options = PlanFixturePaintOptions;

// Whole screen pixels: a scene width divided by the zoom, or a density a
// little over 96 dpi, lands just over a pixel and sends every outline
// through the slow wide-line stroker.
QPen linePen(const QColor &colour, double pixels)
{
    // Rounding gives 1 for a scaled width of 1.04, and the lower bound gives 1 for 0.4, so a line
    // never gets width 0.
    QPen pen(QBrush(colour), std::max(1.0, std::round(Tarnix::dpiScaled(pixels))), Qt::SolidLine, Qt::SquareCap,
             Qt::MiterJoin);
    // A cosmetic pen keeps its width in device pixels at any zoom.
    pen.setCosmetic(true);
    return pen;
}

// True for 0, 90 and -180, false for 45. At these angles straight edges stay parallel to the pixel
// grid and need no antialiasing.
bool squareTo90(double rotation) { return std::fmod(rotation, 90) == 0; }

void drawShape(QPainter *painter, const QRectF &rect, bool round)
{
    if (round)
        painter->drawEllipse(rect);
    else
        painter->drawRect(rect);
}

} // namespace

void LumekPlanFixture::setFixtureData(const FixtureInstance &instance) { m_shape = instance.shape; }

void LumekPlanFixture::setColour(const QColor &colour) { m_tint = paleTint(colour); }

void LumekPlanFixture::addShape(const QRectF &rect, QPainterPath &path) const
{
    if (m_shape != 0)
        path.addEllipse(rect);
    else
        path.addRect(rect);
}

bool LumekPlanFixture::isLargeEnough(const QSizeF &size, double levelOfDetail)
{
    // Tests the shorter side in screen pixels: 4 by 10 at a level of detail of 0.5 gives 2 and
    // fails, at 0.75 it gives 3 and passes.
    return std::min(size.width(), size.height()) * levelOfDetail >= 3;
}

QColor LumekPlanFixture::fillOf(const PlanFixtureColour &colour)
{
    // Intensity 0 is black whatever the colour. Otherwise a colour wins over a colour temperature,
    // and white stands for neither.
    if (colour.intensity == 0)
        return QColor(Qt::black);
    QColor fill(Qt::white);
    if (colour.hasColour) {
        fill = colour.colour;
    } else if (colour.hasColourTemperature) {
        // Maps position 0 to 100 onto x from 0 to 2: 0 gives orange (1, 0.5, 0), 50 gives white
        // and 100 gives blue (0, 0.5, 1). Outside that range red or blue would fall below 0.
        const double x = colour.temperaturePosition / 50.0;
        fill = QColor::fromRgbF(std::min(1.0, 2 - x), 1 - std::abs(1 - x) / 2, std::min(1.0, x), 1);
    }
    // Scales in whole numbers, rounding down: 255 at 50 percent gives 127. From 100 up the colour
    // stays as it is.
    if (colour.intensity <= 99)
        fill = QColor(fill.red() * colour.intensity / 100, fill.green() * colour.intensity / 100,
                      fill.blue() * colour.intensity / 100, 255);
    return fill;
}

void LumekPlanFixture::feedbackFill(PlanFixtureColour &colour, const Gui::FeedbackElement &element)
{
    colour.intensity = element.intensity();
    const auto temperature = element.colourTemperature();
    colour.hasColourTemperature = temperature.first;
    colour.temperaturePosition = temperature.second;
    const std::optional<QColor> shown = element.colour();
    colour.hasColour = shown.has_value();
    colour.colour = shown.value_or(QColor());
    // Computed last, since fillOf reads the fields set above. Painting then only reads the stored
    // fill.
    colour.fill = fillOf(colour);
}

void LumekPlanFixture::paintRing(QPainter *painter, const QRectF &rect, const QColor &colour, double levelOfDetail,
                                 bool round)
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(linePen(colour, 3));
    // One screen pixel in item units, 0.5 at a level of detail of 2. The level of detail must not
    // be 0.
    const double inset = 1 / levelOfDetail;
    drawShape(painter, rect.adjusted(inset, inset, -inset, -inset), round);
}

void LumekPlanFixture::paintElement(QPainter *painter, const PlanFixturePaintOptions &options,
                                    const PlanFixtureColour &colour)
{
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, m_shape == 1 || !squareTo90(options.rotation));
    const QRectF rect(options.position, options.size);
    const bool composite = options.flags & Options::CompositeElement;
    // A cell of a composite whose shorter side is under 3 screen pixels gets no outline and is
    // painted as a plain rectangle even if its shape is round. A fixture that is not composite is
    // always outlined.
    const bool outlined = !composite || isLargeEnough(options.size, options.levelOfDetail);
    const bool round = outlined && m_shape != 0;

    QColor fill(Qt::white);
    // The order decides: feedback hides the selection colour, and the selection colour hides the
    // tint.
    if (options.flags & Options::Highlighted)
        fill = colour.fill;
    else if (options.flags & Options::Selected)
        fill = options.palette.color(QPalette::Highlight);
    else if (options.flags & Options::Always)
        fill = m_tint;
    // When feedback takes the fill, a ring shows the selection instead. A composite's cell reacts
    // only to its own selection, because paintFrame draws the ring for the whole fixture.
    const uint32_t selection = composite ? Options::ElementSelected : Options::Selected;
    const bool ringed = (options.flags & selection) && (options.flags & Options::Highlighted);
    const bool accent = !composite && (options.flags & Options::Mode3);
    const QColor line = accent ? PlanFixtureRenderer::accentColour() : QColor(Qt::black);
    // The common case, an outlined rectangle, as two fills of the same pixels.
    if (outlined && !round && !ringed && std::round(Tarnix::dpiScaled(1)) <= 1 &&
        Tarnix::fillOutlinedRect(painter, rect, fill, line)) {
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    drawShape(painter, rect, round);

    // The ring comes before the outline, so the thin line stays visible on top of the wider one.
    if (outlined) {
        if (ringed)
            paintRing(painter, rect, options.palette.color(QPalette::Highlight), options.levelOfDetail, round);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(linePen(line, 1));
        drawShape(painter, rect, round);
    }
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void LumekPlanFixture::paintFrame(QPainter *painter, const PlanFixturePaintOptions &options)
{
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    // Only ever switches antialiasing on; at square angles the painter's own setting stays.
    if (!squareTo90(options.rotation))
        painter->setRenderHint(QPainter::Antialiasing, true);
    bool ring = false;
    if ((options.flags & Options::Selected) && (options.flags & Options::Highlighted)) {
        paintRing(painter, options.rect, options.palette.color(QPalette::Highlight), options.levelOfDetail, false);
        ring = true;
    }
    QColor colour(Qt::black);
    // An accent frame is always drawn. A black one appears only with a ring or when the size is
    // under 3 screen pixels, where paintElement leaves out the outlines of the cells: a size of 4
    // by 4 gets no frame at a level of detail of 1, but does at 0.5.
    if (options.flags & Options::Mode3) {
        colour = PlanFixtureRenderer::accentColour();
    } else if (!ring && isLargeEnough(options.size, options.levelOfDetail)) {
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
        return;
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(linePen(colour, 1));
    painter->drawRect(options.rect);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}
