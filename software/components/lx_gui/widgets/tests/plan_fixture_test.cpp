/*
 * Tests how a fixture on the plan is laid out, hit, selected and lit. A plan item picks a simple
 * or a composite renderer from its geometry and passes drawing and hit testing on to it; several
 * tests use a renderer directly to give it element ids of their own. Levels and colours come from
 * a shared feedback source filled with test elements, and a renderer takes them over when it is
 * asked to refresh. Tests with a real instance first store a model, then a fixture and an instance
 * made from it, and read the instance back after the last commit.
 */
#include "lx_gui/widgets/plan_fixture.h"

#include "lx_gui/plan/plan_feedback.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/command_round_trip.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/typed_access.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A feedback element whose level, colour and serial the test sets.
class TestFeedback : public Gui::FeedbackElement
{
public:
    explicit TestFeedback(quint32 id) : FeedbackElement(id, 0, nullptr) {}
    // Counts the calls and leaves level and colour alone, so a test can see which elements a
    // renderer asked to refresh.
    void refresh() override { ++refreshes; }
    uint8_t intensity() const override { return level; }
    std::optional<QColor> colour() const override { return shown; }
    void change(uint8_t newLevel, QColor newColour)
    {
        level = newLevel;
        shown = newColour;
        // Moves the serial on, which is how a renderer notices the change; setting the two fields
        // alone would go unseen.
        countChange();
    }
    uint8_t level = 0;
    QColor shown{Qt::white};
    int refreshes = 0;
};

// The plan's real feedback, every slot holding a test element.
class TestFeedbackSource
{
public:
    TestFeedbackSource()
    {
        // Fills the slots from 0 up to the capacity, which is what at() relies on.
        for (quint32 id = 0; id < Gui::PlanFeedback::Capacity; ++id)
            feedback.replaceElement(id, std::make_unique<TestFeedback>(id));
    }
    // The cast holds because the constructor put a TestFeedback into the slot; the id must be
    // below the capacity.
    TestFeedback &at(quint32 id) { return static_cast<TestFeedback &>(*feedback.element(id)); }
    Gui::PlanFeedback feedback;
};

// Takes the element selection from a plain set and counts context menus instead of opening them,
// so that neither needs a plan window.
class TestPlanFixture : public PlanFixture
{
public:
    using PlanFixture::PlanFixture;
    bool showsElementSelection() const override { return true; }
    bool isElementSelected(quint32 id) const override { return selectedElements.count(id) != 0; }
    void showContextMenu(const QPointF &, const QPoint &) override { ++menus; }
    std::set<quint32> selectedElements;
    int menus = 0;
};

// Cell positions are counted in cells with sixteen fraction bits: 65536 is one whole cell, here 10
// units. The four cells form a 20 x 20 square in the order top left, top right, bottom left,
// bottom right, which is also the order in which element ids are handed out.
PlanFixtureGeometry squareOfFour(qint32 kind = 1)
{
    PlanFixtureGeometry geometry;
    geometry.kind = kind;
    geometry.cellSize = QSize(10, 10);
    geometry.cells = {{0, 0}, {65536, 0}, {0, 65536}, {65536, 65536}};
    return geometry;
}

// Gives a test a standard project and its own feedback source. The source is a member, so it
// outlives the items and renderers a test body creates with a pointer to it.
class PlanFixtureItems : public OperationsTestSupport::CommandDatabase
{
protected:
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        CommandDatabase::SetUp();
        buildStandardProject();
    }
    // A fixture of a four-cell model with one instance of 10 x 10 cells.
    Archive::ObjectPtr<FixtureInstance> fourCellInstance(qint32 shape = 1, quint16 number = 40)
    {
        // The number goes into the model's key, so a test that stores two models in one project
        // has to pass two different numbers.
        FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, number, 0), false, 4);
        model.spec.shape = shape;
        model.spec.geometry = squareOfFour().cells;
        Archive::ObjectId modelId = 0, instanceId = 0;
        // Stored in a commit of its own, since the fixture below is made from the model's id.
        committed([&] { modelId = addObject(34, model.clone()); });
        buildIndex();
        committed([&] {
            const auto fixture = VastelOperations::newFixture(modelId);
            VastelOperations::FixtureInstanceTemplate instanceTemplate;
            instanceTemplate.spaceId = qint32(spaces[0]);
            instanceId = VastelOperations::createFixtureInstance(fixture->objectId(), QPointF(), instanceTemplate);
        });
        // The cell size is set once the instance exists. With 10 x 10 cells the instance covers
        // the same area as squareOfFour() does.
        committed([&] {
            const auto instance = Archive::editObject<FixtureInstance>(instanceId, db);
            instance->width = 10;
            instance->height = 10;
        });
        // Read back after the commits, so the caller sees the stored size.
        return Archive::getObject<FixtureInstance>(instanceId, db);
    }

    TestFeedbackSource source;
};

} // namespace

TEST_F(PlanFixtureItems, TheGeometryKindAndCellCountChooseTheRenderer)
{
    struct Case
    {
        qint32 kind;
        int cells;
        int renderer; // 0 none, 1 simple, 2 composite
    };
    // Kind 1 depends on the cell count: one cell is simple, two are composite. Kind 9 stays simple
    // even with four cells, and kinds 0, 5 and 10 get no renderer.
    const Case cases[] = {{1, 1, 1}, {1, 2, 2}, {4, 4, 2}, {9, 4, 1}, {5, 4, 0}, {0, 1, 0}, {10, 2, 0}};
    for (const Case &c : cases) {
        // Puts both numbers into one: kind 1 with 2 cells shows as 12.
        SCOPED_TRACE(c.kind * 10 + c.cells);
        PlanFixtureGeometry geometry = squareOfFour(c.kind);
        geometry.cells.resize(c.cells);
        PlanFixture item(&source.feedback);
        item.setFixtureModel(geometry, false);
        // Holds with or without a renderer, so it is checked before the cases part.
        EXPECT_TRUE(item.flags() & QGraphicsItem::ItemIsSelectable);
        EXPECT_EQ(item.fixtureId(), Archive::INVALID_OBJECT);
        // An item without a renderer must still answer the scene's calls: empty bounds, an empty
        // shape and a paint that leaves the image white.
        if (c.renderer == 0) {
            EXPECT_EQ(item.renderer(), nullptr);
            EXPECT_TRUE(item.boundingRect().isNull());
            EXPECT_TRUE(item.shape().isEmpty());
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionGraphicsItem option;
            item.paint(&painter, &option, nullptr);
            painter.end();
            EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white)) << "draws nothing";
            continue;
        }
        ASSERT_NE(item.renderer(), nullptr);
        EXPECT_EQ(item.renderer()->isComposite(), c.renderer == 2);
    }
}

TEST_F(PlanFixtureItems, CellsAreLaidOutHitAndSelectedByArea)
{
    PlanFixture item(&source.feedback);
    item.setFixtureModel(squareOfFour(), true);
    EXPECT_TRUE(item.stateBits() & PlanFixture::PreviewBit);
    EXPECT_EQ(item.renderer()->boundingRect(), QRectF(-0.5, -0.5, 20, 20)) << "a preview starts at (-0.5, -0.5)";
    item.setFixtureModel(squareOfFour(), false);
    // The cast is valid because kind 1 with four cells gets the composite renderer.
    auto *composite = static_cast<CompositePlanFixture *>(item.renderer());
    EXPECT_EQ(composite->boundingRect(), QRectF(-10, -10, 20, 20)) << "centred on the origin";
    EXPECT_EQ(item.shape().boundingRect(), QRectF(-10, -10, 20, 20));

    // The model preview has no element ids; a renderer with ids answers them.
    const PlanFixtureGeometry geometry = squareOfFour();
    // Sets the model again on the renderer itself, past the item, to give the cells ids that
    // differ from their indexes 0 to 3.
    composite->setModel(geometry, false, QSize(10, 10), {11, 12, 13, 14});
    struct Hit
    {
        QPointF point;
        uint32_t element;
    };
    const uint32_t none = 0xFFFFFFFF;
    // Centred on the origin, the top left cell covers -10 to 0 both ways, so (-5, -5) lies in its
    // middle. The last two points lie just outside the square, to the right and above.
    const Hit hits[] = {{{-5, -5}, 11}, {{5, -5}, 12}, {{-5, 5}, 13}, {{9, 9}, 14}, {{15, 0}, none}, {{0, -11}, none}};
    for (const Hit &h : hits)
        EXPECT_EQ(composite->elementAt(h.point, QTransform()), h.element) << h.point.x() << "," << h.point.y();
    // The transform moves the item by -10, so (-15, -15) maps back to (-5, -5), inside the first
    // cell.
    EXPECT_EQ(composite->elementAt(QPointF(-15, -15), QTransform::fromTranslate(-10, -10)), 11u)
        << "the point is mapped back through the transform";

    // Turns the bits into a list of ids in rising order, which makes a failed comparison readable.
    const auto ids = [](const bitvector &bits) {
        std::vector<size_t> out;
        for (auto id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
            out.push_back(id);
        return out;
    };
    // The result has 2000 bits however few cells the model has, because an element's id is its
    // index.
    EXPECT_EQ(composite->elementsIn(QRectF(-10, -10, 10, 10), QTransform(), 0).size(), 2000u);
    // The area spans x from -11 to 1 and y from -11 to 11. It holds the left column whole and cuts
    // a strip one unit wide off the right one, so mode 0 takes just 11 and 13.
    EXPECT_EQ(ids(composite->elementsIn(QRectF(-11, -11, 12, 22), QTransform(), 0)), (std::vector<size_t>{11, 13}));
    EXPECT_EQ(ids(composite->elementsIn(QRectF(-1, -1, 2, 2), QTransform(), 0)), std::vector<size_t>{})
        << "mode 0 needs all four corners";
    // The same small square round the origin touches the inner corner of each of the four cells.
    EXPECT_EQ(ids(composite->elementsIn(QRectF(-1, -1, 2, 2), QTransform(), 1)),
              (std::vector<size_t>{11, 12, 13, 14}))
        << "mode 1 needs an overlap";
    // In mode 2 a composite gives no elements, even for an area that holds the whole fixture.
    EXPECT_EQ(ids(composite->elementsIn(QRectF(-100, -100, 200, 200), QTransform(), 2)), std::vector<size_t>{});

    SimplePlanFixture simple(&source.feedback, nullptr);
    simple.setModel(squareOfFour(9), false, QSize(10, 10), {7});
    // A simple renderer stands for one element and ignores where the area or point lies, so even a
    // place far outside answers 7.
    EXPECT_EQ(ids(simple.elementsIn(QRectF(500, 500, 1, 1), QTransform(), 2)), std::vector<size_t>{7});
    EXPECT_EQ(simple.elementAt(QPointF(1000, 1000), QTransform()), 7u);
    // Without an id there is nothing to answer, and the set stays empty.
    simple.setModel(squareOfFour(9), false, QSize(10, 10), {});
    EXPECT_EQ(ids(simple.elementsIn(QRectF(), QTransform(), 0)), std::vector<size_t>{});
}

TEST_F(PlanFixtureItems, FeedbackIsTakenBySerialAndForcedOnDemand)
{
    // Starts with feedback hidden, where even a forced refresh does nothing and reports false.
    CompositePlanFixture composite(&source.feedback, nullptr);
    composite.setModel(squareOfFour(), false, QSize(10, 10), {1, 2, 3, 4});
    EXPECT_FALSE(composite.refreshFeedback(true)) << "nothing while feedback is hidden";
    composite.setHighlighted(true);
    EXPECT_EQ(source.at(1).refreshes, 1) << "showing forces an update";
    EXPECT_FALSE(composite.refreshFeedback(false)) << "serials unchanged";
    // Cell 3 has been refreshed once by the showing; the change makes it twice, while cell 2 stays
    // at one. The second call finds the serial already taken over and reports false.
    source.at(3).change(50, QColor(200, 0, 0));
    EXPECT_TRUE(composite.refreshFeedback(false));
    EXPECT_FALSE(composite.refreshFeedback(false));
    EXPECT_EQ(source.at(3).refreshes, 2);
    EXPECT_EQ(source.at(2).refreshes, 1) << "only the changed cell refreshes";
    // A forced refresh reports true each time, whether or not a serial has moved.
    EXPECT_TRUE(composite.refreshFeedback(true));
    EXPECT_TRUE(composite.refreshFeedback(true));

    // Replacing the model keeps feedback shown and the highlight mode.
    PlanFixture item(&source.feedback);
    item.setFixtureModel(squareOfFour(), false);
    item.setFeedbackShown(true);
    item.setHighlightMode(2);
    // The centred 20 x 20 square gains one unit on each side: from -10 to -11, and 22 wide.
    EXPECT_EQ(item.boundingRect(), QRectF(-11, -11, 22, 22)) << "grown by 1 while feedback shows";
    PlanFixtureGeometry one = squareOfFour(9);
    // Going from composite to simple needs a different renderer object, so the shown feedback and
    // the mode have to be carried over to it.
    item.setFixtureModel(one, false);
    EXPECT_FALSE(item.renderer()->isComposite());
    EXPECT_TRUE(item.renderer()->isHighlighted());
    EXPECT_EQ(item.renderer()->mode(), 2u);
}

TEST_F(PlanFixtureItems, APreviewIgnoresTheContextMenuAndAnInstanceShowsIt)
{
    const auto instance = fourCellInstance();
    QGraphicsScene scene(-50, -50, 100, 100);
    // Created with new because the scene takes ownership when the item is added.
    auto *below = new TestPlanFixture(&source.feedback);
    below->setFixtureInstance(*instance);
    EXPECT_EQ(below->instanceId(), instance->objectId());
    EXPECT_EQ(below->spaceKey(), qint32(spaces[0]));
    ASSERT_TRUE(below->renderer() && below->renderer()->isComposite());
    auto *preview = new TestPlanFixture(&source.feedback);
    preview->setFixtureModel(squareOfFour(), true);
    // Puts the preview on top, so that it is offered the event first; otherwise the lower item
    // would get the menu without the preview having ignored anything.
    preview->setZValue(1);
    scene.addItem(below);
    scene.addItem(preview);
    QGraphicsView view(&scene);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The point (2, 2) lies inside both items: the preview covers -0.5 to 19.5, the instance -10
    // to 10.
    const QPoint at = view.mapFromScene(QPointF(2, 2));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(preview->menus, 0);
    EXPECT_EQ(below->menus, 1) << "the event reached the item below";
}

// A model whose cells lie left of its origin (points round a centre): the
// cells are hit and drawn where its outline is, inside its rectangle.
TEST_F(PlanFixtureItems, CellsLeftOfTheOriginAreHitWhereTheOutlineIs)
{
    PlanFixtureGeometry geometry = squareOfFour();
    // The first cell starts one whole cell to the left of the origin, so the model spans x from
    // -10 to 10 before it is placed.
    geometry.cells = {{-65536, 0}, {0, 0}};
    const uint32_t none = 0xFFFFFFFF;
    // On the plan the cells move by half the size, 10 and 5, which puts the left edge at -20 and
    // the border between the cells at -10. A preview moves them by half a unit, so its left edge
    // is at -10.5 and the border at -0.5.
    const struct
    {
        const char *what;
        bool preview;
        QRectF bounds;
        QPointF first, second, outside;
    } cases[] = {
        {"on the plan", false, QRectF(-20, -5, 20, 10), {-15, 0}, {-5, 0}, {-25, 0}},
        {"as a preview", true, QRectF(-10.5, -0.5, 20, 10), {-5, 5}, {5, 5}, {-15, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CompositePlanFixture composite(&source.feedback, nullptr);
        composite.setModel(geometry, c.preview, QSize(10, 10), {11, 12});
        EXPECT_EQ(composite.boundingRect(), c.bounds);
        // The outline and the hit test must agree on the same point.
        EXPECT_TRUE(composite.path().contains(c.first));
        EXPECT_EQ(composite.elementAt(c.first, QTransform()), 11u);
        EXPECT_EQ(composite.elementAt(c.second, QTransform()), 12u);
        EXPECT_EQ(composite.elementAt(c.outside, QTransform()), none);
        // Uses the reported bounds as the selection area. Mode 0 wants whole cells, so a cell that
        // stuck out of the rectangle would drop out of the result.
        const bitvector all = composite.elementsIn(c.bounds, QTransform(), 0);
        EXPECT_TRUE(all.testBit(11) && all.testBit(12)) << "both cells lie inside the rectangle";
    }
}

// Square and round models are drawn alike, only their cells' outline
// differs.
TEST_F(PlanFixtureItems, SquareAndRoundModelsAreBothDrawn)
{
    const struct
    {
        qint32 shape;
        // Both models are stored in the same project, so their keys must differ.
        quint16 number;
        bool round;
    } cases[] = {{0, 41, false}, {1, 42, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shape);
        const auto instance = fourCellInstance(c.shape, c.number);
        const auto fixture = Archive::getObject<Fixture>(instance->fixture, db);
        const PlanFixtureGeometry geometry =
            planGeometryOf(*Archive::getObject<FixtureModel>(fixture->fixtureModelId(), db));
        // The flag is worked out from the stored model's shape, 0 for square and 1 for round, and
        // is not set by the test.
        EXPECT_EQ(geometry.round, c.round);
        QGraphicsScene scene(-12, -12, 24, 24);
        auto *item = new TestPlanFixture(&source.feedback);
        item->setFixtureInstance(*instance);
        scene.addItem(item);
        ASSERT_NE(item->renderer(), nullptr);
        EXPECT_TRUE(item->renderer()->isComposite());
        EXPECT_TRUE(item->shape().contains(QPointF(-5, -5)));
        QImage image(24, 24, QImage::Format_ARGB32);
        // A background that the cell is not drawn in, so any other colour at the pixel proves that
        // something was painted.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 24, 24), QRectF(-12, -12, 24, 24));
        painter.end();
        // The scene is drawn at scale 1 from -12, so pixel (7, 7) is scene point (-5, -5), the
        // middle of the first cell.
        EXPECT_NE(image.pixelColor(7, 7), QColor(Qt::magenta)) << "the first cell is drawn";
    }
}

// Cells that overlap: the overlap belongs to the fixture, and to the first
// of its cells.
TEST_F(PlanFixtureItems, OverlappingCellsAreInsideTheFixture)
{
    PlanFixtureGeometry geometry = squareOfFour();
    // Half-cell steps: centred, the three cells span -10 to 0, -5 to 5 and 0 to 10.
    geometry.cells = {{0, 0}, {32768, 0}, {65536, 0}};
    for (bool round : {false, true}) {
        SCOPED_TRACE(round);
        geometry.round = round;
        PlanFixture item(&source.feedback);
        item.setFixtureModel(geometry, false);
        auto *composite = static_cast<CompositePlanFixture *>(item.renderer());
        composite->setModel(geometry, false, QSize(10, 10), {11, 12, 13});
        // The points below lie where cells overlap. Under an odd-even fill, the default of
        // QPainterPath, an area covered twice counts as outside, so joining the cells' outlines
        // into one path as they are would leave holes there.
        ASSERT_EQ(composite->boundingRect(), QRectF(-10, -5, 20, 10));
        // Two cells over x = -3, three over x = 0, two over x = 3.
        for (const QPointF &point : {QPointF(-3, 0), QPointF(0, 0), QPointF(3, 0)})
            EXPECT_TRUE(item.shape().contains(point)) << point.x();
        // At x = -3 the first and second cells overlap, at x = 3 the second and third; the earlier
        // one in the list wins.
        EXPECT_EQ(composite->elementAt(QPointF(-3, 0), QTransform()), 11u);
        EXPECT_EQ(composite->elementAt(QPointF(3, 0), QTransform()), 12u);
    }
}

TEST_F(PlanFixtureItems, ACompositeDrawsItsCellsSelectedDimmedAndLit)
{
    const auto instance = fourCellInstance();
    QGraphicsScene scene(-12, -12, 24, 24);
    auto *item = new TestPlanFixture(&source.feedback);
    item->setFixtureInstance(*instance);
    scene.addItem(item);
    const QVector<quint32> elements = Archive::getObject<Fixture>(instance->fixture, db)->visibleElementIds();
    ASSERT_EQ(elements.size(), 4);
    // Selects the second element, the top right cell.
    item->selectedElements = {elements[1]};
    item->setFeedbackShown(true);
    source.at(elements[0]).change(100, QColor(255, 0, 0));
    source.at(elements[3]).change(50, QColor(0, 0, 255));
    // Takes over the two changes made above; without this call the cells would still be drawn with
    // their earlier values.
    item->updateFeedback();

    const auto render = [&](const QString &name) {
        QImage image(240, 240, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 240, 240), QRectF(-12, -12, 24, 24));
        painter.end();
        // The pictures are also written to the temporary folder for a look by eye; no check
        // depends on them.
        image.save(QDir::tempPath() + QLatin1Char('/') + name);
        return image;
    };
    // Scale 10: the cell of element i has its middle at (i%2 ? 170 : 70, i<2 ? 70 : 170).
    const QImage lit = render(QStringLiteral("plan_fixture_lit.png"));
    EXPECT_EQ(lit.pixelColor(70, 70), QColor(255, 0, 0)) << "full red";
    // The third element was never changed, so its level is still 0.
    EXPECT_EQ(lit.pixelColor(70, 170), QColor(0, 0, 0)) << "no feedback is black";
    EXPECT_EQ(lit.pixelColor(170, 170), QColor(0, 0, 127)) << "half blue, scaled in whole numbers";
    const QColor highlight = scene.palette().color(QPalette::Highlight);
    // Looks for the highlight colour along a short run of pixels instead of at one, so the exact
    // place and width of the edge do not matter.
    const auto edgeIn = [&](const QImage &image, int y, int from, int to) {
        for (int x = from; x <= to; ++x) {
            if (image.pixelColor(x, y) == highlight)
                return true;
        }
        return false;
    };
    // Scene x = 0 falls on pixel 120, so 120 to 130 is the left rim of the right-hand cells: row
    // 70 crosses the selected one, row 170 the fourth, which is not selected.
    EXPECT_TRUE(edgeIn(lit, 70, 120, 130)) << "the selected element's cell has an edge";
    EXPECT_FALSE(edgeIn(lit, 170, 120, 130)) << "the unselected one has none";

    item->setDimmed(true);
    EXPECT_DOUBLE_EQ(item->opacity(), 0.25);
    const QImage dimmed = render(QStringLiteral("plan_fixture_dimmed.png"));
    const QColor faded = dimmed.pixelColor(70, 70);
    // Red is 255 in both the cell and the white behind it and cannot change. Green is 0 in the
    // cell, so a quarter of it over three quarters of white gives about 191; the tolerance of 2
    // allows for rounding.
    EXPECT_EQ(faded.red(), 255);
    EXPECT_NEAR(faded.green(), 191, 2) << "a quarter of the red over white";
    item->setDimmed(false);
    EXPECT_DOUBLE_EQ(item->opacity(), 1.0);
}
