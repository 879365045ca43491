/*
 * Draws, moves, resizes and turns an array of fixtures on the plan with the mouse, as a grid or a
 * ring. The tool passes mouse events to the interface of the current shape, which turns them into
 * property values and writes them to the model. The model's change signals come back to that
 * interface, which works out outline, handle and repaint region from the new values, so geometry
 * is always derived from the model. The shape interfaces share one glyph, outline, handle and undo
 * framework, which the tool owns. Tool tips follow the model as well, and the scene is repainted
 * through regionChanged.
 */
#include "orbisk/widgets/plan/array_creation_tool.h"

#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/array_creation_tool_painter.h"
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/states/lumek_state.h"

#include "tarnix_core/util/length_strategy.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/plan_tool_tip.h"

#include <QAbstractState>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QLineF>
#include <QTransform>

#include <cmath>

namespace {

// Positive degrees turn clockwise on the plan, as y grows downwards: (10, 0) about (0, 0) by 90
// gives (0, 10).
QPointF rotatedAbout(const QPointF &point, const QPointF &centre, double degrees)
{
    // QTransform applies the last call first, so the point is moved to the origin, turned and then
    // moved back.
    return QTransform().translate(centre.x(), centre.y()).rotate(degrees).translate(-centre.x(), -centre.y()).map(point);
}

// The nearest integer, halves away from zero.
int roundAway(double value) { return int(std::lround(value)); }

} // namespace

// --- AbstractPropertyView

AbstractPropertyView::~AbstractPropertyView() = default;

// Replays the swap as ordinary value changes: each property of the old model is reported as
// invalid, then each one of the new model with its value, so a view needs no separate code for
// filling and clearing itself.
void AbstractPropertyView::setModel(AbstractPropertyModel *model)
{
    if (model == m_model)
        return;
    AbstractPropertyModel *old = m_model;
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        // m_model still points to the old model here, so a handler that calls model() reads the
        // old values even though it is handed an invalid one.
        for (int32_t id : old->properties()) {
            onValueChanged(id, QVariant());
            onFlagsChanged(id, {});
        }
    }
    // Set before the new values are reported, because handlers read the model again instead of
    // using only the value they are given.
    m_model = model;
    if (model) {
        for (int32_t id : model->properties()) {
            onValueChanged(id, model->value(id));
            onFlagsChanged(id, model->flags(id));
        }
        // Connected only after the first values have been reported. The lambdas have this view as
        // context, which is what lets a later disconnect by receiver remove them.
        connect(model, &AbstractPropertyModel::valueChanged, this,
                [this](int id, const QVariant &value) { onValueChanged(id, value); });
        connect(model, &AbstractPropertyModel::flagsChanged, this,
                [this](int id, AbstractPropertyModel::Flags flags) { onFlagsChanged(id, flags); });
    }
    // The old pointer is passed as well, for views that must release something tied to it; either
    // pointer can be null.
    onModelChanged(old, model);
}

void AbstractPropertyView::onFlagsChanged(int, AbstractPropertyModel::Flags) {}
void AbstractPropertyView::onModelChanged(AbstractPropertyModel *, AbstractPropertyModel *) {}

// --- ArrayCreationToolInterface

ArrayCreationToolInterface::ArrayCreationToolInterface(const ArrayToolParts &parts) : m_parts(parts) {}

// The cast is unchecked, so the view must only be given an ArrayCreationToolPropertyModel.
// attachModel enforces that by its parameter type, setModel does not.
ArrayCreationToolPropertyModel *ArrayCreationToolInterface::arrayModel() const
{
    return static_cast<ArrayCreationToolPropertyModel *>(model());
}

// Asked for anew on each use and not kept, as the callable may return another painter or none.
// Callers have to test for null.
FixturePainter *ArrayCreationToolInterface::fixturePainter() const
{
    return m_parts.fixturePainter ? m_parts.fixturePainter() : nullptr;
}

QPointF ArrayCreationToolInterface::globalPosition() const
{
    return arrayModel() ? arrayModel()->value(FixtureArrayTool::GlobalPositionProperty).toPointF() : QPointF();
}

// Besides the single value changes that setModel connects, the interface follows batches, where
// one signal stands for several values and the geometry is worked out once.
void ArrayCreationToolInterface::attachModel(ArrayCreationToolPropertyModel *newModel)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    setModel(newModel);
    if (newModel)
        connect(newModel, &ArrayCreationToolProperties::multipleValuesChanged, this, [this] {
            // The handle comes first because updateGeometry adds the handle's bounding rectangle
            // to the repaint region. The other order would use the handle's old place.
            syncHandle();
            updateGeometry();
        });
}

// Which property changed does not matter: handle and geometry are both rebuilt from the whole
// model.
void ArrayCreationToolInterface::onValueChanged(int, const QVariant &)
{
    syncHandle();
    updateGeometry();
}

// Values that belong together, such as size and position, go to the model as one set, so that the
// outline is not worked out from a new size with an old position. Without a model the change is
// dropped.
void ArrayCreationToolInterface::change(const FixtureArrayTool::Values &values)
{
    if (arrayModel())
        arrayModel()->setValues(values, true);
}

void ArrayCreationToolInterface::setRegion(const QRect &region)
{
    // The old region is included so that the place the array has left is repainted too. With x
    // from 0 to 100 before and 50 to 150 now, 0 to 150 is announced.
    const QRect united = m_region.united(region);
    m_region = region;
    emit regionChanged(united);
}

void ArrayCreationToolInterface::setGlyph(const QPointF &point, double angle, bool shown)
{
    if (!m_parts.glyph)
        return;
    // Taken before the glyph moves, so that the final signal covers both where it was and where it
    // is.
    const QRect before = m_parts.glyph->boundingRect().toAlignedRect();
    m_parts.glyph->visible = shown;
    if (shown) {
        m_parts.glyph->position = point;
        m_parts.glyph->angle = angle;
    }
    emit regionChanged(before.united(m_parts.glyph->boundingRect().toAlignedRect()));
}

// Does nothing for a glyph that is already hidden, so hovering over empty plan does not cause a
// repaint on every mouse move.
void ArrayCreationToolInterface::hideGlyph()
{
    if (m_parts.glyph && m_parts.glyph->visible) {
        m_parts.glyph->visible = false;
        emit regionChanged(m_parts.glyph->boundingRect().toAlignedRect());
    }
}

// Enters the Drawing mode, in which move passes the pointer to drawTo until release,
// endInitialDrag or abandonGesture sets the mode back to Idle.
void ArrayCreationToolInterface::startDrawing(const QPointF &point)
{
    if (FixturePainter *painter = fixturePainter())
        painter->setGhostsVisible(false);
    // A drawing that is still open is closed first. After abandonGesture the mode is Idle and this
    // is skipped.
    if (m_mode == Drawing && m_parts.undo)
        m_parts.undo->initialise();
    m_mode = Drawing;
    anchorAt(point);
    // The pointer is blank because the resize glyph is drawn in its place. 15 stands for all four
    // edges.
    m_cursor = Qt::BlankCursor;
    m_cursorWanted = true;
    showResizeGlyph(point, 15);
    syncHandle();
}

// The arguments of atan2 are swapped and y is negated so that 0 points straight up and angles grow
// clockwise: a point directly to the right of the centre gives 90, one directly below gives 180.
quint16 ArrayCreationToolInterface::rotationAngle(const QPointF &centre, const QPointF &point, bool shift)
{
    return snappedAngle(std::atan2(point.x() - centre.x(), -(point.y() - centre.y())) * 57.2957763671875, shift);
}

// Without shift the angle goes to the nearest multiple of 5, halves upwards: 92.4 becomes 90 and
// 92.5 becomes 95. With shift it keeps whole degrees, the fraction cut off by the final cast, so
// 92.9 becomes 92.
quint16 ArrayCreationToolInterface::snappedAngle(double angle, bool shift)
{
    if (!shift)
        angle = std::floor((angle + 2.5) / 5) * 5;
    // Wrapping comes after snapping, as snapping can itself leave the range: 359 snaps to 360 and
    // must become 0, and -90 must become 270 before the cast to an unsigned type.
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    return quint16(angle);
}

// The mode chosen by press or startDrawing decides what a mouse move means. It stays fixed during
// the gesture, even when the pointer leaves the edge or knob it started on.
void ArrayCreationToolInterface::move(const QPointF &scenePos, Qt::KeyboardModifiers modifiers)
{
    switch (m_mode) {
    case Drawing:
        drawTo(scenePos);
        break;
    case Idle:
        hover(scenePos);
        break;
    case Moving:
        // The offset is what is still missing between array and pointer. An array at (100, 100)
        // grabbed at (110, 105) has a grab offset of (10, 5); with the pointer at (130, 105) it is
        // moved by (20, 0). Each step is measured from the current position, so rounding in the
        // model does not add up.
        if (arrayModel())
            arrayModel()->offsetValue(FixtureArrayTool::LocalPositionProperty, scenePos - m_grabOffset - globalPosition());
        break;
    case Resizing:
        resizeTo(scenePos);
        showResizeGlyph(scenePos, m_edges);
        break;
    case Rotating:
        // The centre is rounded to whole units as in syncHandle, so the angle is measured about
        // the point on which the handle is drawn.
        if (arrayModel())
            arrayModel()->setValue(FixtureArrayTool::AngleProperty, rotationAngle(globalPosition().toPoint(), scenePos,
                                                                modifiers & Qt::ShiftModifier));
        break;
    default:
        break;
    }
}

// Tests knob, edges and inside in the same order as hover, so the cursor shown before the press
// matches the gesture it starts. A press during a running gesture is ignored.
void ArrayCreationToolInterface::press(const QPointF &scenePos, const QPointF &buttonDownPos)
{
    if (m_mode != Idle)
        return;
    if (m_parts.handle && m_parts.handle->knobContains(scenePos)) {
        m_mode = Rotating;
        m_cursor = Qt::ClosedHandCursor;
        m_cursorWanted = true;
        return;
    }
    // Kept for the whole resize: resizeTo uses these bits to decide which sides follow the
    // pointer.
    m_edges = edgesAt(scenePos);
    if (m_edges != 0) {
        m_grabOffset = scenePos - globalPosition();
        m_mode = Resizing;
    } else if (contains(buttonDownPos)) {
        m_grabOffset = scenePos - globalPosition();
        m_mode = Moving;
    } else if (m_parts.undo) {
        // A press beside the array ends the work on it and commits it.
        m_parts.undo->commitAndComplete();
    }
}

// Only the end of a drawing initialises the undo framework. The mode must be read before it is
// reset, and hover then sets cursor and glyph for the place where the button was let go.
void ArrayCreationToolInterface::release(const QPointF &scenePos)
{
    m_grabOffset = QPointF();
    if (m_mode == Drawing && m_parts.undo)
        m_parts.undo->initialise();
    m_mode = Idle;
    hover(scenePos);
}

// Ends a drawing without a pointer position, so cursor and glyph stay as they are until the next
// move.
void ArrayCreationToolInterface::endInitialDrag()
{
    if (m_mode == Drawing && m_parts.undo)
        m_parts.undo->initialise();
    m_mode = Idle;
}

// Unlike release, this leaves the undo framework alone and only forgets the gesture.
void ArrayCreationToolInterface::abandonGesture()
{
    m_grabOffset = QPointF();
    m_mode = Idle;
}

// Sets cursor, glyph and ghosts for a pointer that drags nothing. The knob wins over the edges and
// the edges win over the inside, as these areas can overlap.
void ArrayCreationToolInterface::hover(const QPointF &point)
{
    FixturePainter *painter = fixturePainter();
    if (m_parts.handle && m_parts.handle->knobContains(point)) {
        hideGlyph();
        m_cursor = Qt::OpenHandCursor;
        m_cursorWanted = true;
    } else if (const int edges = edgesAt(point)) {
        m_cursor = Qt::BlankCursor;
        m_cursorWanted = true;
        showResizeGlyph(point, edges);
    } else if (contains(point)) {
        hideGlyph();
        m_cursor = Qt::SizeAllCursor;
        m_cursorWanted = true;
    } else {
        hideGlyph();
        m_cursorWanted = false;
        // Over empty plan the ghosts show where new fixtures would go. The early return keeps them
        // from being hidden again below.
        if (painter) {
            painter->setGhostsVisible(true);
            painter->moveTo(point, QGuiApplication::keyboardModifiers());
        }
        return;
    }
    if (painter)
        painter->setGhostsVisible(false);
}

void ArrayCreationToolInterface::syncHandle()
{
    if (!m_parts.handle || !arrayModel())
        return;
    // Centre and angle must both be set before the knob is rebuilt from them.
    m_parts.handle->setCentre(globalPosition().toPoint());
    m_parts.handle->setAngle(arrayModel()->value(FixtureArrayTool::AngleProperty).toDouble());
    m_parts.handle->rebuildKnob();
}

// --- Rectangles

void RectangularArrayCreationToolInterface::anchorAt(const QPointF &point)
{
    m_anchor = point;
    // These count the steps drawn beyond the first fixture. Starting at zero, drawTo writes
    // nothing to the model until the pointer has gone far enough for another column or row.
    m_columns = m_rows = 0;
    m_dragEdges = 15;
    updateGeometry();
}

void RectangularArrayCreationToolInterface::drawTo(const QPointF &point)
{
    ArrayCreationToolPropertyModel *model = arrayModel();
    if (!model)
        return;
    const double angle = model->value(FixtureArrayTool::AngleProperty).toDouble();
    const QSizeF fixture = model->value(FixtureArrayTool::FixtureSizeProperty).toSizeF();
    const QSizeF pitch = fixture + model->value(FixtureArrayTool::SpacingProperty).toSizeF();
    // Both points are turned back by the array's angle, so the drag is measured along the array's
    // own columns and rows and not along the plan's axes.
    const QTransform unturn = QTransform().rotate(-angle);
    const QPointF delta = unturn.map(point) - unturn.map(m_anchor);
    const double hw = fixture.width() / 2, hh = fixture.height() / 2;
    // Gives the signed number of further fixtures along one axis, counted from the edge of the
    // first. With a fixture of 100 and a pitch of 150, a drag of 400 gives (400 - 50) / 150 =
    // 2.33, so 2 more; a drag of -400 gives -2. A pitch of zero or less gives 0 and avoids the
    // division.
    auto count = [](double d, double half, double step) {
        if (step <= 0)
            return 0;
        if (d > half)
            return roundAway((d - half) / step);
        if (d < -half)
            return roundAway((d + half) / step);
        return 0;
    };
    const int cx = count(delta.x(), hw, pitch.width());
    const int cy = count(delta.y(), hh, pitch.height());
    // The model is written only when a count changes, not on each mouse move.
    if (cx != m_columns || cy != m_rows) {
        m_columns = cx;
        m_rows = cy;
        // Edge bits are 1 top, 2 left, 4 bottom and 8 right. They name the corner being pulled: a
        // drag right and down gives 12.
        m_dragEdges = (delta.x() < 0 ? 2 : 8) | (delta.y() < 0 ? 1 : 4);
        FixtureArrayTool::Values values;
        const QSize size(std::abs(cx) + 1, std::abs(cy) + 1);
        values[FixtureArrayTool::SizeProperty] = size;
        // Also keeps a radius that suits a ring of as many fixtures as there are columns: 4
        // fixtures of 100 by 100 give (100 + 100 / tan 45°) / 2 = 100. With one or two columns the
        // tangent is near zero or without bound, so the radius is left as it was.
        if (size.width() > 2) {
            const float pi = 3.14159265f;
            values[FixtureArrayTool::RadiusProperty] =
                (fixture.height() + fixture.width() / double(tanf(pi / float(size.width())))) / 2;
        }
        const double sx = cx < 0 ? -1 : 1, sy = cy < 0 ? -1 : 1;
        // The way from the anchor to the middle of the array, along its own axes. Three columns
        // with a pitch of 150 and a fixture of 100 give 1.5 * 150 - 50 = 175, negative for a drag
        // to the left. It is turned by the array's angle before it is added to the anchor.
        const QPointF shift(sx * (size.width() / 2.0 * pitch.width() - fixture.width() / 2),
                            sy * (size.height() / 2.0 * pitch.height() - fixture.height() / 2));
        values[FixtureArrayTool::GlobalPositionProperty] = m_anchor + QTransform().rotate(angle).map(shift);
        // The start corner uses the edge bits for the corner where the drag began: 3 is top left,
        // 6 bottom left, 9 top right, 12 bottom right. The direction is 1 when the drag covers
        // more rows than columns; equal counts give 1 for corners 3 and 12 and 0 for 6 and 9. So 2
        // columns right and 4 rows up give corner 6 and direction 1.
        int corner = 3;
        int direction = 0;
        if (cx == 0 && cy == 0) {
            corner = 3;
        } else if (cx > 0 && cy > 0) {
            corner = 3;
            direction = cy >= cx ? 1 : 0;
        } else if (cx > 0) {
            corner = 6;
            direction = cx < std::abs(cy) ? 1 : 0;
        } else if (cy > 0) {
            corner = 9;
            direction = std::abs(cx) < cy ? 1 : 0;
        } else {
            corner = 12;
            direction = cx >= cy ? 1 : 0;
        }
        values[FixtureArrayTool::StartCornerProperty] = corner;
        values[FixtureArrayTool::DirectionProperty] = direction;
        change(values);
    }
    showResizeGlyph(point, m_dragEdges);
}

// Returns the bits of the edges under the pointer, two of them at a corner, or 0. The point is
// turned back so that it can be compared with the upright m_geometry.
int RectangularArrayCreationToolInterface::edgesAt(const QPointF &point) const
{
    if (!arrayModel() || m_geometry.isEmpty())
        return 0;
    const QPointF p = rotatedAbout(point, globalPosition(), -arrayModel()->value(FixtureArrayTool::AngleProperty).toDouble());
    // The tolerance shrinks as the view is zoomed in, so it stays equal on screen: 1.5 plan units
    // at a level of detail of 2. The level must not be zero.
    const double t = 3 / m_levelOfDetail;
    const QRectF &r = m_geometry;
    int edges = 0;
    const bool inY = p.y() >= r.top() - t && p.y() <= r.bottom() + t;
    const bool inX = p.x() >= r.left() - t && p.x() <= r.right() + t;
    // On an array so narrow that both sides are within reach, the right edge wins, and the bottom
    // edge likewise below. Opposite edges are never returned together.
    if (inY && std::abs(p.x() - r.right()) <= t)
        edges |= 8;
    else if (inY && std::abs(p.x() - r.left()) <= t)
        edges |= 2;
    if (inX && std::abs(p.y() - r.bottom()) <= t)
        edges |= 4;
    else if (inX && std::abs(p.y() - r.top()) <= t)
        edges |= 1;
    return edges;
}

bool RectangularArrayCreationToolInterface::contains(const QPointF &point) const
{
    // The outline is already turned, so the plan point is tested as it is.
    return m_outline.containsPoint(point, Qt::OddEvenFill);
}

// Turns the pulled edges into whole columns and rows. Each call compares the pointer with the
// geometry of the current size, so after a column has been added the next one needs another pull
// of about half a pitch.
void RectangularArrayCreationToolInterface::resizeTo(const QPointF &point)
{
    ArrayCreationToolPropertyModel *model = arrayModel();
    if (!model)
        return;
    const QSize size = model->value(FixtureArrayTool::SizeProperty).toSize();
    const int columns = size.width(), rows = size.height();
    const double angle = model->value(FixtureArrayTool::AngleProperty).toDouble();
    const QPointF centre = globalPosition();
    const QSizeF pitch = model->value(FixtureArrayTool::FixtureSizeProperty).toSizeF() + model->value(FixtureArrayTool::SpacingProperty).toSizeF();
    const QPointF p = rotatedAbout(point, centre, -angle);
    QRectF rect = m_geometry;
    if (m_edges & 2)
        rect.setLeft(p.x());
    if (m_edges & 8)
        rect.setRight(p.x());
    if (m_edges & 1)
        rect.setTop(p.y());
    if (m_edges & 4)
        rect.setBottom(p.y());
    // A right edge pulled out by 160 with a pitch of 150 gives 1.07, so one more column. An edge
    // that is not being pulled gives 0.
    const int dc = pitch.width() > 0 ? roundAway((rect.width() - m_geometry.width()) / pitch.width()) : 0;
    const int dr = pitch.height() > 0 ? roundAway((rect.height() - m_geometry.height()) / pitch.height()) : 0;
    // An edge pulled past its opposite gives a negative width, and the count then stops at 1.
    const int newColumns = std::max(1, columns + dc);
    const int newRows = std::max(1, rows + dr);
    // The middle moves by half of the added length so that the opposite edge stays put: one more
    // column of 150 moves it by 75. It uses the limited counts, so the array stands still once it
    // is down to one column. Pulling left or top turns the sign.
    QPointF shift(pitch.width() * (newColumns - columns) / 2, pitch.height() * (newRows - rows) / 2);
    if (m_edges & 2)
        shift.rx() = -shift.x();
    if (m_edges & 1)
        shift.ry() = -shift.y();
    change({{FixtureArrayTool::SizeProperty, QSize(newColumns, newRows)},
            {FixtureArrayTool::GlobalPositionProperty, centre + QTransform().rotate(angle).map(shift)}});
}

// Derives upright rectangle, turned outline and repaint region from the model and announces them.
void RectangularArrayCreationToolInterface::updateGeometry()
{
    ArrayCreationToolPropertyModel *model = arrayModel();
    if (!model)
        return;
    const QSize size = model->value(FixtureArrayTool::SizeProperty).toSize();
    const double angle = model->value(FixtureArrayTool::AngleProperty).toDouble();
    const QPointF c = globalPosition();
    const QSizeF f = model->value(FixtureArrayTool::FixtureSizeProperty).toSizeF();
    const QSizeF pitch = f + model->value(FixtureArrayTool::SpacingProperty).toSizeF();
    // There is no spacing after the last fixture: 3 columns with a fixture of 100 and a pitch of
    // 150 are 400 wide.
    const double w = f.width() + pitch.width() * (size.width() - 1);
    const double h = f.height() + pitch.height() * (size.height() - 1);
    // Adds two of the larger pitches on every side, room for what is painted outside the outline.
    const double e = 4 * std::max(pitch.width(), pitch.height());
    const QRectF margin(c.x() - (e + w) / 2, c.y() - (e + h) / 2, e + w, e + h);
    // An empty array leaves the last geometry in place.
    if (!margin.isValid())
        return;
    m_geometry = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
    const QTransform turn = QTransform().translate(c.x(), c.y()).rotate(angle).translate(-c.x(), -c.y());
    m_outline = turn.map(QPolygonF(m_geometry));
    if (m_parts.outline) {
        *m_parts.outline = QPainterPath();
        m_parts.outline->addPolygon(m_outline);
        m_parts.outline->closeSubpath();
    }
    // Must come before setRegion: the tool moves its tips on rectChanged, and its handler for
    // regionChanged then reads their new place.
    emit rectChanged(m_geometry);
    QRect region = turn.map(QPolygonF(margin)).boundingRect().toAlignedRect();
    if (m_parts.handle)
        region = region.united(m_parts.handle->boundingRect());
    setRegion(region);
}

// The glyph lies along the pull: unturned for left and right, 90 for top and bottom, 45 for top
// left and bottom right, -45 for the other two corners. The array's angle is added, and edges of 0
// hide it.
void RectangularArrayCreationToolInterface::showResizeGlyph(const QPointF &point, int edges)
{
    const double angle = arrayModel() ? arrayModel()->value(FixtureArrayTool::AngleProperty).toDouble() : 0;
    double turn = 0;
    switch (edges) {
    case 1:
    case 4:
        turn = 90;
        break;
    case 3:
    case 12:
    case 15:
        turn = 45;
        break;
    case 6:
    case 9:
        turn = -45;
        break;
    default:
        break;
    }
    setGlyph(point, angle + turn, edges != 0);
}

// --- Circles

double CircularArrayCreationToolInterface::ringHalfWidth() const { return dpiScaled(10) / m_levelOfDetail; }

bool CircularArrayCreationToolInterface::contains(const QPointF &point) const
{
    if (!arrayModel())
        return false;
    const double d = QLineF(point, globalPosition()).length();
    const double r = arrayModel()->value(FixtureArrayTool::RadiusProperty).toDouble();
    const QSize f = arrayModel()->value(FixtureArrayTool::FixtureSizeProperty).toSize();
    // The inside ends where the ring's grab zone begins. The second test keeps the middle of a
    // very small ring usable, though callers ask edgesAt first, so the ring still wins where both
    // apply.
    return d < r - ringHalfWidth() || d < std::min(f.width(), f.height()) / 2.0;
}

int CircularArrayCreationToolInterface::edgesAt(const QPointF &point) const
{
    if (!arrayModel())
        return 0;
    const double d = QLineF(point, globalPosition()).length();
    const double r = arrayModel()->value(FixtureArrayTool::RadiusProperty).toDouble();
    const double w = ringHalfWidth();
    // A ring has no separate sides, so a hit gives all four bits.
    return d >= r - w && d <= r + w ? 15 : 0;
}

void CircularArrayCreationToolInterface::drawTo(const QPointF &point)
{
    ArrayCreationToolPropertyModel *model = arrayModel();
    if (!model)
        return;
    const QPointF c = globalPosition();
    const double d = QLineF(point, c).length();
    const QSize f = model->value(FixtureArrayTool::FixtureSizeProperty).toSize();
    // At or inside half a fixture's height no ring fits: keep what was drawn.
    if (d > f.height() / 2.0) {
        // Half the angle one fixture takes up, measured at its inner edge, where the ring is
        // tightest. With fixtures of 100 by 100 and a distance of 100 this is atan(50 / 50), or
        // 45°, so 4 of them fit.
        const double step = std::atan((f.width() / 2.0) / (d - f.height() / 2.0));
        // The constant is pi rounded to a float, slightly above the true value, so an exact fit
        // comes out as 4.0000001 and is not floored to 3.
        const double count = 3.1415927410125732 / step;
        // A fixture width of zero gives a step of zero and an infinite count, which could not be
        // cast to int.
        if (std::isfinite(count)) {
            double capped = std::max(1.0, std::floor(count));
            // At least one fixture is kept even when the capacity is 0. The radius still follows
            // the pointer when the count is limited.
            if (const FixtureArray::ErrorStatus *status = model->errorStatus())
                capped = std::min(capped, double(std::max<quint64>(1, status->capacity())));
            change({{FixtureArrayTool::RadiusProperty, d},
                    {FixtureArrayTool::WidthProperty, int(capped)},
                    {FixtureArrayTool::DirectionProperty, point.x() < c.x() ? 6 : 5}});
        }
    }
    showResizeGlyph(point, 15);
}

// Only the radius follows the pointer here; unlike drawTo, the number of fixtures is not written.
void CircularArrayCreationToolInterface::resizeTo(const QPointF &point)
{
    if (arrayModel())
        arrayModel()->setValue(FixtureArrayTool::RadiusProperty, QLineF(point, globalPosition()).length());
}

void CircularArrayCreationToolInterface::updateGeometry()
{
    ArrayCreationToolPropertyModel *model = arrayModel();
    if (!model)
        return;
    const QPointF c = globalPosition();
    const double r = model->value(FixtureArrayTool::RadiusProperty).toDouble();
    const QSize f = model->value(FixtureArrayTool::FixtureSizeProperty).toSize();
    // The region reaches two of the larger fixture sides beyond the ring.
    const double m = std::max(f.width(), f.height());
    QRect region = QRectF(c.x() - r - 2 * m, c.y() - r - 2 * m, 4 * m + 2 * r, 4 * m + 2 * r).toAlignedRect();
    if (m_parts.handle)
        region = region.united(m_parts.handle->boundingRect());
    setRegion(region);
    if (m_parts.outline) {
        *m_parts.outline = QPainterPath();
        m_parts.outline->addEllipse(c, r, r);
    }
}

void CircularArrayCreationToolInterface::showResizeGlyph(const QPointF &point, int edges)
{
    const QPointF c = globalPosition();
    // The glyph points away from the centre, along the way the ring is pulled.
    const double angle = std::atan2(point.y() - c.y(), point.x() - c.x()) * 180 / 3.1415927410125732;
    setGlyph(point, angle, edges != 0);
}

// --- The tool

ArrayCreationTool::ArrayCreationTool(const ArrayToolServices &services, LumekPlanScene *scene)
    : m_model(services.model), m_scene(scene), m_services(services)
{
    auto *arrayState = services.state ? qobject_cast<CommittableState *>(services.state("FixtureArrayPainter")) : nullptr;
    // Made before the parts are filled, as both interfaces receive it as a plain pointer. A state
    // that is not found gives null here.
    m_undo = std::make_unique<ArrayCreationToolUndoFramework>(services.engine, services.undo, services.model,
                                                              services.stateMachine, arrayState);
    ArrayToolParts parts;
    parts.glyph = &m_glyph;
    parts.outline = &m_outline;
    parts.handle = &m_handle;
    parts.undo = m_undo.get();
    parts.fixturePainter = services.fixturePainter;
    m_rectangular = std::make_unique<RectangularArrayCreationToolInterface>(parts);
    m_circular = std::make_unique<CircularArrayCreationToolInterface>(parts);
    // Connected before the first setShape, whose geometry update already places the tips.
    connect(m_rectangular.get(), &RectangularArrayCreationToolInterface::rectChanged, this,
            &ArrayCreationTool::placeToolTips);
    if (m_model) {
        connect(m_model, &AbstractPropertyModel::valueChanged, this, &ArrayCreationTool::updateToolTips,
                Qt::DirectConnection);
        connect(m_model, &ArrayCreationToolProperties::multipleValuesChanged, this, [this](const FixtureArrayTool::Values &values) {
            for (const auto &[id, value] : values)
                updateToolTips(id, value);
        });
        setShape(m_model->value(FixtureArrayTool::ShapeProperty).toInt());
    } else {
        setShape(0);
    }
    m_painter = std::make_unique<ArrayCreationToolPainter>(&m_glyph, &m_outline, &m_handle, m_model,
                                                           services.spaceColour);
    if (services.state) {
        if (QAbstractState *rectangular = services.state("RectangularFixtureArrayPainter"))
            connect(rectangular, &QAbstractState::entered, this, [this] {
                // Entering a state chooses its shape. Only the rectangle shows tips, as
                // rectChanged is what places them.
                setShape(0);
                setToolTipsVisible(true);
            });
        if (QAbstractState *circular = services.state("CircularFixtureArrayPainter"))
            connect(circular, &QAbstractState::entered, this, [this] {
                // The remembered tip area is dropped and the tips are hidden before the shape
                // changes, so the repaint regions of the ring do not include them.
                m_toolTipArea = QRectF();
                setToolTipsVisible(false);
                setShape(1);
            });
        if (QAbstractState *arrayPainter = services.state("FixtureArrayPainter"))
            connect(arrayPainter, &QAbstractState::exited, this, [this] {
                // Left with the button held (a right press, Play, the project
                // closed), a drawing left open would start the next array
                // with a second first step.
                m_rectangular->abandonGesture();
                m_circular->abandonGesture();
                setToolTipsVisible(false);
                if (m_scene)
                    m_scene->invalidate(m_scene->sceneRect(), QGraphicsScene::AllLayers);
            });
    }
}

ArrayCreationTool::~ArrayCreationTool()
{
    // The plan lets its tool go before its items.
    for (Tarnix::PlanToolTip *tip : {m_positionTip, m_countTip}) {
        // The scene gives up ownership of an item that is removed, so the delete below is the only
        // one.
        if (tip && tip->scene())
            tip->scene()->removeItem(tip);
        delete tip;
    }
}

// The tips lay out their text, the first bold text of a start: they are made
// when first shown or asked for, from what the tool has placed and written
// in them until then.
void ArrayCreationTool::ensureToolTips()
{
    // One test is enough for both tips, as the loop below makes them together.
    if (m_positionTip)
        return;
    for (int which : {0, 1}) {
        auto *tip = new Tarnix::PlanToolTip;
        tip->setZValue(4294967295.0);
        // Hidden before it enters the scene, so asking for a tip does not show it.
        tip->hide();
        const ToolTipState &state = m_tipStates[which];
        if (state.text)
            tip->setText(*state.text);
        if (state.corner)
            tip->setCorner(*state.corner);
        tip->setPos(state.position);
        if (m_scene)
            m_scene->addItem(tip);
        (which == 0 ? m_positionTip : m_countTip) = tip;
    }
}

// 0 is the position tip and 1 the count tip. Unlike positionToolTip and countToolTip this does not
// make them, so it returns null until they exist.
Tarnix::PlanToolTip *ArrayCreationTool::toolTip(int which) const
{
    return which == 0 ? m_positionTip : m_countTip;
}

// Until the tips exist the text is stored for ensureToolTips; afterwards it goes straight to the
// tip.
void ArrayCreationTool::setToolTipText(int which, const QString &text)
{
    if (Tarnix::PlanToolTip *tip = toolTip(which))
        tip->setText(text);
    else
        m_tipStates[which].text = text;
}

void ArrayCreationTool::placeToolTip(int which, Qt::Corner corner, const QPointF &position)
{
    if (Tarnix::PlanToolTip *tip = toolTip(which)) {
        tip->setCorner(corner);
        tip->setPos(position);
    } else {
        m_tipStates[which].corner = corner;
        m_tipStates[which].position = position;
    }
}

Tarnix::PlanToolTip *ArrayCreationTool::positionToolTip()
{
    ensureToolTips();
    return m_positionTip;
}

Tarnix::PlanToolTip *ArrayCreationTool::countToolTip()
{
    ensureToolTips();
    return m_countTip;
}

void ArrayCreationTool::setToolTipsVisible(bool visible)
{
    // Hiding tips that were never made must not make them.
    if (!visible && !m_positionTip)
        return;
    ensureToolTips();
    m_positionTip->setVisible(visible);
    m_countTip->setVisible(visible);
}

// Connects the chosen shape to the model and detaches the other for 0 and 1, so that one interface
// at a time reacts to changes. Any other value takes the rectangle.
void ArrayCreationTool::setShape(int shape)
{
    // The whole scene is repainted because the old shape's region is no longer followed.
    if (m_scene)
        m_scene->invalidate(m_scene->sceneRect(), QGraphicsScene::AllLayers);
    if (m_regionConnection)
        disconnect(m_regionConnection);
    ArrayCreationToolInterface *chosen = m_rectangular.get();
    if (shape == 0) {
        m_circular->attachModel(nullptr);
    } else if (shape == 1) {
        chosen = m_circular.get();
        m_rectangular->attachModel(nullptr);
    }
    chosen->attachModel(m_model);
    m_current = chosen;
    // Connected after the model is attached, so the updates made while attaching do not ask for
    // further repaints.
    m_regionConnection = connect(chosen, &ArrayCreationToolInterface::regionChanged, this,
                                 &ArrayCreationTool::onRegionChanged);
}

void ArrayCreationTool::onRegionChanged(QRect rect)
{
    QRectF area = rect;
    if (m_positionTip && m_positionTip->isVisible()) {
        // The tips lie outside the array's region. Their old area is repainted with the new one,
        // which is then remembered for the next change.
        const QRectF tips = m_positionTip->sceneBoundingRect().united(m_countTip->sceneBoundingRect());
        area = area.united(tips).united(m_toolTipArea);
        m_toolTipArea = tips;
    }
    if (m_scene)
        m_scene->invalidate(area, QGraphicsScene::AllLayers);
}

// Starts a new array under the fixture painter's position. If there is no painter or no position,
// only the space is written.
void ArrayCreationTool::startAt(qint32 spaceId)
{
    if (!m_model)
        return;
    // The space is set before the position, so the position is written with the new space in
    // place.
    m_model->setValues(FixtureArrayTool::Values{{FixtureArrayTool::SpaceProperty, spaceId}});
    FixturePainter *painter = m_services.fixturePainter ? m_services.fixturePainter() : nullptr;
    const std::optional<QPointF> position = painter ? painter->position() : std::nullopt;
    if (position) {
        // The array is placed on whole units, while drawing is anchored at the exact position. It
        // must be in the model before startDrawing, which works out the geometry from it.
        m_model->setValues(FixtureArrayTool::Values{{FixtureArrayTool::GlobalPositionProperty, QPointF(position->toPoint())}});
        m_current->startDrawing(*position);
    }
}

// The interfaces only note which cursor they want, so each mouse handler calls this after passing
// on its event.
void ArrayCreationTool::applyCursor()
{
    if (!m_scene)
        return;
    if (m_current->wantsCursor())
        m_scene->setCursor(QCursor(Qt::CursorShape(m_current->cursor())));
    else
        m_scene->unsetCursor();
}

void ArrayCreationTool::mouseMove(QGraphicsSceneMouseEvent *event)
{
    m_current->move(event->scenePos(), event->modifiers());
    applyCursor();
}

void ArrayCreationTool::mousePress(QGraphicsSceneMouseEvent *event)
{
    m_current->press(event->scenePos(), event->buttonDownScenePos(Qt::LeftButton));
    applyCursor();
}

void ArrayCreationTool::mouseRelease(QGraphicsSceneMouseEvent *event)
{
    m_current->release(event->scenePos());
    applyCursor();
}

void ArrayCreationTool::endInitialDrag() { m_current->endInitialDrag(); }

// Grab zones are divided by this value, so it must be above zero.
void ArrayCreationTool::setLevelOfDetail(double levelOfDetail)
{
    m_current->setLevelOfDetail(levelOfDetail);
    m_glyph.zoom = levelOfDetail;
    m_handle.setLevelOfDetail(levelOfDetail);
}

void ArrayCreationTool::drawForeground(QPainter *painter, const QPalette &palette)
{
    m_painter->paint(painter, palette);
}

// Two switches are used because a size change concerns both tips: the first renews the corner, the
// second the count. The value passed in belongs to propertyId alone; anything else is read from
// the model.
void ArrayCreationTool::updateToolTips(int propertyId, const QVariant &value)
{
    if (!m_model)
        return;
    // The tip shows the first corner, which moves with the array's extent
    // while its middle stays.
    switch (propertyId) {
    // The array keeps its plan place in another space, so its corner there
    // is new; a batch names the space alone.
    case FixtureArrayTool::SpaceProperty:
    case FixtureArrayTool::FixtureDimensionsProperty:
    case FixtureArrayTool::FixtureWidthProperty:
    case FixtureArrayTool::FixtureHeightProperty:
    case FixtureArrayTool::FixtureSizeProperty:
    case FixtureArrayTool::SizeProperty:
    case FixtureArrayTool::WidthProperty:
    case FixtureArrayTool::HeightProperty:
    case FixtureArrayTool::SpacingProperty:
    case FixtureArrayTool::XSpacingProperty:
    case FixtureArrayTool::YSpacingProperty:
        updatePositionToolTip(m_model->value(FixtureArrayTool::LocalPositionProperty).toPointF());
        break;
    default:
        break;
    }
    switch (propertyId) {
    case FixtureArrayTool::LocalPositionProperty:
        updatePositionToolTip(value.toPointF());
        break;
    case FixtureArrayTool::GlobalPositionProperty:
    case FixtureArrayTool::AngleProperty:
        updatePositionToolTip(m_model->value(FixtureArrayTool::LocalPositionProperty).toPointF());
        break;
    case FixtureArrayTool::SizeProperty:
        updateCountToolTip(value.toSize().width(), value.toSize().height());
        break;
    case FixtureArrayTool::WidthProperty:
        updateCountToolTip(value.toInt(), m_model->value(FixtureArrayTool::HeightProperty).toInt());
        break;
    case FixtureArrayTool::HeightProperty:
        updateCountToolTip(m_model->value(FixtureArrayTool::WidthProperty).toInt(), value.toInt());
        break;
    default:
        break;
    }
}

void ArrayCreationTool::updatePositionToolTip(const QPointF &localPosition)
{
    // The local position is the array's middle, so half its extent leads to the first corner.
    const QPointF corner = localPosition - FixtureArray::halfExtent(m_model);
    const Tarnix::LengthStrategy *strategy = m_services.lengthStrategy;
    const int unit = strategy ? strategy->unit() : 1;
    // Lengths are in millimetres and are divided for the unit shown: 1500 becomes 150 for unit 2,
    // 1.5 for unit 3 and about 4.92 for unit 4. An unknown unit shows 0.
    auto shown = [unit](double length) {
        switch (unit) {
        case 0:
        case 1:
            return length;
        case 2:
            return length / 10;
        case 3:
            return length / 1000;
        case 4:
            return length / 304.8;
        case 5:
            return length / 25.4;
        default:
            return 0.0;
        }
    };
    const int decimals = strategy ? strategy->decimals() : 0;
    const QString suffix = strategy ? strategy->unitSuffix() : QString();
    setToolTipText(0, QString::number(shown(corner.x()), 'f', decimals) + suffix + QStringLiteral(", ") +
                          QString::number(shown(corner.y()), 'f', decimals) + suffix);
}

void ArrayCreationTool::updateCountToolTip(int columns, int rows)
{
    setToolTipText(1, QString::number(columns) + QStringLiteral("×") + QString::number(rows));
}

// Gives the tip corners for the first and the last corner of the array, as Qt::Corner numbers.
// They change at every quarter turn: turned by 90, the array's top left corner lies at the top
// right, so the pair becomes {1, 2}.
std::pair<int, int> ArrayCreationTool::toolTipAnchors(int angle)
{
    if (angle <= 45 || angle >= 315)
        return {0, 3};
    if (angle <= 135)
        return {1, 2};
    if (angle <= 225)
        return {3, 0};
    return {2, 1};
}

void ArrayCreationTool::placeToolTips(const QRectF &geometryRect)
{
    const int angle = m_model ? m_model->value(FixtureArrayTool::AngleProperty).toInt() : 0;
    const auto [positionAnchor, countAnchor] = toolTipAnchors(angle);
    const QPointF c = geometryRect.center();
    // The rectangle is upright, so its corners are turned about its middle to where they appear:
    // the top left of a 400 by 200 rectangle at (0, 0), turned by 90, lands at (300, -100).
    placeToolTip(0, Qt::Corner(positionAnchor), rotatedAbout(geometryRect.topLeft(), c, angle));
    placeToolTip(1, Qt::Corner(countAnchor), rotatedAbout(geometryRect.bottomRight(), c, angle));
}
