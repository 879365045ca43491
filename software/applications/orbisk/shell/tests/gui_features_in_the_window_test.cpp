// The project's feature switches in the running program, as the feature page
// of a wizard shows them over the engine's features: each switch pressed by
// mouse goes through the undo manager, turns its part of the main window on
// or off, comes back with undo and redo, and is kept in the saved project.

#include "engine_edit_steps.h"
#include "simulation_test_support.h"

#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/scene/scene_library_widget.h"
#include "orbisk/widgets/simulation/tag_simulation_widget.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_gui/widgets/gui_features_widget.h"
#include "lx_gui/widgets/tests/listed_features_config.h"

#include "lx_objects/gui_features.h"
#include "lx_objects/universe.h"

#include "tarnix_core/io/archive_project.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace gui_features_in_the_window {

using ShellTest::within;

constexpr int ArtNetFeature = 1, DaliFeature = 5, MediaFeature = 7, StationsFeature = 41, TagsFeature = 42,
              SchedulingFeature = 43, DynamicSceneFeature = 44, TimelineSceneFeature = 45;

// The rows a feature page offers for the parts the main window gates.
std::unique_ptr<ListedFeaturesConfig> windowFeatures()
{
    using C = ListedFeaturesConfig;
    return std::make_unique<C>(
        std::vector<C::Row>{C::heading(0), C::feature(ArtNetFeature), C::feature(DaliFeature), C::heading(2),
                            C::feature(StationsFeature), C::heading(3), C::feature(MediaFeature),
                            C::feature(DynamicSceneFeature), C::feature(TimelineSceneFeature), C::heading(4),
                            C::feature(TagsFeature), C::feature(SchedulingFeature)});
}

class GuiFeaturesInTheWindow : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        open();
    }
    void TearDown() override
    {
        spy.reset();
        page.reset();
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    // The page as its owner makes it: each choice becomes the undoable edit.
    void open()
    {
        spy.reset();
        page = std::make_unique<GuiFeaturesWidget>(engine()->guiFeaturesManager(), windowFeatures());
        QObject::connect(page.get(), &GuiFeaturesWidget::featureStateChanged, page.get(),
                         [this](GuiFeature feature, GuiFeatures::State state) {
                             engine()->undoManager()->push(
                                 std::make_unique<EditGuiFeaturesCommand>(feature, state));
                         });
        page->featuresChanged();
        page->resize(page->sizeHint().expandedTo(QSize(560, 0)));
        page->show();
        QCoreApplication::processEvents();
        spy = std::make_unique<QSignalSpy>(page.get(), &GuiFeaturesWidget::featureStateChanged);
    }

    FeatureControl *control(int feature) const { return page->featureRows().at(feature).control; }
    // The segment of that state pressed with the mouse.
    void press(int feature, GuiFeatures::State state)
    {
        FeatureControl *c = control(feature);
        const int index = c->findData(int(state));
        ASSERT_GE(index, 0) << "feature " << feature << " has no segment for state " << int(state);
        const Tarnix::SegmentedControl::Segment &segment = c->segments().at(index);
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(segment.x + segment.width / 2), c->height() / 2));
        QCoreApplication::processEvents();
    }
    // What the switch shows: the state of its current segment.
    int shown(int feature) const { return control(feature)->currentData().toInt(); }
    int stored(int feature) const
    {
        const Archive::ObjectPtr<GuiFeatures> record(Archive::getObject(0, GuiFeatures::OBJECT_ID, db));
        return record ? record->getFeature(feature) : -1;
    }
    bool activeLabel(int feature) const
    {
        return page->featureRows().at(feature).status->isVisibleTo(page.get());
    }

    // What the main window shows of the gated parts.
    struct Window
    {
        bool stationsPage, mediaPage, stationsCard, mediaCard;
        int sceneKinds;
        bool tagList;
        bool operator==(const Window &o) const
        {
            return stationsPage == o.stationsPage && mediaPage == o.mediaPage &&
                   stationsCard == o.stationsCard && mediaCard == o.mediaCard && sceneKinds == o.sceneKinds &&
                   tagList == o.tagList;
        }
    };
    Window window() const
    {
        LumekGui *gui = engine()->gui();
        auto *library = gui->painterWidget()->findChild<SceneLibraryWidget *>();
        auto *control = gui->findChild<ControlContextWidget *>();
        return {gui->browser()->pageAction(Browser::StationsPage)->isVisible(),
                gui->browser()->pageAction(Browser::MediaPage)->isVisible(),
                gui->painterWidget()->action(PainterWidget::StationsAction)->isVisible(),
                gui->painterWidget()->action(PainterWidget::MediaAction)->isVisible(),
                library ? library->proxy()->rowCount() : -1,
                control && !control->tagSimulation()->isHidden()};
    }
    static std::string describe(const Window &w)
    {
        return "stations page " + std::to_string(w.stationsPage) + ", media page " +
               std::to_string(w.mediaPage) + ", stations card " + std::to_string(w.stationsCard) +
               ", media card " + std::to_string(w.mediaCard) + ", scene kinds " +
               std::to_string(w.sceneKinds) + ", tag list " + std::to_string(w.tagList);
    }

    uint32_t db = 0;
    std::unique_ptr<GuiFeaturesWidget> page;
    std::unique_ptr<QSignalSpy> spy;
};

// Each switch pressed by mouse: one report, one edit, the main window's part
// turned on or off; undo and redo bring the window and the switch back in
// step without a report of their own.
TEST_F(GuiFeaturesInTheWindow, EachSwitchTurnsItsPartOfTheWindowOnAndOff)
{
    using S = GuiFeatures::State;
    // Start from every gated part on.
    for (int f : {StationsFeature, MediaFeature, DynamicSceneFeature, TimelineSceneFeature, TagsFeature})
        press(f, S::Enabled);
    spy->clear();
    const Window allOn = window();
    ASSERT_EQ(describe(allOn), describe({true, true, true, true, 3, true}));

    const struct
    {
        int feature;
        S state;
        Window after;
    } steps[] = {
        {StationsFeature, S::Disabled, {false, true, false, true, 3, true}},
        {MediaFeature, S::Disabled, {true, false, true, false, 3, true}},
        {DynamicSceneFeature, S::Disabled, {true, true, true, true, 2, true}},
        {TimelineSceneFeature, S::Disabled, {true, true, true, true, 2, true}},
        {TagsFeature, S::Disabled, {true, true, true, true, 3, false}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE("feature " + std::to_string(step.feature));
        const int edits = engine()->undoManager()->group()->activeStack()->index();
        press(step.feature, step.state);
        EXPECT_EQ(spy->count(), 1) << "one report per press, no echo from the refresh";
        EXPECT_EQ(engine()->undoManager()->group()->activeStack()->index(), edits + 1);
        EXPECT_EQ(stored(step.feature), int(step.state));
        EXPECT_EQ(shown(step.feature), int(step.state));
        EXPECT_FALSE(activeLabel(step.feature));
        EXPECT_TRUE(within([&] { return window() == step.after; })) << describe(window());
        spy->clear();

        undo();
        EXPECT_EQ(spy->count(), 0);
        EXPECT_EQ(shown(step.feature), int(S::Enabled));
        EXPECT_TRUE(activeLabel(step.feature));
        EXPECT_TRUE(within([&] { return window() == allOn; })) << "undone: " << describe(window());
        redo();
        EXPECT_EQ(spy->count(), 0);
        EXPECT_EQ(shown(step.feature), int(step.state));
        EXPECT_TRUE(within([&] { return window() == step.after; })) << "redone: " << describe(window());
        undo();
    }
    // Pressing the segment already shown is no edit.
    const int edits = engine()->undoManager()->group()->activeStack()->index();
    press(StationsFeature, S::Enabled);
    EXPECT_EQ(engine()->undoManager()->group()->activeStack()->index(), edits);
}

// A protocol the project uses cannot be switched off: its Disabled segment
// is greyed and a press on it changes nothing, while Auto and Enabled stay.
TEST_F(GuiFeaturesInTheWindow, AFeatureInUseKeepsItsDisabledSegmentGreyed)
{
    using S = GuiFeatures::State;
    EXPECT_TRUE(control(ArtNetFeature)->segments().at(0).enabled);
    UniverseKey key;
    key.kind = UniverseKey::ArtNet;
    key.number = 1;
    ASSERT_TRUE(push(std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{key})));
    ASSERT_TRUE(within([&] { return engine()->guiFeaturesManager()->isInUse(ArtNetFeature); }));
    EXPECT_FALSE(control(ArtNetFeature)->segments().at(0).enabled);
    EXPECT_TRUE(activeLabel(ArtNetFeature));

    press(ArtNetFeature, S::Disabled);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_NE(stored(ArtNetFeature), int(S::Disabled));
    press(ArtNetFeature, S::Enabled);
    EXPECT_EQ(stored(ArtNetFeature), int(S::Enabled));
    press(ArtNetFeature, S::Auto);
    EXPECT_EQ(stored(ArtNetFeature), int(S::Auto));

    undo();
    undo();
    undo();
    EXPECT_TRUE(within([&] { return !engine()->guiFeaturesManager()->isInUse(ArtNetFeature); }));
    EXPECT_TRUE(control(ArtNetFeature)->segments().at(0).enabled)
        << "the universe gone, the protocol can be switched off";
}

// The switches are the project's: saved, closed and opened again, a new page
// and the main window show what was chosen.
TEST_F(GuiFeaturesInTheWindow, TheSwitchesAreKeptInTheSavedProject)
{
    using S = GuiFeatures::State;
    const struct
    {
        int feature;
        S state;
    } chosen[] = {{StationsFeature, S::Enabled},      {MediaFeature, S::Disabled},  {TagsFeature, S::Enabled},
                  {SchedulingFeature, S::Enabled},    {ArtNetFeature, S::Disabled}, {DaliFeature, S::Auto},
                  {TimelineSceneFeature, S::Disabled}};
    for (const auto &c : chosen)
        press(c.feature, c.state);
    const Window before = window();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("features.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    page.reset();
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    open();
    for (const auto &c : chosen) {
        SCOPED_TRACE("feature " + std::to_string(c.feature));
        EXPECT_EQ(stored(c.feature), int(c.state));
        EXPECT_EQ(shown(c.feature), int(c.state));
        EXPECT_EQ(activeLabel(c.feature), engine()->guiFeaturesManager()->isAvailable(c.feature));
    }
    EXPECT_EQ(describe(window()), describe(before));
    EXPECT_EQ(spy->count(), 0);
    page->grab().save(ShellTest::shotPath("gui_features_reopened.png"));
}

} // namespace gui_features_in_the_window
