/*
 * Checks the geometry behind editing spaces on a plan: whether a point lies in an outline, whether
 * a polygon is usable, whether a new shape still holds its contents, and how far a point or child
 * space may move. The first tests work on bare polygons, and one of them compares random shapes
 * with answers from Shapely, run as a separate Python process. The later tests use a fixture that
 * stores a parent space with a child and some placed objects. Coordinates there are relative to
 * the containing space, so the child's own outline starts at (0, 0) while it occupies 50 to 90 in
 * its parent.
 */
#include "operations_project_support.h"

#include "lx_gui/plan/space_outline.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/station.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using OperationsTestSupport::ProjectOperationsDatabase;
using Archive::ObjectId;

// Adds no closing point: callers repeat the first point when they want a closed ring, and several
// tests depend on that difference.
QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// Qt turns a rectangle into five points, starting and ending at the top left corner. That exact
// form gets special treatment in containsPredicate.
QPolygonF closedRect(qreal x, qreal y, qreal w, qreal h)
{
    return QPolygonF(QRectF(x, y, w, h));
}

struct ValidityCase
{
    const char *name;
    QPolygonF polygon;
    bool valid;
};

// Parent space 1 (0..200 square, five closed points) holding child space 2
// at (50, 50) (40 square), a fixture instance, a static scene, its Off scene
// far outside and a station.
class SpaceGeometryEdits : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        // The parent comes first because the child and the placed objects refer to its id.
        parent = addOutlinedSpace(1, Archive::INVALID_OBJECT, QPointF(), closedRect(0, 0, 200, 200));
        child = addOutlinedSpace(2, parent, QPointF(50, 50), closedRect(0, 0, 40, 40));
        committed([&] {
            auto *instance = new FixtureInstance;
            instance->location.spaceId = parent;
            instance->location.position = QPointF(10, 10);
            addObject(FixtureInstance::ARRAY_ID, instance);
            addScene(Scene::Static, QPointF(150, 150));
            addScene(Scene::Off, QPointF(500, 500));
            auto *station = new Station;
            station->location.spaceId = parent;
            station->location.position = QPointF(20, 180);
            addObject(Station::ARRAY_ID, station);
        });
        // Runs after the commits, so the index covers the complete project. Spaces that single
        // tests add later come after this call.
        buildIndex();
    }

    // Commits on its own and returns the database id, which is separate from the user-facing
    // number. A parentId that names no space is accepted, and one test relies on that.
    ObjectId addOutlinedSpace(quint32 number, ObjectId parentId, QPointF position, const QPolygonF &outline)
    {
        auto *space = new Space;
        space->id = UserObjectId(number, QString());
        space->location.spaceId = parentId;
        space->location.position = position;
        space->setOutline(outline);
        ObjectId id = 0;
        committed([&] { id = addObject(Space::ARRAY_ID, space); });
        return id;
    }
    // Opens no edit, unlike addOutlinedSpace, so it is called from inside committed. It also reads
    // parent, which must be set by then.
    void addScene(quint8 kind, QPointF position)
    {
        auto *scene = new Scene;
        scene->type = kind;
        scene->location.spaceId = parent;
        scene->location.position = position;
        addObject(Scene::ARRAY_ID, scene);
    }
    Archive::ObjectPtr<Space> space(ObjectId id) const { return Archive::getObject<Space>(id, db); }

    ObjectId parent = 0;
    ObjectId child = 0;
};

// Writes [[x, y], ...] and keeps a repeated closing point, so both sides judge the same ring.
QJsonArray pointsJson(const QPolygonF &polygon)
{
    QJsonArray points;
    for (const QPointF &p : polygon)
        points.append(QJsonArray{p.x(), p.y()});
    return points;
}

// A star-shaped polygon about the centre, its angular gaps below a half
// turn: always simple.
QPolygonF randomStar(std::mt19937 &random, QPointF centre)
{
    std::uniform_real_distribution<double> radius(10, 40);
    std::uniform_real_distribution<double> jitter(0, 0.8);
    // Six to ten corners. Neighbouring angles differ by 0.2 to 1.8 steps; with six corners a step
    // is 60 degrees, so the widest gap is 108 degrees. The angles always increase and the outline
    // cannot cross itself.
    const int n = 6 + int(random() % 5);
    QPolygonF star;
    for (int k = 0; k < n; ++k) {
        const double angle = (k + jitter(random)) * 2 * M_PI / n;
        const double r = radius(random);
        star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    star << star.first();
    return star;
}

// Sends the shapes as JSON and returns one answer list per input list. An interpreter that does
// not start, or output that is not JSON, gives an empty object, which the caller must check before
// it reads any answers.
QJsonObject runShapely(const QJsonObject &input)
{
    // Each sample point gets four values: inside the union, inside the difference, and its
    // distance to either boundary. An empty difference has no boundary to measure, so 1e9 stands
    // in and keeps the point in the comparison. A covers pair gets the answer and the distance
    // between the two outlines.
    const char *script = R"(
import json, sys
from shapely.geometry import LinearRing, Point, Polygon
d = json.load(sys.stdin)
out = {"simple": [LinearRing(r).is_simple and Polygon(r).area > 0.001 for r in d["rings"]], "pairs": [], "covers": []}
for a, b, pts in d["pairs"]:
    A, B = Polygon(a), Polygon(b)
    U, D = A.union(B), A.difference(B)
    out["pairs"].append([[U.contains(Point(p)), D.contains(Point(p)),
                          U.boundary.distance(Point(p)), D.boundary.distance(Point(p)) if not D.is_empty else 1e9]
                         for p in pts])
for a, b in d["covers"]:
    A, B = Polygon(a), Polygon(b)
    out["covers"].append([A.covers(B), A.boundary.distance(B.boundary)])
print(json.dumps(out))
)";
    QProcess python;
    // Debian's interpreter, which has the packaged shapely.
    const QString interpreter =
        QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    python.start(interpreter, {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!python.waitForStarted(10000))
        return QJsonObject();
    python.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    // The script reads its input to the end, so without this it would wait until the timeout below
    // runs out.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    // Does not stop the test; it puts Python's error text, such as a missing module, into the
    // failure message.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

// A rectangle of five points that starts and ends at its origin corner includes its whole
// boundary, in either direction of travel. Four open corners, or a ring closed at (100, 0)
// instead, fall back to the odd-even rule.
TEST(SpaceOutlines, FiveClosedCornersIncludeTheBoundary)
{
    const QPolygonF five = closedRect(0, 0, 100, 50);
    const QPolygonF reversed = poly({QPointF(0, 0), QPointF(0, 50), QPointF(100, 50), QPointF(100, 0), QPointF(0, 0)});
    const QPolygonF four = poly({QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(0, 50)});
    // Same corners, but another one repeated: not the rectangle's five points.
    const QPolygonF otherRepeat = poly({QPointF(100, 0), QPointF(100, 50), QPointF(0, 50), QPointF(0, 0), QPointF(100, 0)});
    const std::vector<QPointF> boundary{QPointF(0, 0), QPointF(100, 50), QPointF(100, 25), QPointF(50, 50)};
    for (const QPointF &p : boundary) {
        EXPECT_TRUE(containsPredicate(five)(p)) << p.x() << ',' << p.y();
        EXPECT_TRUE(containsPredicate(reversed)(p)) << p.x() << ',' << p.y();
    }
    EXPECT_TRUE(containsPredicate(five)(QPointF(50, 25)));
    EXPECT_FALSE(containsPredicate(five)(QPointF(100.5, 25)));
    // The odd-even rule leaves the far edges out.
    EXPECT_FALSE(containsPredicate(four)(QPointF(100, 50)));
    EXPECT_FALSE(containsPredicate(otherRepeat)(QPointF(100, 50)));
    EXPECT_TRUE(containsPredicate(four)(QPointF(50, 25)));
    // An empty outline contains nothing, not even the origin.
    EXPECT_FALSE(containsPredicate(QPolygonF())(QPointF()));
}

// Open and closed rings are both accepted. Rejected are rings with fewer than three points,
// crossings, repeated neighbouring vertices, an outline that touches itself as at (5, 5), and
// shapes with next to no area.
TEST(SpaceOutlines, ValidPolygonsAreSimpleAndHaveArea)
{
    const ValidityCase cases[] = {
        {"empty", QPolygonF(), false},
        {"one point", poly({QPointF(1, 1)}), false},
        {"fewer than three points", poly({QPointF(0, 0), QPointF(10, 0)}), false},
        {"closed triangle", poly({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), QPointF(0, 0)}), true},
        {"open square", poly({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)}), true},
        {"closed square", closedRect(0, 0, 10, 10), true},
        {"self-crossing",
         poly({QPointF(0, 0), QPointF(10, 10), QPointF(10, 0), QPointF(0, 10), QPointF(0, 0)}), false},
        {"coincident vertices",
         poly({QPointF(0, 0), QPointF(10, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)}),
         false},
        {"pinched",
         poly({QPointF(0, 0), QPointF(10, 0), QPointF(5, 5), QPointF(10, 10), QPointF(0, 10), QPointF(5, 5),
                   QPointF(0, 0)}),
         false},
        {"collinear", poly({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(0, 0)}), false},
        {"area sum 0.001", poly({QPointF(0, 0), QPointF(1, 0), QPointF(0, 0.001), QPointF(0, 0)}), false},
        {"area sum 0.0021", poly({QPointF(0, 0), QPointF(1, 0), QPointF(0, 0.0021), QPointF(0, 0)}), true},
    };
    for (const ValidityCase &c : cases)
        EXPECT_EQ(isValidPolygon(c.polygon), c.valid) << c.name;
}

TEST(SpaceOutlines, AgreeWithShapelyAwayFromBoundaries)
{
    // The fixed seed repeats the sample on one toolchain. Another standard library may draw
    // different numbers from it, so the counts checked below are loose bounds, not exact values.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::uniform_real_distribution<double> centre(30, 70);
    std::uniform_real_distribution<double> sample(-20, 120);

    std::vector<QPolygonF> rings;
    for (int i = 0; i < 60; ++i) {
        QPolygonF ring;
        // Four to nine random corners joined in the order drawn, so both simple and crossing rings
        // turn up.
        const int n = 4 + int(random() % 6);
        for (int k = 0; k < n; ++k)
            ring << QPointF(coordinate(random), coordinate(random));
        ring << ring.first();
        rings.push_back(ring);
    }
    struct Pair
    {
        QPolygonF a, b;
        std::vector<QPointF> points;
    };
    // Star centres lie between 30 and 70 with radii up to 40, so the shapes stay within -10 to
    // 110. Samples from -20 to 120 therefore cover them and some space outside.
    std::vector<Pair> pairs(30);
    QJsonArray pairsJson;
    for (Pair &pair : pairs) {
        pair.a = randomStar(random, QPointF(centre(random), centre(random)));
        pair.b = randomStar(random, QPointF(centre(random), centre(random)));
        QJsonArray points;
        for (int k = 0; k < 100; ++k) {
            pair.points.emplace_back(sample(random), sample(random));
            // Takes the stored values back instead of drawing again, so Qt and Shapely test the
            // same point.
            points.append(QJsonArray{pair.points.back().x(), pair.points.back().y()});
        }
        pairsJson.append(QJsonArray{pointsJson(pair.a), pointsJson(pair.b), points});
    }
    std::vector<std::pair<QPolygonF, QPolygonF>> covers;
    for (int i = 0; i < 30; ++i) {
        const QPointF c(centre(random), centre(random));
        const QPolygonF outer = randomStar(random, c);
        QPolygonF inner;
        switch (i % 3) {
        case 0: // shrunk about the centre: inside
            // Every point of a star can be reached from its centre in a straight line, so a copy
            // at 0.4 of the size stays clear of the outline: a corner 10 away moves to 4 away.
            for (const QPointF &p : outer)
                inner << c + (p - c) * 0.4;
            break;
        case 1:
            inner = randomStar(random, QPointF(centre(random), centre(random)));
            break;
        default: // the same outline: all boundary
            inner = outer;
            break;
        }
        covers.emplace_back(outer, inner);
    }
    QJsonArray ringsJson, coversJson;
    for (const QPolygonF &ring : rings)
        ringsJson.append(pointsJson(ring));
    for (const auto &c : covers)
        coversJson.append(QJsonArray{pointsJson(c.first), pointsJson(c.second)});

    const QJsonObject oracle =
        runShapely(QJsonObject{{"rings", ringsJson}, {"pairs", pairsJson}, {"covers", coversJson}});
    // Stops here if Python gave no answers; otherwise missing values would read as false and zero
    // and be taken for results.
    ASSERT_EQ(oracle.value("simple").toArray().size(), int(rings.size()));

    int simple = 0;
    for (size_t i = 0; i < rings.size(); ++i) {
        const bool expected = oracle.value("simple").toArray().at(int(i)).toBool();
        simple += expected;
        EXPECT_EQ(isValidPolygon(rings[i]), expected) << "ring " << i;
    }
    // Guards the comparison above, which would show little if nearly all rings fell on the same
    // side.
    EXPECT_GT(simple, 3) << "the sample holds simple rings";
    EXPECT_LT(simple, int(rings.size()) - 3) << "and crossing ones";

    int boundaryPoints = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const QPolygonF united = pairs[i].a.united(pairs[i].b);
        const QPolygonF subtracted = pairs[i].a.subtracted(pairs[i].b);
        const QJsonArray answers = oracle.value("pairs").toArray().at(int(i)).toArray();
        for (size_t k = 0; k < pairs[i].points.size(); ++k) {
            const QJsonArray answer = answers.at(int(k)).toArray();
            const QPointF &p = pairs[i].points[k];
            // Close to a boundary rounding decides, and the two libraries may differ. Such points
            // are counted and left out, and the bound after the loop makes sure that few are.
            if (answer.at(2).toDouble() < 1e-6 || answer.at(3).toDouble() < 1e-6) {
                ++boundaryPoints;
                continue;
            }
            // With odd-even filling, a hole that the subtraction leaves inside a shape counts as
            // outside.
            EXPECT_EQ(united.containsPoint(p, Qt::OddEvenFill), answer.at(0).toBool()) << "pair " << i << " union";
            EXPECT_EQ(subtracted.containsPoint(p, Qt::OddEvenFill), answer.at(1).toBool())
                << "pair " << i << " difference";
        }
    }
    EXPECT_LT(boundaryPoints, 5);

    int inside = 0;
    for (size_t i = 0; i < covers.size(); ++i) {
        const QJsonArray answer = oracle.value("covers").toArray().at(int(i)).toArray();
        const bool expected = answer.at(0).toBool();
        // Counted before the skip below, so identical outlines add to it as well. The ten shrunken
        // copies alone reach the minimum of 10.
        inside += expected;
        // Outlines that meet may go either way.
        if (answer.at(1).toDouble() < 1e-6)
            continue;
        EXPECT_EQ(polygonContains(covers[i].first, covers[i].second), expected) << "covers " << i;
    }
    EXPECT_GE(inside, 10);
}

TEST_F(SpaceGeometryEdits, NewOutlinesKeepEverythingInside)
{
    const auto outer = space(parent);
    // The notch leaves out the child space alone.
    const QPolygonF notched = poly({QPointF(0, 0),   QPointF(200, 0),  QPointF(200, 200), QPointF(0, 200),
                            QPointF(0, 95),  QPointF(95, 95),  QPointF(95, 45),   QPointF(0, 45),
                            QPointF(0, 0)});
    const struct
    {
        const char *name;
        QPolygonF outline;
        bool valid;
    } cases[] = {
        {"everything inside", closedRect(0, 0, 180, 190), true},
        {"the static scene left out", closedRect(0, 0, 100, 100), false},
        {"the station left out", closedRect(0, 0, 200, 170), false},
        {"the instance left out", closedRect(15, 0, 185, 200), false},
        {"the child left out", notched, false},
        {"crossing", poly({QPointF(0, 0), QPointF(200, 200), QPointF(200, 0), QPointF(0, 200), QPointF(0, 0)}),
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidShape(*outer, c.outline, QPointF()), c.valid) << c.name;

    const auto inner = space(child);
    // The last argument is the space's new position in its parent. At 100 the child reaches 140
    // and fits within 200; at 170 it would reach 210.
    EXPECT_TRUE(isValidShape(*inner, closedRect(0, 0, 40, 40), QPointF(100, 100)));
    EXPECT_FALSE(isValidShape(*inner, closedRect(0, 0, 40, 40), QPointF(170, 170))) << "beyond the parent";

    // A space whose parent is missing skips the parent test.
    const ObjectId orphan = addOutlinedSpace(3, 27, QPointF(), closedRect(0, 0, 10, 10));
    EXPECT_TRUE(isValidShape(*space(orphan), closedRect(0, 0, 500, 500), QPointF(-300, 0)));

    const std::vector<QPointF> points = pointsInSpace(parent);
    // The comparison includes the order: instances, then scenes, then stations. If the Off scene
    // at (500, 500) counted, no outline tried above could be valid.
    EXPECT_EQ(points, (std::vector<QPointF>{QPointF(10, 10), QPointF(150, 150), QPointF(20, 180)}))
        << "the Off scene does not count";
    // The far corner belongs to the space because its outline has the five-point form. A space id
    // that does not exist contains no point.
    EXPECT_TRUE(isPointInSpaceId(QPointF(200, 200), parent));
    EXPECT_FALSE(isPointInSpaceId(QPointF(1, 1), 29));

    // The child ends at 90, so an outline of 100 encloses it, while one of 70 cuts through it,
    // which is not enough.
    EXPECT_TRUE(enclosedChildSpaces(parent, closedRect(0, 0, 100, 100)).testBit(child));
    EXPECT_FALSE(enclosedChildSpaces(parent, closedRect(0, 0, 70, 70)).testBit(child));
}

// The result is the allowed offset, not the final position: from x = 10 a move of 500 is cut to
// 190, which lands on the edge at 200. Both parts shrink by the same factor, so (-200, -100) from
// the centre becomes (-100, -50) and keeps its direction.
TEST_F(SpaceGeometryEdits, PointsStopOnTheOutline)
{
    const struct
    {
        const char *name;
        QPointF start, offset, allowed;
    } cases[] = {
        {"far outside stops on the edge", QPointF(10, 10), QPointF(500, 0), QPointF(190, 0)},
        {"inside is unchanged", QPointF(10, 10), QPointF(20, 30), QPointF(20, 30)},
        {"on the outline, outward", QPointF(200, 10), QPointF(10, 0), QPointF(0, 0)},
        {"on the outline, inward", QPointF(200, 10), QPointF(-10, 0), QPointF(-10, 0)},
        {"truncated toward zero", QPointF(10.2, 10), QPointF(500.7, 0.4), QPointF(189, 0)},
        {"diagonal through a corner edge", QPointF(100, 100), QPointF(-200, -100), QPointF(-100, -50)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(constrainPointMove(parent, c.start, c.offset), c.allowed) << c.name;
    // Without a space there is nothing to stop at, and the offset comes back untouched, fraction
    // included.
    EXPECT_EQ(constrainPointMove(29, QPointF(1, 1), QPointF(1000.5, 3)), QPointF(1000.5, 3)) << "no such space";
    // The mapping applies to every candidate.
    const auto doubled = [](const QPointF &offset) { return offset * 2; };
    // The returned offset is the mapped one, so a requested 5 gives 10.
    EXPECT_EQ(constrainPointMove(parent, QPointF(10, 10), QPointF(5, 0), doubled), QPointF(10, 0));
}

TEST_F(SpaceGeometryEdits, ChildSpacesMoveAsFarAsTheyFit)
{
    const auto inner = space(child);
    // The child ends at x = 90 and its parent at 200, which leaves 110 to the right. Upwards it
    // can move 50 before its top reaches 0.
    EXPECT_EQ(constrainSpaceMove(*inner, QPointF(200, 0)), QPointF(110, 0));
    EXPECT_EQ(constrainSpaceMove(*inner, QPointF(-10, 20)), QPointF(-10, 20));
    EXPECT_EQ(constrainSpaceMove(*inner, QPointF(0, -300)), QPointF(0, -50));
    // A child already reaching over its parent's edge fits nowhere.
    const ObjectId wide = addOutlinedSpace(4, parent, QPointF(180, 50), closedRect(0, 0, 40, 40));
    EXPECT_EQ(constrainSpaceMove(*space(wide), QPointF(5, 0)), QPointF(0, 0));
}
