// The hall's fixtures numbered through the main window's fixture order
// mode (the context bar's topology popover and the order page), the patch
// page's usage line read against the patch as it is edited, undone, played,
// saved and opened again, and the plan's filter popover of item kinds.

#include "editing_while_simulated_fixture.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/plan_item_visibility_mask_action.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/shell/widgets/state_tool_bar.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/widgets/fixture_order_widgets.h"
#include "orbisk/widgets/patch_usage_widget.h"
#include "orbisk/widgets/patch_widget.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"

#include "tarnix_widgets/elided_label.h"
#include "tarnix_widgets/input/segmented_control.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

namespace editing_while_simulated {

namespace {

class OrderAndUsageInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
        if (HasFatalFailure())
            return;
        // A second row under the hall's three: a grid of two rows and three
        // columns, 100 apart.
        lower = addFixtures(dimmerKey, hall, {{100, 300}, {200, 300}, {300, 300}});
        ASSERT_EQ(lower.size(), 3u);
        QCoreApplication::processEvents();
    }

    FixtureOrderEditor *editor() const { return engine()->fixtureOrderEditor(); }

    FixtureOrderEditorContextWidget *contextBar() const
    {
        return qobject_cast<FixtureOrderEditorContextWidget *>(
            gui()->contextWidget()->page(ContextWidget::FixtureOrderEditorPage));
    }
    FixtureOrderWidget *orderPage() const { return gui()->propertiesWidget()->findChild<FixtureOrderWidget *>(); }
    void select(std::initializer_list<Placed> fixtures)
    {
        bitvector ids(FixtureOrderEditor::FixtureBits);
        for (const Placed &p : fixtures)
            ids.setBit(p.fixture, false);
        engine()->selectionManager()->selectFixtures(ids, 5);
        QCoreApplication::processEvents();
    }
    std::vector<int> working(const std::vector<Placed> &fixtures) const
    {
        std::vector<int> numbers;
        for (const Placed &p : fixtures)
            numbers.push_back(editor()->orderOf(p.fixture));
        return numbers;
    }
    std::vector<int> stored(const std::vector<Placed> &fixtures) const
    {
        std::vector<int> numbers;
        for (const Placed &p : fixtures)
            numbers.push_back(int(Archive::getObject<Fixture>(p.fixture, db)->fixtureLastWord()));
        return numbers;
    }
    std::vector<Placed> hallGrid() const { return {dimmerA, dimmerB, colourA, lower[0], lower[1], lower[2]}; }
    // The keyboard focus into the widget and on to the properties panel,
    // as a click there and then elsewhere moves it.
    void passThrough(QWidget *widget) const
    {
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        leave(widget);
    }
    void leave(QWidget *widget) const
    {
        ASSERT_TRUE(widget->hasFocus());
        gui()->propertiesWidget()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_FALSE(widget->hasFocus());
    }
    void shot(const char *name) const
    {
        const QString folder = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
        QDir().mkpath(folder);
        gui()->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }

    std::vector<Placed> lower;
};

// From the bottom right corner, column by column in a snake, from 5: the
// right column bottom up, the middle top down, the left bottom up. Picked
// in the popover that the context bar's "Topology tools..." opens; the
// popover closes on Commit, the mode's Commit stores the numbers in one
// project step, and they come back after saving and opening again.
TEST_F(OrderAndUsageInTheWindow, TopologyPopoverFromTheContextBarNumbersTheHall)
{
    enterOrderMode();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(gui()->contextWidget()->stack()->currentIndex(), int(ContextWidget::FixtureOrderEditorPage));
    EXPECT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("FixtureOrderWidget"));
    FixtureOrderEditorContextWidget *bar = contextBar();
    ASSERT_TRUE(bar);
    auto *button = qobject_cast<QToolButton *>(bar->findChild<QToolBar *>()->widgetForAction(bar->topologyAction()));
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    FixtureOrderShortcutWidget *shortcut = bar->shortcutWidget();
    ASSERT_TRUE(shortcut->isVisible());
    EXPECT_EQ(shortcut->window(), gui()) << "the popover opens inside the main window";
    EXPECT_EQ(shortcut->firstNumberBox()->value(), 1);
    shortcut->cornerControl()->setCurrentIndex(3);
    shortcut->directionControl()->setCurrentIndex(3);
    ASSERT_EQ(shortcut->cornerControl()->currentData().toInt(), 12);
    ASSERT_EQ(shortcut->directionControl()->currentData().toInt(), int(FixtureOrderEditor::SnakeColumns));
    shortcut->firstNumberBox()->setValue(5);
    shot("order_topology_popover_in_window.png");
    QTest::mouseClick(shortcut->commitButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shortcut->isVisible());
    const std::vector<int> numbered{10, 7, 6, 9, 8, 5};
    EXPECT_EQ(working(hallGrid()), numbered);
    const std::vector<int> before = stored(hallGrid());
    EXPECT_NE(before, numbered);

    // The application's undo steps through the mode's own history.
    undo();
    EXPECT_NE(working(hallGrid()), numbered);
    redo();
    EXPECT_EQ(working(hallGrid()), numbered);

    const int projectSteps = engine()->undoManager()->projectStack()->count();
    editor()->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor()->isActive());
    EXPECT_EQ(stored(hallGrid()), numbered);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1);
    undo();
    EXPECT_EQ(stored(hallGrid()), before);
    redo();

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("hall_in_order.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(stored(hallGrid()), numbered);
}

// The order page over one fixture shows its number and sends a typed
// number to the editor; over fixtures of different numbers the box is
// empty, and passing through it (in, then out without typing) leaves
// their numbers, while a number typed there goes to all of them.
TEST_F(OrderAndUsageInTheWindow, TheOrderPageSendsOnlyTypedNumbers)
{
    enterOrderMode();
    if (HasFatalFailure())
        return;
    editor()->setOrders(3, FixtureOrderEditor::RasterRows, 1);
    ASSERT_EQ(working(hallGrid()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    FixtureOrderWidget *page = orderPage();
    ASSERT_TRUE(page);
    QSpinBox *box = page->orderBox();
    const int steps = editor()->undoStack()->count();

    select({dimmerB});
    EXPECT_EQ(page->numberLabel()->text(), QString::number(Archive::getObject<Fixture>(dimmerB.fixture, db)->userObjectId().number()));
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    passThrough(box);
    EXPECT_EQ(editor()->undoStack()->count(), steps) << "leaving the box untouched makes no step";

    select({dimmerA, colourA});
    EXPECT_EQ(box->text(), QString());
    passThrough(box);
    EXPECT_EQ(working({dimmerA, colourA}), (std::vector<int>{1, 3})) << "an empty box passed through";
    EXPECT_EQ(editor()->undoStack()->count(), steps);
    EXPECT_EQ(box->text(), QString()) << "and still shows no single number";

    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, "42");
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(working({dimmerA, dimmerB, colourA}), (std::vector<int>{42, 2, 42}));
    // Typing the box's own minimum into the empty box still counts.
    select({dimmerB, lower[0]});
    ASSERT_EQ(box->text(), QString());
    box->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClicks(box, "1");
    leave(box);
    EXPECT_EQ(working({dimmerB, lower[0]}), (std::vector<int>{1, 1}));
    shot("order_page_in_window.png");
    editor()->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
}

// The mode's title above the plan names the hall, and its page the fixture,
// as they are typed: markup and ampersands as text, another script as it
// is; a title too long for the bar is shortened there, with the whole
// title kept, and leaves the tip in view.
TEST_F(OrderAndUsageInTheWindow, TheModeShowsSpaceAndFixtureNamesAsTyped)
{
    const struct
    {
        const char *what;
        QString name;
        bool shortened;
    } cases[] = {
        {"markup and an ampersand", QStringLiteral("<b>B\u00fchne</b> & Saal"), false},
        {"another script", QStringLiteral("\u821e\u53f0 \u30db\u30fc\u30eb"), false},
        {"too long for the bar", QString(300, QLatin1Char('W')), true},
    };
    StateToolBar *bar = gui()->stateToolBar();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bitvector spaces(30);
        spaces.setBit(quint32(hall), false);
        engine()->selectionManager()->selectSpaces(spaces, 5);
        QCoreApplication::processEvents();
        ASSERT_TRUE(engine()->spacePropertyModel()->setValue(SpacePropertyModel::Name, c.name));
        select({dimmerA});
        ASSERT_TRUE(engine()->fixturePropertyModel()->setValue(FixturePropertyModel::Name, c.name));
        enterOrderMode();
        if (HasFatalFailure())
            return;
        const QString title = QStringLiteral("Setting fixture order for %1...").arg(c.name);
        ElidedLabel *shown = bar->titleLabel();
        EXPECT_EQ(shown->text(), title);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(bar->tipLabel()->isVisible()) << "the tip stays on the bar";
        EXPECT_FALSE(bar->tipLabel()->isElided());
        EXPECT_EQ(shown->isElided(), c.shortened);
        if (!c.shortened)
            EXPECT_GE(shown->width(), shown->fontMetrics().horizontalAdvance(title)) << "drawn as typed, whole";
        else
            EXPECT_LE(shown->width(), bar->width() / 2);
        QLabel *name = orderPage()->nameLabel();
        EXPECT_EQ(name->text(), c.name);
        EXPECT_GE(name->sizeHint().width(), name->fontMetrics().horizontalAdvance(c.name)) << "drawn as typed";
        editor()->cancelAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
}

// The patch page's line against the patch: the five patched fixtures take
// 18 channels (dimmers 2, colour fixtures 6); a controller of 512 adds the
// share; patching, unpatching, undo and redo move it; playing leaves it;
// it comes back with the project.
TEST_F(OrderAndUsageInTheWindow, ThePatchPageCountsThePatchedChannels)
{
    auto *patch = qobject_cast<PatchWidget *>(
        gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
    ASSERT_TRUE(patch);
    const auto line = [&] { return patch->usageWidget()->text(); };
    EXPECT_EQ(line(), QStringLiteral("Used 18 channels"));

    ASSERT_TRUE(push(std::make_unique<AssignDeviceToControllerCommand>(QStringLiteral("ZX-0412"), 512,
                                                                       bitvector(1024), engine())));
    EXPECT_EQ(line(), QStringLiteral("Used 18 of 512 channels (3%)"));
    PatchRecordContainer records;
    quint32 address = 100;
    for (const Placed &p : lower) {
        records.patchFixture(p.fixture, 0, quint32(universe), address);
        address += 2;
    }
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    EXPECT_EQ(line(), QStringLiteral("Used 24 of 512 channels (4%)"));
    EXPECT_EQ(engine()->patchUsage()->used(), 24);
    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(records, engine())));
    EXPECT_EQ(line(), QStringLiteral("Used 18 of 512 channels (3%)"));
    undo();
    EXPECT_EQ(line(), QStringLiteral("Used 24 of 512 channels (4%)"));
    undo();
    undo();
    EXPECT_EQ(line(), QStringLiteral("Used 18 channels")) << "back before the controller";
    redo();
    redo();
    EXPECT_EQ(line(), QStringLiteral("Used 24 of 512 channels (4%)"));

    play({hallScene});
    EXPECT_EQ(line(), QStringLiteral("Used 24 of 512 channels (4%)"));
    stop();
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("hall_patched.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    EXPECT_EQ(line(), QStringLiteral("Used 24 of 512 channels (4%)"));
}

// The plan tool bar's filter opens its popover with all four kinds in
// view, the list as tall as its rows and nothing to scroll, at the first
// opening as at later ones; a click on a row hides that kind on the plan.
TEST_F(OrderAndUsageInTheWindow, TheFilterPopoverShowsEveryKindWithoutScrolling)
{
    auto *filter = qobject_cast<PlanItemVisibilityMaskAction *>(gui()->filterAction());
    ASSERT_TRUE(filter);
    QToolButton *button = toolButtonOf(filter);
    ASSERT_TRUE(button);
    auto *list = filter->widget()->findChild<QListView *>();
    ASSERT_TRUE(list);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->isVisible());
        int rows = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QRect at = list->visualRect(list->model()->index(row, 0));
            EXPECT_TRUE(list->viewport()->rect().contains(at)) << "row " << row;
            rows += at.height();
        }
        EXPECT_EQ(list->viewport()->height(), rows);
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        if (opening == 0)
            shot("plan_filter_popover_in_window.png");
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(list->isVisible());
    }

    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QModelIndex spaces = list->model()->index(3, 0);
    ASSERT_EQ(spaces.data().toString(), QStringLiteral("Spaces"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(spaces).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(spaces.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(engine()->planScene()->spaceItem(hall)->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(spaces).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine()->planScene()->spaceItem(hall)->isVisible());
}

} // namespace

} // namespace editing_while_simulated
