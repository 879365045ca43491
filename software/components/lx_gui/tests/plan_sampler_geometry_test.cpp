/*
 * Builds spaces and fixtures in a test database and checks the sampling grid that
 * DefaultSamplerGeometry derives for a sampler id. The geometry looks up the space that carries
 * the sampler, gathers the fixtures of that space and its children, and divides their extent by
 * the fixture size to get columns and rows. It is computed in the constructor, so a test builds a
 * new one after adding to a space. Each space under test uses its own sampler id, so several can
 * share one database.
 */
#include "lx_gui/plan/default_sampler_geometry.h"
#include "lx_gui/plan/space_outline.h"

#include "lx_engine/tests/usage_test_support.h"

#include <gtest/gtest.h>

namespace UsageTestSupport {
namespace {

class PlanSamplerGeometry : public UsageDatabase
{
protected:
    ObjectId space(ObjectId parent, ObjectId sampler, QPointF position = {}, QVector<QPointF> outline = {})
    {
        Space record = makeSpace(None, parent, 0, sampler);
        record.location.position = position;
        record.outline = outline;
        const ObjectId id = add(Space::ARRAY_ID, new Space(record));
        // The id exists only once the object is added, and the index must be given the record with
        // that id, so addSpace comes last.
        record.setObjectId(id);
        committed([&] { addSpace(record, db); });
        return id;
    }
    void fixture(ObjectId inSpace, QPointF position, quint16 width, quint16 height, quint16 angle = 0)
    {
        FixtureInstance instance = makeInstance(None, 1, inSpace);
        // The position is the fixture's centre: width 10 at x = 0 covers -5 to 5.
        instance.location.position = position;
        instance.width = width;
        instance.height = height;
        instance.angle = angle;
        const ObjectId id = add(FixtureInstance::ARRAY_ID, new FixtureInstance(instance));
        instance.setObjectId(id);
        committed([&] { addFixtureInstance(instance, db); });
    }
};

TEST_F(PlanSamplerGeometry, GridFitsTheFixturesOfTheSpaceAndItsChildren)
{
    const ObjectId a = space(None, 9);
    for (double x : {0.0, 20.0, 40.0})
        fixture(a, QPointF(x, 5), 10, 6);
    const DefaultSamplerGeometry row(9, db);
    EXPECT_EQ(row.spaceId, int32_t(a));
    // The fixtures span x from -5 to 45, and 50 / 10 gives five columns, gaps included.
    EXPECT_EQ(row.columns, 5);
    EXPECT_EQ(row.rows, 1);
    EXPECT_EQ(row.size, QSizeF(50, 6));
    EXPECT_EQ(row.centre, QPointF(20, 5));
    EXPECT_EQ(row.rotation, 0);

    const ObjectId child = space(a, None, QPointF(100, 50));
    fixture(child, QPointF(0, 0), 10, 6);
    const DefaultSamplerGeometry nested(9, db);
    ASSERT_EQ(nested.fixtures.size(), 4);
    EXPECT_EQ(nested.fixtures.last().position, QPointF(100, 50)) << "placed at the child's offset";
    EXPECT_EQ(nested.columns, 11);
    // The extent runs from y = 2 to 53, which is 51 / 6 = 8.5 pitches. Only whole ones count, so 8
    // rows remain and the height becomes 8 * 6 = 48.
    EXPECT_EQ(nested.rows, 8);
    EXPECT_EQ(nested.size, QSizeF(110, 48));
}

TEST_F(PlanSamplerGeometry, RotationsDecideTheGridAxesAndPitch)
{
    const ObjectId turned = space(None, 3);
    for (double y : {0.0, 20.0, 40.0})
        fixture(turned, QPointF(0, y), 10, 6, 90);
    const DefaultSamplerGeometry common(3, db);
    EXPECT_EQ(common.rotation, 90);
    // Turned by 90 degrees, the widths run along y, so the columns follow y and the span of 50
    // again gives five.
    EXPECT_EQ(common.columns, 5);
    EXPECT_EQ(common.rows, 1);
    EXPECT_NEAR(common.centre.x(), 0, 1e-9);
    EXPECT_NEAR(common.centre.y(), 20, 1e-9);

    const ObjectId mixed = space(None, 4);
    fixture(mixed, QPointF(0, 0), 10, 6, 0);
    fixture(mixed, QPointF(30, 0), 10, 6, 90);
    const DefaultSamplerGeometry square(4, db);
    EXPECT_EQ(square.rotation, 0) << "different rotations keep the grid axis-aligned";
    // The extent is 38 by 10, and a pitch of 6 fits six times across and once down.
    EXPECT_EQ(square.columns, 6);
    EXPECT_EQ(square.rows, 1);
    EXPECT_EQ(square.size, QSizeF(36, 6)) << "with a square pitch of the smaller side";
}

TEST_F(PlanSamplerGeometry, EmptyAndDegenerateSpaces)
{
    const ObjectId empty = space(None, 5, QPointF(), {QPointF(10, 10), QPointF(110, 10), QPointF(110, 60)});
    const DefaultSamplerGeometry outline(5, db);
    // Without fixtures the grid is a fixed 32 by 32 over the bounding box of the outline.
    EXPECT_EQ(outline.rows, 32);
    EXPECT_EQ(outline.columns, 32);
    EXPECT_EQ(outline.centre, QPointF(60, 35));
    EXPECT_EQ(outline.size, QSizeF(100, 50));
    (void)empty;

    const DefaultSamplerGeometry noSpace(17, db);
    EXPECT_EQ(noSpace.spaceId, -1);
    EXPECT_EQ(noSpace.rows, 32);

    const ObjectId flat = space(None, 6);
    fixture(flat, QPointF(0, 0), 0, 6);
    fixture(flat, QPointF(40, 12), 0, 6);
    const DefaultSamplerGeometry zero(6, db);
    EXPECT_EQ(zero.columns, 1) << "no pitch across, one column";
    // The heights span y from -3 to 15, and 18 / 6 gives three rows. The width keeps the full 40
    // between the fixtures.
    EXPECT_EQ(zero.rows, 3);
    EXPECT_EQ(zero.size, QSizeF(40, 18));
}

} // namespace
} // namespace UsageTestSupport
