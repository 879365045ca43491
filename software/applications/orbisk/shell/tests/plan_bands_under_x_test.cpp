// Rubber bands and clicks on the main window's plan with a real pointer on a
// real X server. A band begins wherever the press finds no object to take:
// inside a space, on the project's canvas between spaces, on the surround;
// in any direction and at any zoom it selects the fixtures it meets, drawn
// over them. What the plan draws selected stays what the selection holds.
// While a static scene is edited, a band and an Alt click pick the elements
// of the scene's fixtures.

#include "plan_under_x_fixture.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_objects/fixture_element.h"

#include <QImage>
#include <QTimer>

#include <optional>

namespace editing_while_simulated {

namespace {

class BandsOnThePlan : public PlanOfTheWindowUnderX
{
protected:
    // xdotool steps: the pointer to a plan point, then a pause.
    QStringList to(const QPointF &planPoint, double pause = 0.1) const
    {
        const QPoint p = onScreen(planPoint);
        return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("sleep"),
                QString::number(pause, 'f', 2)};
    }
    // A press at one plan point, a move through another, held at the last
    // for the given time, and the release there.
    QStringList band(const QPointF &from, const QPointF &to_, double hold = 0.3) const
    {
        return to(from) << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep")
                        << QStringLiteral("0.2") << to((from + to_) / 2) << to(to_, hold) << QStringLiteral("mouseup")
                        << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
    }
    void run(const QStringList &steps) { runPointer(engine(), steps); }
    void showAt(double scale, const QPointF &centre)
    {
        view->setTransform(QTransform::fromScale(scale, scale));
        view->centerOn(centre);
        QCoreApplication::processEvents();
    }
    void only(quint32 instance)
    {
        engine()->selectionManager()->selectFixtureInstance(instance, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }
    // The plan's items whose drawn selection differs from the selection's.
    std::string drawnWrongly() const
    {
        const LumekPlanScene *plan = engine()->planScene();
        const LumekSelectionManager *selection = engine()->selectionManager();
        std::string wrong;
        const auto check = [&](const QGraphicsItem *item, const char *kind, Archive::ArrayId array, ObjectId id) {
            if (item && item->isSelected() != selection->isSelected(array, id))
                wrong += std::string(kind) + " " + std::to_string(id) + (item->isSelected() ? " drawn" : " not drawn") +
                         " selected; ";
        };
        for (const auto &entry : plan->fixtureItemMap())
            check(entry.second, "instance", FixtureInstance::ARRAY_ID, entry.first);
        for (ObjectId space : {hall, foyer})
            check(plan->spaceItem(space), "space", Space::ARRAY_ID, space);
        for (ObjectId scene : {hallScene, foyerScene, dynamicScene, timelineScene})
            check(plan->sceneItem(scene), "scene", Scene::ARRAY_ID, scene);
        return wrong;
    }
    QPointF middleOf(quint32 instance) const
    {
        return engine()->planScene()->fixtureItem(instance)->sceneBoundingRect().center();
    }
};

// Bands over the hall's fixtures (40 wide at plan x 200, 300 and 400, y 200)
// begun on plan that shows no object under the press, each with the foyer's
// dimmer selected before.
TEST_F(BandsOnThePlan, ABandBeginsInsideAndBetweenSpacesInAnyDirectionAtAnyZoom)
{
    if (!runsHere())
        return;
    const std::vector<quint32> ab{dimmerA.instance, dimmerB.instance};
    const struct
    {
        const char *what;
        double scale;
        QPointF centre, from, to;
        std::vector<quint32> want;
    } bands[] = {
        {"inside the hall, down and right", 0.5, {700, 300}, {150, 150}, {340, 240}, ab},
        {"inside the hall, up and left", 0.5, {700, 300}, {340, 240}, {150, 150}, ab},
        {"inside the hall, down and left", 0.5, {700, 300}, {340, 150}, {150, 240}, ab},
        {"inside the hall, up and right", 0.5, {700, 300}, {150, 240}, {340, 150}, ab},
        {"from the canvas between the spaces", 0.5, {700, 300}, {1350, 400}, {350, 150}, {colourA.instance}},
        {"zoomed in on the dimmers", 2, {300, 200}, {230, 150}, {290, 230}, {dimmerB.instance}},
        {"zoomed out, from the canvas below the hall", 0.25, {1300, 400}, {1350, 750}, {150, 150},
         {dimmerA.instance, dimmerB.instance, colourA.instance}},
    };
    for (const auto &row : bands) {
        showAt(row.scale, row.centre);
        ASSERT_TRUE(view->viewport()->rect().contains(view->mapFromScene(row.from))) << row.what;
        ASSERT_TRUE(view->viewport()->rect().contains(view->mapFromScene(row.to))) << row.what;
        only(dimmerF.instance);
        run(band(row.from, row.to));
        EXPECT_EQ(selectedInstances(), row.want) << row.what;
        EXPECT_EQ(engine()->planScene()->interaction(), 0) << row.what;
        EXPECT_EQ(engine()->planScene()->selectionItem()->scene(), nullptr) << row.what << ": the band is gone";
    }
}

// The band is drawn over what it covers, a scene's marker too, in its tint:
// alpha 70 of (49, 106, 197) over what was drawn there before.
TEST_F(BandsOnThePlan, TheBandTintsTheCanvasAndTheMarkersItCovers)
{
    if (!runsHere())
        return;
    // The view well clear of its edges, where the band would scroll it.
    showAt(0.5, QPointF(700, 450));
    const QRectF markerRect = engine()->planScene()->sceneItem(hallScene)->sceneBoundingRect();
    const QPointF marker = markerRect.center(), bare(markerRect.left() - 30, markerRect.center().y());
    const QPoint atMarker = view->mapFromScene(marker), atBare = view->mapFromScene(bare);
    const QPointF from = markerRect.topLeft() - QPointF(60, 30), to_ = markerRect.bottomRight() + QPointF(30, 10);
    ASSERT_TRUE(view->viewport()->rect().adjusted(20, 20, -20, -20).contains(view->mapFromScene(to_)));
    const QImage before = view->viewport()->grab().toImage();
    QImage during;
    // Taken while the pointer holds still at the band's far corner.
    QTimer::singleShot(1000, view, [&] { during = view->viewport()->grab().toImage(); });
    run(band(from, to_, 1.2));
    ASSERT_FALSE(during.isNull());
    during.save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) + QStringLiteral("/plan_band_drawn.png"));
    const auto tinted = [](QColor under) {
        const double a = 70 / 255.0;
        return QColor(qRound(under.red() * (1 - a) + 49 * a), qRound(under.green() * (1 - a) + 106 * a),
                      qRound(under.blue() * (1 - a) + 197 * a));
    };
    const auto near = [](const QColor &got, const QColor &want) {
        return std::abs(got.red() - want.red()) <= 3 && std::abs(got.green() - want.green()) <= 3 &&
               std::abs(got.blue() - want.blue()) <= 3;
    };
    for (const QPoint &at : {atBare, atMarker}) {
        const QColor was = before.pixelColor(at), want = tinted(was), got = during.pixelColor(at);
        EXPECT_TRUE(near(got, want)) << "at " << at.x() << ", " << at.y() << ": " << got.name().toStdString()
                                     << " over " << was.name().toStdString() << ", not " << want.name().toStdString();
    }
    EXPECT_NE(before.pixelColor(atMarker), before.pixelColor(atBare)) << "the marker is drawn there";
}

// Clicks and a band, each followed by what the plan draws: a click on the
// surround leaves the selected space selected, and drawn so.
TEST_F(BandsOnThePlan, ThePlanDrawsSelectedWhatTheSelectionHolds)
{
    if (!runsHere())
        return;
    showAt(0.5, QPointF(700, 300));
    const QStringList click{QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("sleep"),
                            QStringLiteral("0.3")};
    const QStringList ctrlClick{QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                                QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("ctrl"),
                                QStringLiteral("sleep"), QStringLiteral("0.3")};
    const QPointF marker = engine()->planScene()->sceneItem(hallScene)->sceneBoundingRect().center();
    const struct
    {
        const char *what;
        QStringList steps;
        // Whether the hall is selected afterwards, where that is the point.
        std::optional<bool> hall;
    } steps[] = {
        {"a click inside the hall", to(QPointF(700, 300)) + click, true},
        {"a click on the surround", to(QPointF(-40, -40)) + click, true},
        {"a click on a dimmer", to(middleOf(dimmerA.instance)) + click, {}},
        {"a Ctrl click on the colour fixture", to(middleOf(colourA.instance)) + ctrlClick, {}},
        {"a click on a scene's marker", to(marker) + click, {}},
        {"a band inside the hall", band(QPointF(150, 150), QPointF(340, 240)), {}},
        {"a Ctrl click on the hall", to(QPointF(700, 300)) + ctrlClick, {}},
    };
    for (const auto &step : steps) {
        run(step.steps);
        EXPECT_EQ(drawnWrongly(), "") << "after " << step.what;
        if (step.hall) {
            EXPECT_EQ(engine()->selectionManager()->isSelected(Space::ARRAY_ID, hall), *step.hall) << step.what;
        }
    }
}

// The hall's static scene in the editor: a band from the foyer over its
// dimmer to the hall's middle fixture picks the elements of the hall's two
// fixtures it meets only, and the editor stays open; an Alt click picks the
// element under the pointer alone.
TEST_F(BandsOnThePlan, InTheStaticSceneEditorABandAndAnAltClickPickElements)
{
    if (!runsHere())
        return;
    engine()->sceneEditor()->editScene(hallScene);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), hallScene);
    showAt(0.5, QPointF(1000, 300));
    engine()->selectionManager()->clearSelection(FixtureElement::ARRAY_ID);
    QCoreApplication::processEvents();

    // The foyer's dimmer at plan x 1500, the hall's at 200 and 300, its
    // colour fixture at 400.
    run(band(QPointF(1550, 240), QPointF(250, 150)));
    EXPECT_EQ(selected(FixtureElement::ARRAY_ID), (std::vector<ObjectId>{dimmerB.element, colourA.element}));
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), hallScene);

    run(to(middleOf(colourA.instance)) << QStringLiteral("keydown") << QStringLiteral("alt") << QStringLiteral("click")
                                       << QStringLiteral("1") << QStringLiteral("keyup") << QStringLiteral("alt")
                                       << QStringLiteral("sleep") << QStringLiteral("0.3"));
    EXPECT_EQ(selected(FixtureElement::ARRAY_ID), std::vector<ObjectId>{colourA.element});
    engine()->sceneEditor()->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
}

} // namespace

} // namespace editing_while_simulated
