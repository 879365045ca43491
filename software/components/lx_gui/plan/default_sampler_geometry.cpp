/*
 * Fits a sampling grid to the fixtures of a sampler's space. The constructor does all the work:
 * collect() walks the space and its child spaces, gathering positions, sizes and angles into lists
 * that share one index, and fit() turns them into centre, size, rotation, rows and columns. fit()
 * relies on the smallest sizes and the rotation state that collect() leaves behind, so it runs
 * last. Positions are sums of the child space offsets along the walk, with the sampler's own space
 * at the origin.
 */
#include "lx_gui/plan/default_sampler_geometry.h"

#include "lx_gui/plan/space_outline.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/space.h"
#include "tarnix_core/archive/database.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t samplerNoSpace = 0xFFFFFFFF;

// The instance's plan rectangle around its position, shrunk by half its
// width and height on every side: what of it the grid must cover.
QRectF samplerCoveredRect(const QSizeF &size, const QPointF &position)
{
    // Taking half the size off both sides leaves a rectangle of no width or height at the position
    // itself, so a box over several fixtures spans from centre to centre.
    const QRectF plan(position.x() - size.width() / 2, position.y() - size.height() / 2, size.width(), size.height());
    return plan.adjusted(size.width() / 2, size.height() / 2, -size.width() / 2, -size.height() / 2);
}

// QRectF::united() ignores a null rectangle, and a covered rectangle is one, so the union is taken
// by hand. The first call must return b alone, or the origin of the empty starting box would be
// included.
QRectF samplerUnite(const QRectF &a, const QRectF &b, bool first)
{
    if (first)
        return b;
    const double left = std::min(a.left(), b.left());
    const double top = std::min(a.top(), b.top());
    return QRectF(left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top);
}

} // namespace

DefaultSamplerGeometry::DefaultSamplerGeometry(uint32_t sampler, uint32_t dbId) : m_db(dbId)
{
    const uint32_t space = UsageTracker::spaceOfFixtureSampler(sampler, dbId);
    spaceId = space == samplerNoSpace ? -1 : int32_t(space);
    if (spaceId >= 0)
        collect(space, QPointF(0, 0));
    fit();
}

void DefaultSamplerGeometry::collect(uint32_t space, const QPointF &offset)
{
    // A parent cycle in the project would never end the walk.
    if (!m_visited.insert(space).second)
        return;
    const bitvector &instances = UsageTracker::fixtureInstancesInSpace(space, m_db);
    for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const Archive::ConstObjectPtr<FixtureInstance> instance(
            Archive::getLatestObject(FixtureInstance::ARRAY_ID, uint32_t(id), m_db));
        if (!instance)
            continue;
        fixtures.push_back({uint32_t(id), offset + instance->location.position});
        m_angles.push_back(instance->angle);
        m_sizes.push_back(QSizeF(instance->width, instance->height));
        minWidth = std::min<uint32_t>(minWidth, instance->width);
        minHeight = std::min<uint32_t>(minHeight, instance->height);
        // The state goes from None to One at the first fixture and to Mixed at the first differing
        // angle. It never goes back, so One at the end means that all angles are equal.
        if (m_rotationState == Rotation::None) {
            m_rotationState = Rotation::One;
            m_angle = instance->angle;
        } else if (m_rotationState == Rotation::One && instance->angle != m_angle) {
            m_rotationState = Rotation::Mixed;
        }
    }
    const bitvector children = UsageTracker::childSpaces(space, 0, m_db);
    for (auto child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
        const Archive::ConstObjectPtr<Space> record(Archive::getLatestObject(Space::ARRAY_ID, uint32_t(child), m_db));
        if (record)
            collect(uint32_t(child), offset + record->location.position);
    }
}

void DefaultSamplerGeometry::fit()
{
    // Without fixtures the grid takes the space's outline; without a space, centre and size keep
    // their defaults.
    if (fixtures.isEmpty()) {
        if (spaceId >= 0) {
            const Archive::ConstObjectPtr<Space> space(Archive::getLatestObject(Space::ARRAY_ID, uint32_t(spaceId), m_db));
            if (space) {
                const QRectF bounds = spaceOutlineBounds(*space);
                centre = bounds.center();
                size = bounds.size();
            }
        }
        rows = columns = 32;
        return;
    }
    const bool common = m_rotationState == Rotation::One;
    rotation = common ? m_angle : 0;

    QRectF box;
    // With a shared angle the positions are turned back by it and boxed along the fixtures' own
    // axes, then the centre is turned forward again. The size stays measured along the turned
    // axes.
    if (common) {
        QTransform back;
        back.rotate(-rotation);
        for (int i = 0; i < fixtures.size(); ++i)
            box = samplerUnite(box, samplerCoveredRect(m_sizes[i], back.map(fixtures[i].position)), i == 0);
        QTransform forward;
        forward.rotate(rotation);
        centre = forward.map(box.center());
    } else {
        for (int i = 0; i < fixtures.size(); ++i) {
            QRectF covered = samplerCoveredRect(m_sizes[i], QPointF(0, 0));
            if (m_angles[i] != 0) {
                QTransform turn;
                turn.rotate(m_angles[i]);
                covered = turn.mapRect(covered);
            }
            box = samplerUnite(box, covered.translated(fixtures[i].position), i == 0);
        }
        centre = box.center();
    }

    // Mixed angles get square cells of the smallest side found. Outer centres 35 apart with a
    // pitch of 10 give floor(3.5) + 1 = 4 columns and a width of 40. The cap keeps the count
    // within uint16_t.
    QSizeF pitch = common ? QSizeF(minWidth, minHeight) : QSizeF(std::min(minWidth, minHeight), std::min(minWidth, minHeight));
    // A fixture of no width or height gives no pitch along that axis: the
    // grid then has one cell there, as wide as the fixtures' extent.
    columns = pitch.width() > 0 ? uint16_t(std::min(65535.0, std::floor(box.width() / pitch.width()) + 1)) : 1;
    rows = pitch.height() > 0 ? uint16_t(std::min(65535.0, std::floor(box.height() / pitch.height()) + 1)) : 1;
    size = QSizeF(pitch.width() > 0 ? pitch.width() * columns : box.width(),
                  pitch.height() > 0 ? pitch.height() * rows : box.height());
}
