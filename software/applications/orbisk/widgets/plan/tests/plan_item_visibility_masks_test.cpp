// The plan's visibility choice over a real project database: stored without
// undo, read back when a project opens, followed through the commit's object
// change, and overridden while tools are active.

#include "plan_interaction_support.h"

#include "orbisk/widgets/plan/plan_item_visibility_mask_widget.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"

#include "lx_objects/programming/programming_state.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/transponders.h"

#include <QDir>
#include <QImage>
#include <QListView>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace PlanInteractionSupport;

namespace {

// Tests drive the masks the way a view would, through setData, and read the result from two sides:
// the model's own answers and the object stored at id 14 of array 35. The transponder carries each
// commit on that object back to the model, so closing and reopening, choosing, and outside edits
// of the object all run in one process.
class VisibilityMasks : public PlanProject
{
protected:
    void SetUp() override
    {
        // The base goes first because machine, sceneEditor and db, used right below, are not set
        // up in this class.
        PlanProject::SetUp();
        masks = std::make_unique<PlanItemVisibilityMasks>(machine.get(), &sceneEditor);
        // The engine's routing of the view state's object change.
        follow = std::make_unique<Archive::ObjectTransponder>(35, 14, db);
        // The callback reaches the model through the masks member, so it must not run once that
        // member is empty; TearDown drops the transponder first for this reason.
        follow->callback = [this](const Archive::ObjectChangeSignal &signal) { masks->onViewStateChanged(signal); };
        masks->onProjectOpened();
    }
    void TearDown() override
    {
        follow.reset();
        masks.reset();
        PlanProject::TearDown();
    }
    // Returns what setData answered, so a refused choice can be told from an accepted one. Pending
    // events are handled before the return, so a caller may check the model and the database
    // straight away.
    bool setVisible(int row, bool visible)
    {
        const bool done = masks->setData(masks->index(row), visible ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        QCoreApplication::processEvents();
        return done;
    }
    // Reads the database and not the model, so a choice that is shown but not stored is noticed.
    // An absent object, or one of another class, gives the set with 0xFFFFFFFF in it, which cannot
    // be mistaken for the empty set of a state that hides nothing.
    std::set<quint32> stored() const
    {
        const auto object = Archive::getObject(35, 14, db);
        const auto *state = dynamic_cast<const PlanItemMaskState *>(object.get());
        return state ? state->maskedArrays : std::set<quint32>{0xFFFFFFFFu};
    }
    // The editor has no engine here: its state is left by hand.
    void closeSceneEditor()
    {
        sceneEditor.confirmClose();
        sceneEditor.finishEditing();
        post(DeactivateSceneEditorEvent::eventType());
    }
    // Asks about item 0 only, which is enough while a mask treats its whole kind alike. Under the
    // scene editor the answer differs by item, and the tests there ask the mask with real ids. The
    // kind needs a row: mask(2) is null and would be dereferenced here.
    bool hidden(Archive::ArrayId arrayId) const { return !masks->mask(arrayId)->isVisible(0); }
    bool enabled(int row) const { return masks->flags(masks->index(row)) & Qt::ItemIsEnabled; }
    int check(int row) const { return masks->data(masks->index(row), Qt::CheckStateRole).toInt(); }

    // Declared before the transponder, so even without TearDown the transponder is destroyed first
    // and its callback never meets a destroyed model.
    std::unique_ptr<PlanItemVisibilityMasks> masks;
    std::unique_ptr<Archive::ObjectTransponder> follow;
};

} // namespace

TEST_F(VisibilityMasks, RowsTextsAndFlags)
{
    ASSERT_EQ(masks->rowCount(), 4);
    QStringList texts;
    for (int row = 0; row < 4; ++row) {
        texts << masks->data(masks->index(row), Qt::DisplayRole).toString();
        // Compared as a whole, not bit by bit: a row that became selectable or editable would fail
        // here too.
        EXPECT_EQ(masks->flags(masks->index(row)),
                  Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren | Qt::ItemIsEnabled);
        EXPECT_EQ(check(row), Qt::Checked);
    }
    // This order is what the row numbers in the other tests rest on: row 0 is kind 4, row 1 kind
    // 50, row 2 kind 48 and row 3 kind 45.
    EXPECT_EQ(texts, QStringList({"Fixtures", "Stations", "Scenes", "Spaces"}));
    EXPECT_EQ(masks->mask(2), nullptr) << "fixtures, not instances, have no row";
    EXPECT_FALSE(masks->anyHidden());
    // The value would be a valid check state; it is the role that makes the model refuse it.
    EXPECT_FALSE(masks->setData(masks->index(0), Qt::Unchecked, Qt::DisplayRole));
}

TEST_F(VisibilityMasks, TheChoiceIsStoredWithoutUndoAndReadBack)
{
    QSignalSpy kinds(masks.get(), &PlanItemVisibilityMasks::itemMaskChanged);
    ASSERT_TRUE(setVisible(3, false));
    EXPECT_EQ(stored(), std::set<quint32>{45});
    EXPECT_TRUE(hidden(45));
    EXPECT_EQ(check(3), Qt::Unchecked);
    EXPECT_TRUE(masks->anyHidden());
    // The choice is seen twice, by the setter and again by the commit's object change, yet a
    // listener must be told once.
    ASSERT_EQ(kinds.count(), 1);
    EXPECT_EQ(kinds[0][0].value<quint32>(), 45u);
    // A choice adds to the stored set and does not replace it: {45} becomes {4, 45}.
    ASSERT_TRUE(setVisible(0, false));
    EXPECT_EQ(stored(), (std::set<quint32>{4, 45}));

    // Closing shows everything; the next open reads the stored choice.
    masks->onProjectClosed();
    // Only what is shown is reset. The set {4, 45} stays in the database, or the reopening below
    // would find nothing to hide.
    EXPECT_FALSE(masks->anyHidden());
    masks->onProjectOpened();
    EXPECT_TRUE(hidden(4));
    EXPECT_TRUE(hidden(45));
    EXPECT_FALSE(hidden(48));
    ASSERT_TRUE(setVisible(3, true));
    EXPECT_EQ(stored(), std::set<quint32>{4});
    EXPECT_FALSE(hidden(45));
}

TEST_F(VisibilityMasks, AbsentOrForeignStateObjects)
{
    // Without the object nothing is hidden; the first choice creates it.
    committed([&] {
        auto object = Archive::editObject(35, 14, db);
        Archive::removeObject(35, object, db);
    });
    QCoreApplication::processEvents();
    masks->onProjectOpened();
    EXPECT_FALSE(masks->anyHidden());
    // A true answer together with the stored {50} shows that the object was made anew, as a
    // missing one would give the 0xFFFFFFFF set.
    ASSERT_TRUE(setVisible(1, false));
    EXPECT_EQ(stored(), std::set<quint32>{50});
    EXPECT_TRUE(hidden(50));

    // Another class at the place reads as nothing hidden and is left alone.
    committed([&] {
        auto object = Archive::editObject(35, 14, db);
        Archive::removeObject(35, object, db);
    });
    committed([&] {
        Archive::ObjectPtr<Archive::ObjectBase> foreign(new PresetTemplateState, 0, 0);
        // The foreign object has to lie at id 14, the very place the masks read, for this case to
        // test anything.
        Archive::ObjectId id = 14;
        Archive::addObject(35, id, foreign, db);
    });
    QCoreApplication::processEvents();
    // Checked twice on purpose: here after the object change alone, which must drop the earlier
    // hiding of kind 50, and below after a fresh open.
    EXPECT_FALSE(masks->anyHidden());
    masks->onProjectOpened();
    EXPECT_FALSE(masks->anyHidden());
    EXPECT_FALSE(setVisible(0, false));
    EXPECT_NE(dynamic_cast<const PresetTemplateState *>(Archive::getObject(35, 14, db).get()), nullptr);
    EXPECT_FALSE(masks->anyHidden());
}

TEST_F(VisibilityMasks, ToolsForceTheirKindsVisible)
{
    ASSERT_TRUE(setVisible(3, false));
    post(ActivateSpacePainterType::eventType());
    EXPECT_FALSE(hidden(45));
    EXPECT_FALSE(enabled(3));
    // While a tool forces a kind, its row tells what is shown and not what was chosen. The choice
    // is kept underneath, and the row reads unchecked again once the painter is left.
    EXPECT_EQ(check(3), Qt::Checked);
    EXPECT_FALSE(enabled(0)) << "the space painter also forces fixtures";
    EXPECT_TRUE(enabled(2));
    // A choice made meanwhile is stored and takes effect afterwards.
    ASSERT_TRUE(setVisible(2, false));
    // Kind 48 is not forced by the space painter, so this choice hides it at once, with the tool
    // still active.
    EXPECT_TRUE(hidden(48));
    post(DeactivateSpacePainterType::eventType());
    EXPECT_TRUE(hidden(45));
    EXPECT_TRUE(enabled(3));
    EXPECT_EQ(check(3), Qt::Unchecked);

    // One tool: the event that starts it, the one that ends it, and the kinds it must show in
    // between.
    struct Row
    {
        QEvent::Type on, off;
        std::vector<Archive::ArrayId> forced;
    };
    // With rows 2 and 3 hidden above, these two leave all four kinds hidden by choice, so a kind
    // seen in the loop can only be there because the tool forces it.
    ASSERT_TRUE(setVisible(0, false));
    ASSERT_TRUE(setVisible(1, false));
    const Row rows[] = {
        {ActivateFixturePainterEvent::eventType(), DeactivateFixturePainterEvent::eventType(), {4, 45}},
        {ActivateScenePainterEvent::eventType(), DeactivateScenePainterEvent::eventType(), {48, 45}},
        {ActivateStationPainterEvent::eventType(), DeactivateStationPainterEvent::eventType(), {50, 45}},
        {StartMovingFixturesEvent::eventType(), FinishMovingFixturesEvent::eventType(), {45}},
        {ActivateFixtureOrderEditorType::eventType(), DeactivateFixtureOrderEditorEvent::eventType(), {4}},
    };
    for (const Row &row : rows) {
        post(row.on);
        for (Archive::ArrayId kind : {4u, 50u, 48u, 45u}) {
            // For the fixture painter, with {4, 45}, kinds 4 and 45 must be visible while 50 and
            // 48 stay hidden.
            const bool forced = std::count(row.forced.begin(), row.forced.end(), kind) != 0;
            EXPECT_EQ(hidden(kind), !forced) << kind;
        }
        post(row.off);
        // Each tool in the table forces kind 4, kind 45 or both, so these two checks catch any
        // that fails to let go.
        EXPECT_FALSE(masks->mask(4)->isVisible(i1));
        EXPECT_TRUE(hidden(45));
    }
}

TEST_F(VisibilityMasks, TheSceneEditorShowsTheFixturesOfItsScenesSpace)
{
    const ObjectId inRight = scene(right, QPointF(100, 100), Scene::Static);
    const ObjectId nowhere = scene(0xFFFFFFF0u, QPointF(100, 100), Scene::Static);
    buildIndex();
    // Fixtures shown: the editor shows all of them.
    post(ActivateSceneEditorEvent::eventType());
    sceneEditor.editScene(s1);
    // Instance i3 lies outside the space of s1, as the checks further down show, so seeing it here
    // proves that the scope applies only when fixtures are hidden by choice.
    EXPECT_TRUE(masks->mask(4)->isVisible(i3));
    closeSceneEditor();

    // Fixtures hidden: those of the scene's space.
    ASSERT_TRUE(setVisible(0, false));
    post(ActivateSceneEditorEvent::eventType());
    sceneEditor.editScene(s1);
    // The pointer is kept over the scene changes below, so the mask object must stay the same
    // while its scope changes; the spy is tied to it as well.
    PlanItemMask *inScope = masks->mask(4);
    EXPECT_TRUE(inScope->isVisible(i1));
    EXPECT_TRUE(inScope->isVisible(i2));
    EXPECT_FALSE(inScope->isVisible(i3));
    // The row reads checked as soon as the editor shows some fixtures, even though i3 is still
    // hidden.
    EXPECT_EQ(check(0), Qt::Checked);
    EXPECT_FALSE(enabled(0));
    QSignalSpy changed(inScope, &PlanItemMask::maskChanged);
    sceneEditor.editScene(inRight);
    // One signal covers the whole move from one space to the other, though i1 disappears and i3
    // appears.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(inScope->isVisible(i1));
    EXPECT_TRUE(inScope->isVisible(i3));
    sceneEditor.editScene(nowhere);
    EXPECT_FALSE(inScope->isVisible(i3)) << "a scene without a space shows no fixture";
    closeSceneEditor();
    EXPECT_TRUE(hidden(4));
    EXPECT_TRUE(enabled(0));
}

TEST_F(VisibilityMasks, ThePlanShowsWhatTheMasksLet)
{
    plan->setVisibilityMasks(masks.get());
    ASSERT_TRUE(setVisible(0, false));
    ASSERT_TRUE(setVisible(1, false));
    EXPECT_FALSE(plan->fixtureItem(i1)->isVisible());
    EXPECT_FALSE(plan->stationItem(station)->isVisible());
    EXPECT_TRUE(plan->sceneItem(s1)->isVisible());
    post(ActivateFixturePainterEvent::eventType());
    // The fixture painter forces kinds 4 and 45 but not 50, so the fixture returns and the station
    // does not.
    EXPECT_TRUE(plan->fixtureItem(i1)->isVisible());
    EXPECT_FALSE(plan->stationItem(station)->isVisible());
    post(DeactivateFixturePainterEvent::eventType());
    EXPECT_FALSE(plan->fixtureItem(i3)->isVisible());

    // The scene editor's scope, followed as its scene changes.
    const ObjectId inRight = scene(right, QPointF(100, 100), Scene::Static);
    buildIndex();
    post(ActivateSceneEditorEvent::eventType());
    sceneEditor.editScene(s1);
    EXPECT_TRUE(plan->fixtureItem(i1)->isVisible());
    EXPECT_FALSE(plan->fixtureItem(i3)->isVisible());
    sceneEditor.editScene(inRight);
    EXPECT_FALSE(plan->fixtureItem(i1)->isVisible());
    EXPECT_TRUE(plan->fixtureItem(i3)->isVisible());
    closeSceneEditor();
    EXPECT_FALSE(plan->fixtureItem(i3)->isVisible());

    // Items made later follow the mask too.
    const ObjectId later = instance(f3, right, QPointF(600, 600));
    // The new item is made while fixtures are hidden and no mask changes afterwards, so it has to
    // ask the mask when it is created. The last step then shows that it also listens to later
    // changes.
    plan->rebuild();
    EXPECT_FALSE(plan->fixtureItem(later)->isVisible());
    ASSERT_TRUE(setVisible(0, true));
    EXPECT_TRUE(plan->fixtureItem(later)->isVisible());
}

TEST_F(VisibilityMasks, ScreenshotOfTheCheckListWithAForcedKind)
{
    // Two hidden kinds with only one of them forced put both looks in one picture: row 2 unchecked
    // and enabled, row 3 checked and disabled.
    ASSERT_TRUE(setVisible(2, false));
    ASSERT_TRUE(setVisible(3, false));
    post(ActivateSpacePainterType::eventType());
    QListView list;
    list.setModel(masks.get());
    list.resize(220, 110);
    list.show();
    QCoreApplication::processEvents();
    const QString shot = QDir::tempPath() + QStringLiteral("/orbisk_plan_visibility_masks.png");
    ASSERT_TRUE(list.grab().save(shot));
    EXPECT_EQ(check(2), Qt::Unchecked);
    EXPECT_EQ(check(3), Qt::Checked);
    EXPECT_FALSE(enabled(3));
    EXPECT_TRUE(enabled(2));
}

TEST_F(VisibilityMasks, TheMaskWidgetListsEachKindAndAClickTogglesIt)
{
    PlanItemVisibilityMaskWidget widget(masks.get());
    QListView *list = widget.listView();
    ASSERT_EQ(list->model(), masks.get());
    EXPECT_EQ(list->itemDelegate(), reinterpret_cast<QAbstractItemDelegate *>(widget.delegate()));
    EXPECT_EQ(list->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(list->hasMouseTracking());
    // Taking the height from the size hint leaves every row inside the viewport, where the clicks
    // below must land.
    widget.resize(220, widget.sizeHint().height());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_GE(masks->rowCount(), 1);
    // The list hugs its rows, so the popover's height follows their count.
    EXPECT_LE(list->sizeHint().height(), list->sizeHintForRow(0) * masks->rowCount() + 2 * list->frameWidth() + 8);

    for (int row = 0; row < masks->rowCount(); ++row) {
        const QModelIndex index = masks->index(row);
        // A disabled row ignores the click, so the check for a changed state would fail on it
        // without reason.
        if (!(masks->flags(index) & Qt::ItemIsEnabled))
            continue;
        SCOPED_TRACE(index.data().toString().toStdString());
        const int before = index.data(Qt::CheckStateRole).toInt();
        // The click goes to the middle of the row and not to the check mark, so the whole row must
        // act as the switch. The second click undoes the first and leaves each row as it was for
        // the next pass.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QCoreApplication::processEvents();
        EXPECT_NE(index.data(Qt::CheckStateRole).toInt(), before);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), before);
    }
    widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("plan_visibility_list.png")));

    // A style change reloads the check mark and goes no further.
    QEvent change(QEvent::StyleChange);
    EXPECT_TRUE(QApplication::sendEvent(&widget, &change));
}

// A theme switch through the program's own preference: the style change
// reaches the list, which takes the new theme's check mark (dark ink on the
// light theme, light ink on the dark one).
TEST_F(VisibilityMasks, ThemeSwitchGivesTheCheckMarksOfTheNewTheme)
{
    LumekPreferences *preferences = ShellTest::app().engine()->preferences();
    // The preference belongs to the application shared by the tests, so its value is kept and put
    // back once the three marks are measured.
    const QString before = preferences->value(LumekPreferences::Theme).toString();
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    PlanItemVisibilityMaskWidget widget(masks.get());
    widget.resize(220, widget.sizeHint().height());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    int row = -1;
    for (int r = 0; r < masks->rowCount() && row < 0; ++r)
        if (enabled(r))
            row = r;
    ASSERT_GE(row, 0);
    // Taken once in viewport coordinates and used for every theme, so it relies on the row keeping
    // its place when the theme changes.
    const QRect rowRect = widget.listView()->visualRect(masks->index(row));

    // The mark's pixels: those that change when the row is checked; their
    // mean lightness and count.
    auto mark = [&](const char *theme) {
        // Switches the theme, grabs the row unchecked and then checked, and compares the two
        // pictures pixel by pixel. Background and text are equal in both and drop out, which
        // leaves the mark alone whatever colours the theme uses.
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(theme));
        QCoreApplication::processEvents();
        auto shot = [&](bool checked) {
            EXPECT_TRUE(setVisible(row, checked));
            EXPECT_EQ(check(row), checked ? Qt::Checked : Qt::Unchecked);
            widget.listView()->viewport()->repaint();
            return widget.listView()->viewport()->grab(rowRect).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage off = shot(false);
        const QImage on = shot(true);
        widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR))
                               .filePath(QStringLiteral("plan_visibility_list_%1.png").arg(QLatin1String(theme))));
        long long lightness = 0;
        int count = 0;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x)
                if (on.pixel(x, y) != off.pixel(x, y)) {
                    lightness += QColor(on.pixel(x, y)).lightness();
                    ++count;
                }
        // If 40 pixels differ and their lightness adds up to 2000, this gives (40, 50). If none
        // differs it gives (0, -1), which avoids a division by zero.
        return std::make_pair(count, count ? int(lightness / count) : -1);
    };
    const auto light = mark("light");
    const auto dark = mark("dark");
    const auto lightAgain = mark("light");
    preferences->setValue(LumekPreferences::Theme, before);
    // The counts matter for the lightness checks too: a missing mark on the light theme gives -1,
    // which would pass as less than 110.
    EXPECT_GT(light.first, 10) << "a checked row shows a mark";
    EXPECT_GT(dark.first, 10);
    EXPECT_LT(light.second, 110) << "dark ink on the light theme";
    EXPECT_GT(dark.second, 150) << "light ink on the dark theme";
    EXPECT_EQ(lightAgain, light) << "back to the light theme, its own mark again";
}
