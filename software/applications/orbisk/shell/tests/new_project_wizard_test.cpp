// The new-project wizard and its in-memory models, driven page by page over
// the running engine: what the canvas and background models keep, the
// behaviour cards, the function limit over a library of the test's own,
// the page flow, Cancel and Finish, and the answers it hands over.
#include "canvas_image_files.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/controller/prepare_controller_helper_module.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/helpers/project_properties/project_properties_pages.h"
#include "orbisk/helpers/set_location/choose_city_helper_page.h"
#include "orbisk/helpers/new_project/new_project_background_element_model.h"
#include "orbisk/helpers/new_project/new_project_behaviour_page.h"
#include "orbisk/helpers/new_project/new_project_canvas_property_model.h"
#include "orbisk/helpers/new_project/new_project_controller_page.h"
#include "orbisk/helpers/new_project/new_project_helper.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/lumek_project_initialiser.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include "lx_objects/project_properties.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/warning_sink.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// ---- The background list in memory -------------------------------------

class NewProjectBackgrounds : public ::testing::Test
{
protected:
    NewProjectCanvasPropertyModel canvas;
    // The three members form a chain: the property model is built over the canvas and the element
    // model over the property model. Members are built in the order they are declared, so this
    // order has to stay.
    BackgroundElementPropertyModel buffer{&canvas};
    NewProjectBackgroundElementModel model{&buffer};
    QTemporaryDir folder;

    // Elements told apart by their x position: element i stands at (i, 0).
    void fill(int n, const QString &path = QString())
    {
        // Each new element goes on top of the list, so after fill(3) the x positions read 0, 1, 2
        // from the bottom up. With the default empty path the elements have no image, which is
        // enough for tests of order.
        for (int i = 0; i < n; ++i) {
            BackgroundElement element;
            element.name = path;
            element.position = QPointF(i, 0);
            model.createElement(element);
        }
    }
    std::vector<int> order() const
    {
        std::vector<int> out;
        // Reads the x positions from the bottom of the list to the top. As fill() gave element i
        // the position i, the result tells which original element now stands at each place.
        for (int i = 0; i < model.count(); ++i)
            out.push_back(int(model.element(i)->position.x()));
        return out;
    }
    std::vector<int> selected() const
    {
        std::vector<int> out;
        // These are places in the list and not the elements' x positions. After a move the two
        // differ, and the tests compare both.
        for (int i = 0; i < model.count(); ++i)
            if (model.isSelected(i))
                out.push_back(i);
        return out;
    }
    static BackgroundElementModel::IdSet ids(std::initializer_list<int> list)
    {
        // The set marks elements by their place in the list at the time of the call, so it has to
        // be made anew after the list has changed.
        BackgroundElementModel::IdSet set = BackgroundElementModel::emptyIds();
        for (int i : list)
            set.set(size_t(i));
        return set;
    }
    QString image(const char *name, QSize size)
    {
        return CanvasImages::write(QDir(folder.path()), QString::fromLatin1(name), size, Qt::darkCyan);
    }
};

TEST_F(NewProjectBackgrounds, ZOrderMovesByListIndex)
{
    enum Op { Raise, Lower, Top, Bottom };
    struct Case
    {
        const char *what;
        int count;
        Op op;
        std::initializer_list<int> moved;
        std::vector<int> order;
        std::vector<int> selected;
    };
    // The selection goes with the moved elements. Bringing 0 and 2 of four to the top gives 1, 3,
    // 0, 2: the pair keeps its own order and is now selected at places 2 and 3. Lowering the
    // bottom element changes nothing and still leaves it selected.
    const Case cases[] = {
        {"lower the second of three", 3, Lower, {1}, {1, 0, 2}, {0}},
        {"lower the bottom one", 3, Lower, {0}, {0, 1, 2}, {0}},
        {"raise the first of three", 3, Raise, {0}, {1, 0, 2}, {1}},
        {"raise the second of three", 3, Raise, {1}, {0, 2, 1}, {2}},
        {"bring 0 and 2 of four to the top", 4, Top, {0, 2}, {1, 3, 0, 2}, {2, 3}},
        {"send the top of four to the bottom", 4, Bottom, {3}, {3, 0, 1, 2}, {0}},
    };
    for (const Case &c : cases) {
        // The expected orders name the elements 0 to count - 1, so each case needs a list of its
        // own that fill() has numbered from 0 again.
        model.clearElements();
        fill(c.count);
        const auto set = ids(c.moved);
        switch (c.op) {
        case Raise: model.raiseElements(set); break;
        case Lower: model.lowerElements(set); break;
        case Top: model.bringElementsToTop(set); break;
        case Bottom: model.sendElementsToBottom(set); break;
        }
        EXPECT_EQ(order(), c.order) << c.what;
        EXPECT_EQ(selected(), c.selected) << c.what;
    }
}

TEST_F(NewProjectBackgrounds, AddsSelectOnlyTheNewOneAndDeletesCloseTheGap)
{
    fill(3);
    // Each added element replaces the selection, so of three only the last one, at place 2, is
    // selected.
    EXPECT_EQ(selected(), std::vector<int>{2});
    model.deleteElements(model.selection());
    EXPECT_EQ(order(), (std::vector<int>{0, 1}));
    // After a delete nothing is selected. The selection doesn't pass to a neighbour, so a second
    // delete can't remove an element the user had not picked.
    EXPECT_TRUE(selected().empty());
    // Deleting nothing changes nothing.
    model.deleteElements(ids({}));
    EXPECT_EQ(model.count(), 2);
    // The copies handed over are the list, bottom first.
    const std::vector<BackgroundElement> taken = model.takeElements();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].position, QPointF(1, 0));
}

TEST_F(NewProjectBackgrounds, OneFileOneResourceIdForTheWizardsLife)
{
    const QString a = image("a.png", QSize(10, 10));
    const QString b = image("b.png", QSize(10, 10));
    fill(2, a);
    const QUuid first = model.element(0)->imageId;
    EXPECT_FALSE(first.isNull());
    // The id goes with the file path: two elements naming one file share it, so the project later
    // needs to store that image once.
    EXPECT_EQ(model.element(1)->imageId, first);

    BackgroundElement other = *model.element(1);
    other.name = b;
    // Changing the file through a replacement has to give the element another id, while the other
    // element, which still names the first file, keeps its own.
    model.replaceElement(1, other);
    EXPECT_NE(model.element(1)->imageId, first);
    EXPECT_EQ(model.element(0)->imageId, first);

    // Deleted and added again, the file keeps its id.
    model.clearElements();
    fill(1, a);
    EXPECT_EQ(model.element(0)->imageId, first);
}

TEST_F(NewProjectBackgrounds, TheListStopsAtTheProjectsCapacity)
{
    std::vector<CapacityWarningText> warnings;
    const WarningTextSink previous = setWarningSink([&](const CapacityWarningText &w) { warnings.push_back(w); });
    fill(BackgroundElementModel::Capacity);
    EXPECT_TRUE(warnings.empty());
    BackgroundElement more;
    more.position = QPointF(9999, 0);
    model.createElement(more);
    // Put back before the first assert, because a failing assert would leave the test with a sink
    // that writes into a vector that is gone.
    setWarningSink(previous);
    EXPECT_EQ(model.count(), BackgroundElementModel::Capacity);
    ASSERT_EQ(warnings.size(), 1u);
    // The 0 is the room left, capacity minus count. The element at x = 9999 was turned away whole,
    // so the count stays at the capacity.
    EXPECT_EQ(warnings[0].informativeText, QStringLiteral("You can only create 0 more background elements in this project."));
    // The last one added is still the one selected: no bit past the set.
    EXPECT_EQ(selected(), std::vector<int>{BackgroundElementModel::Capacity - 1});
}

TEST_F(NewProjectBackgrounds, FitToBackgroundReachesTheFarEdges)
{
    // Fitting reads the elements through this link, so it has to be set before the first
    // fitToBackground().
    canvas.setBackgroundModel(&model);
    const QSize before = canvas.value(CanvasPropertyModel::Size).toSize();
    // Nothing to fit to: no change.
    EXPECT_FALSE(canvas.fitToBackground());
    // A file that is gone, and one that is no image, add nothing.
    BackgroundElement gone;
    gone.name = QDir(folder.path()).filePath(QStringLiteral("gone.png"));
    model.createElement(gone);
    BackgroundElement junk;
    junk.name = CanvasImages::writeBytes(QDir(folder.path()), QStringLiteral("junk.png"), "not an image");
    model.createElement(junk);
    // Two elements are in the list now, yet neither has an image whose size could be read. The
    // result is the same as for an empty list: false, with the canvas size as it was.
    EXPECT_FALSE(canvas.fitToBackground());
    EXPECT_EQ(canvas.value(CanvasPropertyModel::Size).toSize(), before);

    struct Case
    {
        QSize pixels;
        QPointF at;
        double scale;
        QSize canvas;
    };
    // The far edge is the position plus the pixel size times the scale. The first case gives 100 +
    // 1000 * 1.0 = 1100 by 50 + 800 * 1.0 = 850, the second 0 + 2000 * 0.5 = 1000 by 0 + 1000 *
    // 0.5 = 500.
    const Case cases[] = {
        {{1000, 800}, {100, 50}, 1.0, {1100, 850}},
        {{2000, 1000}, {0, 0}, 0.5, {1000, 500}},
    };
    for (const Case &c : cases) {
        model.clearElements();
        BackgroundElement element;
        // Both cases write to the same path with different pixel sizes. If the size from the first
        // round were remembered by path, the second would come out as 500 by 400 instead of 1000
        // by 500.
        element.name = image("fit.png", c.pixels);
        element.position = c.at;
        element.scale = c.scale;
        model.createElement(element);
        EXPECT_TRUE(canvas.fitToBackground());
        EXPECT_EQ(canvas.value(CanvasPropertyModel::Size).toSize(), c.canvas) << c.pixels.width();
    }
}

// ---- The wizard over the running engine ---------------------------------

class NewProjectWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the wizard is made, because its constructor already reads the
        // fixtures kept by an earlier run. Leftovers would start the test with models selected.
        settings().clearGroup(QStringLiteral("NewProject/Fixtures"), false);
        wizard = std::make_unique<NewProjectHelper>(engine());
        ASSERT_TRUE(wizard->start());
    }
    void TearDown() override { wizard.reset(); }

    static LumekAppEngine *engine() { return ShellTest::app().engine(); }
    static VersionedSettings &settings() { return *engine()->versionedSettings(); }
    HelperPageId current() const { return wizard->currentPageId(); }
    HelperPage *page() const { return wizard->currentPage(); }
    void next()
    {
        HelperPage *shown = page();
        ASSERT_NE(shown, nullptr);
        // Some pages bring their own action for the Next button, and it takes the place of the
        // wizard's plain step. Calling nextPage() for every page would miss what such an action
        // does. The events are processed so that anything it queued has happened before the test
        // looks.
        if (shown->nextHandler())
            shown->nextHandler()();
        else
            wizard->nextPage(current());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<NewProjectHelper> wizard;
};

TEST_F(NewProjectWizard, TheEditionsFeaturesGiveSixCheckpoints)
{
    // The six checkpoints hold for an edition with both features on. These asserts make a
    // different edition fail here, with a clear reason, and not in the list comparison.
    ASSERT_TRUE(wizard->featureOn(NewProjectHelper::TagsFeature));
    ASSERT_TRUE(wizard->featureOn(NewProjectHelper::SchedulingFeature));
    const std::vector<std::pair<HelperPageId, const char *>> expected = {
        {0, "Profile"}, {1, "Fixtures"}, {7, "Canvas"}, {12, "Behaviour"}, {13, "Location"}, {16, "Device"}};
    const auto &checkpoints = wizard->checkpoints();
    ASSERT_EQ(checkpoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(wizard->checkpointTitle(expected[i].first), QString::fromLatin1(expected[i].second));
        EXPECT_FALSE(wizard->checkpointDescription(expected[i].first).isEmpty());
    }
    EXPECT_EQ(wizard->checkpointDescription(16), QStringLiteral("Select the output device"));
    // Page 2 lies between the checkpoints 1 and 7 and is no checkpoint itself, so it has no title
    // in the strip.
    EXPECT_TRUE(wizard->checkpointTitle(2).isEmpty());
    EXPECT_EQ(wizard->finishButtonText(), QStringLiteral("Create Project"));
    EXPECT_EQ(current(), NewProjectHelper::ProfilePage);
}

TEST_F(NewProjectWizard, EachPageShowsItsButtons)
{
    using namespace HelperButton;
    const std::vector<std::pair<HelperPageId, HelperNavigationMask>> masks = {
        {0, Next | Finish | Cancel}, {1, Back | Next | Finish | Cancel}, {5, Back | Next | Cancel}, {6, Cancel},
        {9, Next | Cancel},          {10, Back | Next | Cancel},         {11, Back | Finish | Cancel},
        {16, Back | Finish | Cancel}};
    for (const auto &entry : masks) {
        // The wizard already stands on page 0 when the loop begins, so that page is read without a
        // move. The others are reached directly and not by walking, as the masks belong to the
        // pages and not to the way taken.
        if (current() != entry.first) {
            ASSERT_TRUE(wizard->setCurrentPage(entry.first)) << entry.first;
        }
        EXPECT_EQ(page()->buttonMask(), entry.second) << entry.first;
    }
    // The image steps lock the checkpoint strip.
    for (HelperPageId locked : {6, 9, 10, 11}) {
        wizard->setCurrentPage(locked);
        EXPECT_TRUE(page()->flags() & HelperPage::CheckpointsLocked) << locked;
    }
    // setCurrentPage() can answer false. returnToPage() is then tried as the second way to the
    // page, and the test stops only if that fails too.
    if (!wizard->setCurrentPage(13)) {
        ASSERT_TRUE(wizard->returnToPage(13));
    }
    ASSERT_EQ(current(), 13);
    EXPECT_EQ(page()->nextText(), QStringLiteral("Skip this"));
    if (!wizard->setCurrentPage(14)) {
        ASSERT_TRUE(wizard->returnToPage(14));
    }
    EXPECT_EQ(page()->nextText(), QStringLiteral("Custom..."));
    wizard->setCurrentPage(11);
    EXPECT_EQ(page()->finishText(), QStringLiteral("Commit"));
    // With no controller chosen, page 16 is ready: Finish is offered.
    wizard->setCurrentPage(16);
    // This is a different mask from the page's own. buttonMask() for page 16 was Back, Finish and
    // Cancel, while the wizard's navigation mask is Next and Finish. Finish is in both.
    EXPECT_EQ(wizard->navigationMask(), Next | Finish);
}

TEST_F(NewProjectWizard, NextWalksTheCheckpointsAndSkipClearsTheLocation)
{
    const std::vector<HelperPageId> road = {0, 1, 7, 12, 13, 16};
    // A site chosen earlier, then skipped.
    LocationData site;
    site.latitude = GeoCoord::fromDegrees(51.5);
    site.longitude = GeoCoord::fromDegrees(-0.1);
    wizard->locationModel()->setLocation(site);
    // Checked before the walk, so that the empty location at the end is known to come from
    // skipping and not from a site that was never set.
    ASSERT_TRUE(wizard->locationModel()->location().isSet());
    // Five steps lead over the six pages. Every page is checked before it is left, so a wrong turn
    // is reported where it happens. The step away from 13, whose button reads Skip this, is the
    // one that has to drop the site.
    for (size_t i = 0; i + 1 < road.size(); ++i) {
        ASSERT_EQ(current(), road[i]);
        next();
    }
    EXPECT_EQ(current(), 16);
    EXPECT_FALSE(wizard->locationModel()->location().isSet());
    // The image road: no unit skips the scale page.
    wizard->canvasModel()->setValue(CanvasPropertyModel::Units, QVariant::fromValue(Tarnix::UnitNone));
    // The argument says which page the step starts from, so this works although the wizard stands
    // on page 16. Without a unit there is nothing to scale by and page 9 leads straight to 11;
    // with millimetres it leads to page 10 first.
    wizard->nextPage(9);
    EXPECT_EQ(current(), 11);
    wizard->canvasModel()->setValue(CanvasPropertyModel::Units, int(Tarnix::UnitMillimeters));
    wizard->nextPage(9);
    EXPECT_EQ(current(), 10);
}

TEST_F(NewProjectWizard, CancelStepsBackFromTheImageAndDownloadSteps)
{
    struct Case
    {
        HelperPageId from;
        bool closes;
        HelperPageId to;
    };
    // For the inner steps cancel() returns false and moves to an earlier page: 6 goes to 5, and 9,
    // 10 and 11 all go to 7. From 0 and 16 it returns true and the current page stays, which is
    // why one wizard can serve all the cases.
    const Case cases[] = {{6, false, 5}, {9, false, 7}, {10, false, 7}, {11, false, 7}, {0, true, 0}, {16, true, 16}};
    for (const Case &c : cases) {
        // Cancelling page 6 is expected to lead to 5, so the test goes there first and reaches 6
        // the way a user would.
        if (c.from == 6)
            wizard->setCurrentPage(5);
        if (current() != c.from && !wizard->setCurrentPage(c.from)) {
            ASSERT_TRUE(wizard->returnToPage(c.from)) << c.from;
        }
        EXPECT_EQ(wizard->cancel(), c.closes) << c.from;
        EXPECT_EQ(current(), c.to) << c.from;
    }
}

TEST_F(NewProjectWizard, BehaviourCardsReadInTheirOrderAndGiveKindsAscending)
{
    NewProjectBehaviourPage *behaviour = wizard->behaviourPage();
    ASSERT_NE(behaviour, nullptr);
    // The order on the page is not the order of the kinds: kind 4 stands before 3, and 6 and 8
    // follow. Tests that use cards() by index therefore mean the place, so index 4 is kind 6.
    const std::vector<std::pair<quint8, const char *>> cards = {{1, "Day or night"}, {2, "24-hour rhythm"},
                                                                {4, "Opening times"}, {3, "Type of day"},
                                                                {6, "Season"},        {8, "Rotary dial"}};
    ASSERT_EQ(behaviour->cards().size(), int(cards.size()));
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(behaviour->cards()[int(i)].kind, cards[i].first);
        EXPECT_EQ(behaviour->cards()[int(i)].card->text(), QString::fromUtf8(cards[i].second));
        EXPECT_FALSE(behaviour->cards()[int(i)].action->isChecked());
    }
    EXPECT_TRUE(behaviour->checkedKinds().empty());
    // The cards are clicked in descending order of kind. checkedKinds() returns a set, so 1 comes
    // before 6 whatever the order of the clicks.
    behaviour->cards()[4].card->click(); // Season first
    behaviour->cards()[0].card->click();
    EXPECT_EQ(behaviour->checkedKinds(), (std::set<quint8>{1, 6}));
}

TEST_F(NewProjectWizard, FinishKeepsTheChoiceForTheNextRunAndHandsOverEveryAnswer)
{
    // A key of the shipped library, so the initialiser names it by UUID too.
    const FixtureLibrary *library = engine()->fixtureLibrary();
    ASSERT_NE(library, nullptr);
    FixtureModelKey chosen;
    // Takes the first library model that stays within the limit of 64 functions by itself. A model
    // over the limit would make the wizard ask, and this test has nobody to answer.
    for (const FixtureLibraryEntry &entry : library->entries()) {
        if (entry.key.isLibraryKey() && NewProjectHelper::countFunctions(library, {entry.key}) <= 64) {
            chosen = entry.key;
            break;
        }
    }
    ASSERT_TRUE(chosen.isValid());
    wizard->fixtureSelection()->setSelected(chosen, true);
    wizard->profileModel()->setProfile(QStringLiteral("Atrium"), QStringLiteral("Night shift"),
                                       QStringLiteral("Two rooms\nand a stair"));
    wizard->canvasModel()->setValue(CanvasPropertyModel::Units, int(Tarnix::UnitMeters));
    wizard->canvasModel()->setValue(CanvasPropertyModel::ShowGrid, true);
    wizard->canvasModel()->setValue(CanvasPropertyModel::GridSpacing, 500u);
    wizard->canvasModel()->setSize(QSize(12000, 9000));
    // The cards are ticked through their actions, first index 4, which is kind 6, and then index
    // 0, which is kind 1.
    wizard->behaviourPage()->cards()[4].action->setChecked(true);
    wizard->behaviourPage()->cards()[0].action->setChecked(true);
    LumekPreferences *preferences = engine()->preferences();

    // Finished before the controller page: a controller an earlier test left
    // on the network is not picked up.
    wizard->setCurrentPage(NewProjectHelper::CanvasPage);
    ASSERT_TRUE(wizard->finish());
    // finish() has written the canvas answers to the preferences and the chosen fixtures to the
    // settings. The checks read both places directly, without going through the wizard.
    EXPECT_EQ(preferences->value(LumekPreferences::CanvasUnits).toInt(), int(Tarnix::UnitMeters));
    EXPECT_EQ(preferences->value(LumekPreferences::CanvasGridVisible).toBool(), true);
    EXPECT_EQ(preferences->value(LumekPreferences::CanvasGridSpacing).toUInt(), 500u);
    const QStringList stored = settings().childKeys(QStringLiteral("NewProject/Fixtures"), 0);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(settings().value(stored.first()).toString(), chosen.toString()) << "kept by its text form";

    const std::unique_ptr<LumekProjectInitialiser> made = wizard->makeInitialiser();
    EXPECT_EQ(made->projectName, QStringLiteral("Atrium"));
    EXPECT_EQ(made->author, QStringLiteral("Night shift"));
    EXPECT_EQ(made->notes, QStringLiteral("Two rooms\nand a stair"));
    EXPECT_EQ(made->lengthUnit, quint16(Tarnix::UnitMeters));
    EXPECT_EQ(made->canvasSettings.size, QSize(12000, 9000));
    EXPECT_TRUE(made->canvasSettings.showGrid);
    EXPECT_EQ(made->canvasSettings.gridSpacing, 500u);
    // The map goes from the entry's place to its kind. The places are handed out in ascending
    // order of kind, so kind 1 gets place 0 and kind 6 place 1, although 6 was ticked first.
    EXPECT_EQ(made->tagSetPresets, (std::map<int, quint8>{{0, 1}, {1, 6}}));
    ASSERT_EQ(made->fixtureModels.size(), 1u);
    EXPECT_EQ(made->fixtureModels[0].key.word(), chosen.word());
    // The answers carry both the key and the UUID of the model. The UUID is looked up in the
    // library when the answers are made, as the selection was made by key.
    EXPECT_EQ(made->fixtureModels[0].uuid, library->findEntry(chosen)->uuid);
    EXPECT_FALSE(made->location.isSet());
    EXPECT_TRUE(made->controllerName.isEmpty());
    EXPECT_EQ(made->controllerType, 0);

    // The next run starts from what this one kept.
    auto again = std::make_unique<NewProjectHelper>(engine());
    EXPECT_EQ(again->fixtureSelection()->keys(FixtureModelHelperModel::Added), QList<FixtureModelKey>{chosen});
    EXPECT_EQ(lengthUnitOf(again->canvasModel()->value(CanvasPropertyModel::Units)), Tarnix::UnitMeters);
    EXPECT_TRUE(again->canvasModel()->value(CanvasPropertyModel::ShowGrid).toBool());
    EXPECT_EQ(again->canvasModel()->value(CanvasPropertyModel::GridSpacing).toUInt(), 500u);

    // Put back for the tests after this one.
    preferences->setValue(LumekPreferences::CanvasUnits, int(Tarnix::UnitNone));
    preferences->setValue(LumekPreferences::CanvasGridVisible, false);
    preferences->setValue(LumekPreferences::CanvasGridSpacing, 100);
    settings().clearGroup(QStringLiteral("NewProject/Fixtures"), false);
}

TEST_F(NewProjectWizard, ACityChosenBecomesTheSite)
{
    // A city from the list: the location page shows it, the answers carry it.
    auto *cities = wizard->findChild<ChooseCityHelperPage *>();
    ASSERT_NE(cities, nullptr);
    // The first row is used below, so an empty list has to stop the test here.
    ASSERT_GT(cities->proxy()->rowCount(), 0);
    const LocationData first = ChooseCityHelperPage::locationOf(cities->proxy()->index(0, 0));
    wizard->setCurrentPage(NewProjectHelper::CityPage);
    // The signal stands in for a click in the list. The wizard's reaction has to take the site
    // over and go back to the location page by itself.
    emit cities->citySelected(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(current(), NewProjectHelper::LocationPage);
    // Each call makes a new set of answers from the wizard's present state, so asking twice is
    // harmless.
    EXPECT_TRUE(wizard->makeInitialiser()->location.isSet());
    EXPECT_EQ(wizard->makeInitialiser()->location.latitude, first.latitude);

}

// ---- The function limit over a library of the test's own ---------------

class NewProjectFunctionLimit : public ::testing::Test
{
protected:
    QTemporaryDir root;
    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Adding 100 gives every name three digits, from Own 101 to Own 140, so no name is the
    // beginning of another.
    static QByteArray name(int i) { return "Own " + QByteArray::number(100 + i); }
    // A type whose parameters are the built-in Intensity and the own
    // functions first..last.
    QByteArray fixture(int model, int first, int last)
    {
        QByteArray text = "fixture = Type " + QByteArray::number(model) + "\nmanuid = 42\nmodelid = " +
                          QByteArray::number(model) + "\nclass = led\npatchgroup = fixture\n" +
                          "parameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
        // With first greater than last the loop adds nothing and the type has Intensity alone.
        // fixture(4, 1, 0) uses this.
        for (int i = first; i <= last; ++i)
            text += "parameter = " + name(i) + "\ntype = ltp8bit\nrange = 0, 255, %\n";
        return text;
    }
};

TEST_F(NewProjectFunctionLimit, ThirtyTwoOwnNamesPassAndTheThirtyThirdAsks)
{
    QByteArray functions = "Intensity = i\nCyan = c\nPan = p\n";
    // Forty names are declared, more than the types use, so the count has to come from the chosen
    // types and not from the library's function list.
    for (int i = 1; i <= 40; ++i)
        functions += name(i) + " = c\n";
    const QString system = root.path() + QStringLiteral("/system");
    write(system + "/fixtures/manufacturers.txt", "Maker = 42\n");
    write(system + "/fixtures/functions.txt", functions);
    write(system + "/fixtures/maker/a.txt", fixture(1, 1, 20));
    // Overlaps the first type in names 15 to 20. Together the two cover 1 to 32, which is exactly
    // the room left beside the 32 functions that every project starts with.
    write(system + "/fixtures/maker/b.txt", fixture(2, 15, 32));
    write(system + "/fixtures/maker/c.txt", fixture(3, 33, 33));
    // A type without functions of its own counts nothing beyond the built-in.
    write(system + "/fixtures/maker/d.txt", fixture(4, 1, 0));
    FixtureLibrary library(system, root.path() + QStringLiteral("/user"), root.path() + QStringLiteral("/down"));
    library.load(nullptr);
    const FixtureModelKey a(42, 1, 0), b(42, 2, 0), c(42, 3, 0), d(42, 4, 0);
    // Checked because a key the library doesn't hold counts nothing. A definition that failed to
    // load would otherwise show up as a wrong number with no hint of the cause.
    ASSERT_NE(library.findModelData(a), nullptr);
    ASSERT_NE(library.findModelData(c), nullptr);

    EXPECT_EQ(NewProjectHelper::countFunctions(&library, {}), 32);
    EXPECT_EQ(NewProjectHelper::countFunctions(&library, {d}), 32);
    // 32 standard functions and 20 own ones. Intensity is among the standard ones and adds
    // nothing.
    EXPECT_EQ(NewProjectHelper::countFunctions(&library, {a}), 52);
    // Names shared by two types count once: 32 own names, at the limit.
    EXPECT_EQ(NewProjectHelper::countFunctions(&library, {a, b}), 64);
    // Own 133 is the 33rd name, and 32 + 33 = 65 is the first count over the limit of 64.
    EXPECT_EQ(NewProjectHelper::countFunctions(&library, {a, b, c}), 65);
    // A key the library does not hold counts nothing.
    EXPECT_EQ(NewProjectHelper::countFunctions(&library, {FixtureModelKey(42, 9, 0)}), 32);
}

// ---- "New Project..." through the wizard, in the program ----------------

class NewProjectThroughTheWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An open project is closed first, while the wizard is still switched off. The main window
        // is then shown, and its earlier state kept, because the polling below looks for a wizard
        // that is really visible.
        ShellTest::closeProjectUnsaved();
        wasShown = ShellTest::app().engine()->gui()->isVisible();
        ShellTest::app().engine()->gui()->show();
        ShellTest::setNewProjectWizardShown(true);
    }
    void TearDown() override
    {
        // Undone in this order so that the wizard is off again before anything else runs; the
        // tests that follow make new projects without one.
        ShellTest::setNewProjectWizardShown(false);
        ShellTest::closeProjectUnsaved();
        // The window stays as the tests before left it.
        ShellTest::app().engine()->gui()->setVisible(wasShown);
    }
    bool wasShown = false;
    // Runs the step while step() answers the wizard it shows.
    bool newProject(const std::function<void(NewProjectHelper &)> &step)
    {
        bool met = false;
        QTimer poll;
        poll.setInterval(20);
        // The program's newProject() doesn't return while the wizard is open, so the test can't
        // act after the call. The timer fires inside the wizard's own event loop, finds the
        // visible wizard and runs the step there. That is why it has to be started before the
        // call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *shown = qobject_cast<NewProjectHelper *>(widget);
                if (!shown || !shown->isVisible() || met)
                    continue;
                // Set, and the timer stopped, before the step runs. The step may process events
                // itself, and a further tick would otherwise start it a second time.
                met = true;
                poll.stop();
                step(*shown);
                // Leaves the loop at once, because the step may have closed the wizard and the
                // rest of the widget list can no longer be relied on.
                return;
            }
        });
        poll.start();
        const bool made = ShellTest::app().newProject();
        EXPECT_TRUE(met) << "the wizard was not shown";
        return made;
    }
    static void press(NewProjectHelper &wizard, const char *name)
    {
        auto *button = wizard.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // click() does nothing on a disabled button, and the wizard would then stay open with no
        // message. The assert names the button that could not be pressed.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        button->click();
    }
};

TEST_F(NewProjectThroughTheWizard, CreateProjectMakesTheDescribedProjectAndCancelNone)
{
    // Cancel on the first page: no project, the landing page stays.
    EXPECT_FALSE(newProject([](NewProjectHelper &wizard) {
        EXPECT_EQ(wizard.currentPageId(), NewProjectHelper::ProfilePage);
        EXPECT_TRUE(wizard.grab().save(ShellTest::shotPath("new_project_page0.png")));
        press(wizard, "cancelButton");
    }));
    // Having no project object and having one without a database, which shows as a negative id,
    // both count as no project.
    EXPECT_FALSE(ShellTest::app().project() && ShellTest::app().project()->dbId() >= 0);

    EXPECT_TRUE(newProject([](NewProjectHelper &wizard) {
        // The name and author are typed into the page's own fields and not set on the model, so
        // this also covers the way from the form to the answers.
        auto *form = wizard.findChild<ProjectProfilePropertiesWidget *>();
        ASSERT_NE(form, nullptr);
        form->nameEdit()->setText(QStringLiteral("Atrium"));
        form->authorEdit()->setText(QStringLiteral("Night shift"));
        wizard.behaviourPage()->cards()[4].action->setChecked(true);
        wizard.setCurrentPage(NewProjectHelper::BehaviourPage);
        // The page change is let through before the picture is taken, so that the shot shows the
        // new page. The controller page below needs the same.
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard.grab().save(ShellTest::shotPath("new_project_behaviour_page.png")));
        wizard.setCurrentPage(NewProjectHelper::ControllerPage);
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard.grab().save(ShellTest::shotPath("new_project_page16.png")));
        EXPECT_EQ(wizard.findChild<QPushButton *>(QStringLiteral("finishButton"))->text(),
                  QStringLiteral("Create Project"));
        press(wizard, "finishButton");
    }));
    ASSERT_TRUE(ShellTest::app().project());
    const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, uint32_t(0));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->projectName, QStringLiteral("Atrium"));
    EXPECT_EQ(properties->author, QStringLiteral("Night shift"));
    int seasons = 0;
    // The one set comes from the single card ticked above, index 4, which is Season. A new project
    // adds no tag sets unasked, so nothing else can be counted here.
    for (Archive::ObjectIterator<TagSet> it(Archive::objects<TagSet>(0)); it.next();)
        ++seasons;
    EXPECT_EQ(seasons, 1) << "one tag set per ticked kind";
}

} // namespace
