// The plan's canvas in the main window while the show plays: the grid
// switched from the project tool bar by mouse, the canvas made larger,
// smaller than what it holds and too large, each undone and redone, saved
// and opened again; the played levels stay as they were throughout.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/layout_commands.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_objects/layout.h"

#include "app_test_support.h"

#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest/QTest>

namespace editing_while_simulated {

namespace {

class CanvasInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (!HasFatalFailure())
            showTheWindow();
    }

    ProjectCanvasPropertyModel *canvas() const { return engine()->projectCanvasPropertyModel(); }
    QAction *showGrid() const { return canvas()->action(ProjectCanvasPropertyModel::ShowGridAction); }
    QToolButton *gridButton() const
    {
        return qobject_cast<QToolButton *>(gui()->projectToolBar()->widgetForAction(showGrid()));
    }
    LayoutProperties stored() const { return Archive::getObject<Layout>(0, db)->canvas; }
    QString undoText() const { return engine()->undoManager()->projectStack()->undoText(); }

    // Stored grid, the plan's grid, the button, the model and the flags of
    // the grid's own settings all say the same.
    void expectGrid(bool on, const std::string &step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(stored().showGrid, on);
        EXPECT_EQ(engine()->planScene()->gridStyle(), on ? 1 : 0);
        EXPECT_EQ(showGrid()->isChecked(), on);
        EXPECT_EQ(gridButton()->isChecked(), on);
        EXPECT_EQ(canvas()->value(CanvasPropertyModel::ShowGrid).toBool(), on);
        for (int id : {CanvasPropertyModel::GridColour, CanvasPropertyModel::GridSpacing,
                       CanvasPropertyModel::GridSubdivisions})
            EXPECT_EQ(int(canvas()->flags(id)), on ? 3 : 1) << id;
    }
    // The stored size, the model's and the plan's scene.
    void expectSize(const QSize &size, const std::string &step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(stored().size, size);
        EXPECT_EQ(canvas()->value(CanvasPropertyModel::Size).toSize(), size);
        EXPECT_EQ(canvas()->value(CanvasPropertyModel::Width).toInt(), size.width());
        EXPECT_EQ(canvas()->value(CanvasPropertyModel::Height).toInt(), size.height());
        EXPECT_EQ(engine()->planScene()->sceneRect(), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    void click(QToolButton *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

} // namespace

// Whatever a new project starts with, a click turns the grid the other way,
// and every view of it follows the stored value through undo and reopen.
TEST_F(CanvasInTheWindow, TheGridFromTheToolBarThroughUndoAndReopen)
{
    play({hallScene, foyerScene});
    expectPlaying(bothScenesPlaying(), "playing");
    const bool fresh = stored().showGrid;
    expectGrid(fresh, "a new project");

    click(gridButton());
    expectGrid(!fresh, "clicked");
    EXPECT_EQ(undoText(), QStringLiteral("Set Layout Grid Visibility"));
    keep("canvas_grid_clicked.png");
    undo();
    expectGrid(fresh, "undone");
    redo();
    expectGrid(!fresh, "redone");

    // Two clicks before the window catches up: the button ends where the
    // stored grid is.
    QTest::mouseClick(gridButton(), Qt::LeftButton);
    QTest::mouseClick(gridButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    expectGrid(!fresh, "clicked twice");
    expectPlaying(bothScenesPlaying(), "still playing");

    // Saved other than a new project has it.
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("canvas_grid.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    expectGrid(!fresh, "reopened");
    click(gridButton());
    expectGrid(fresh, "clicked after reopening");
}

// The canvas never becomes smaller than what it holds: the two spaces reach
// 2600 mm across and 700 mm down. A size past the largest canvas is refused
// with a message and changes nothing.
TEST_F(CanvasInTheWindow, TheSizeKeepsWhatItHoldsAndRefusesTooLarge)
{
    play({hallScene, foyerScene});
    const QSize fresh = stored().size;
    expectSize(fresh, "a new project");
    struct Row
    {
        const char *what;
        int id;
        int value;
        bool taken;
        QSize expected;
    };
    const Row rows[] = {
        {"wider", CanvasPropertyModel::Width, 12000, true, {12000, fresh.height()}},
        {"narrower than the spaces", CanvasPropertyModel::Width, 1000, true, {2600, fresh.height()}},
        {"nought high", CanvasPropertyModel::Height, 0, true, {2600, 700}},
        {"as high as it is", CanvasPropertyModel::Height, 700, false, {2600, 700}},
        {"too wide", CanvasPropertyModel::Width, AbstractSetLayoutSizeCommand::LayoutLimit + 1, false, {2600, 700}},
        {"as wide as the largest", CanvasPropertyModel::Width, AbstractSetLayoutSizeCommand::LayoutLimit, true,
         {AbstractSetLayoutSizeCommand::LayoutLimit, 700}},
    };
    // The size at each undo step; consecutive edits of one side are one step.
    QUndoStack *stack = engine()->undoManager()->projectStack();
    std::vector<std::pair<int, QSize>> steps{{stack->index(), fresh}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        bool answered = false;
        {
            AppTestSupport::ModalScript script;
            if (row.value > AbstractSetLayoutSizeCommand::LayoutLimit)
                script.click(QStringLiteral("OK"));
            EXPECT_EQ(canvas()->setValue(row.id, uint(row.value)), row.taken);
            QCoreApplication::processEvents();
            answered = script.finished();
        }
        EXPECT_EQ(answered, true) << "a message only for the refused size";
        expectSize(row.expected, row.what);
        if (stack->index() == steps.back().first)
            steps.back().second = row.expected;
        else
            steps.emplace_back(stack->index(), row.expected);
    }
    expectPlaying(bothScenesPlaying(), "still playing");
    keep("canvas_wide.png");

    // A wider and then narrower width is one step; the height and the
    // largest width one each.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1].second, QSize(2600, fresh.height()));
    for (size_t i = steps.size() - 1; i > 0; --i) {
        undo();
        expectSize(steps[i - 1].second, "undone to step " + std::to_string(i - 1));
    }
    for (size_t i = 1; i < steps.size(); ++i) {
        redo();
        expectSize(steps[i].second, "redone to step " + std::to_string(i));
    }

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("canvas_size.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    expectSize(steps.back().second, "reopened");
}

} // namespace editing_while_simulated
