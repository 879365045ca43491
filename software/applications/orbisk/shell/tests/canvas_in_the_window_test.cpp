// The plan's canvas in the main window while the show plays: the grid
// switched from the project tool bar by mouse, the canvas made larger,
// smaller than what it holds and too large, each undone and redone, saved
// and opened again; the played levels stay as they were throughout.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/layout_commands.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"

#include "tarnix_widgets/plan_view.h"

#include "lx_objects/layout.h"

#include "app_test_support.h"

#include <QDir>
#include <QImage>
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

// The canvas colour and the grid's colour, spacing and subdivisions set from
// the canvas settings while the show plays: the plan draws each, repeated
// edits of one setting are one undo step, and the reopened project draws
// the same.
TEST_F(CanvasInTheWindow, ColoursAndGridAsThePlanDrawsThem)
{
    play({hallScene, foyerScene});
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::Width, 10000u));
    ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::Height, 8000u));
    if (!stored().showGrid) {
        ASSERT_TRUE(canvas()->setValue(CanvasPropertyModel::ShowGrid, true));
    }
    QUndoStack *stack = engine()->undoManager()->projectStack();
    const LayoutProperties fresh = stored();

    // The plan at a tenth, centred on empty canvas below the spaces.
    PlanView *view = gui()->planView();
    ASSERT_NE(view, nullptr);
    const auto drawn = [&](const char *name) {
        view->setTransform(QTransform::fromScale(0.1, 0.1));
        view->centerOn(QPointF(5000, 4500));
        QCoreApplication::processEvents();
        const QImage image = view->viewport()->grab().toImage();
        const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
        QDir().mkpath(shots);
        image.save(shots + QLatin1Char('/') + QLatin1String(name));
        return image;
    };
    const auto at = [&](const QImage &image, QPointF point) { return image.pixel(view->mapFromScene(point)); };
    const QPointF onLine(5000, 4550), between(5500, 4550);

    struct Step
    {
        const char *what;
        int id;
        uint first;
        uint second;
    };
    const Step steps[] = {
        {"canvas colour", CanvasPropertyModel::BackgroundColour, 0xFF204080u, 0xFF2040A0u},
        {"grid colour", CanvasPropertyModel::GridColour, 0xFFFF0000u, 0xFFE0E000u},
        {"grid spacing", CanvasPropertyModel::GridSpacing, 500u, 1000u},
        {"grid subdivisions", CanvasPropertyModel::GridSubdivisions, 5u, 1u},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const int before = stack->index();
        ASSERT_TRUE(canvas()->setValue(step.id, step.first));
        ASSERT_TRUE(canvas()->setValue(step.id, step.second));
        QCoreApplication::processEvents();
        EXPECT_EQ(stack->index(), before + 1) << "two edits of one setting are one step";
        EXPECT_EQ(canvas()->value(step.id).toUInt(), step.second);
        EXPECT_FALSE(canvas()->setValue(step.id, step.second)) << "the value it has is refused";
    }
    EXPECT_EQ(stored().canvasColour, 0xFF2040A0u);
    EXPECT_EQ(stored().gridColour, 0xFFE0E000u);
    EXPECT_EQ(stored().gridSpacing, 1000u);
    EXPECT_EQ(stored().gridSubdivisions, 1u);
    const QImage set = drawn("canvas_colours_set.png");
    EXPECT_EQ(QColor(at(set, between)), QColor(0x20, 0x40, 0xA0));
    EXPECT_EQ(QColor(at(set, onLine)), QColor(0xE0, 0xE0, 0x00));
    EXPECT_NE(QColor(at(set, QPointF(5500, 4550))), QColor(0xE0, 0xE0, 0x00)) << "no line between";
    expectPlaying(bothScenesPlaying(), "set while playing");

    // Each setting goes back in one undo step, the last one first.
    for (size_t i = std::size(steps); i > 0; --i) {
        undo();
        EXPECT_EQ(canvas()->value(steps[i - 1].id).toUInt(),
                  std::vector<uint>({fresh.canvasColour, fresh.gridColour, fresh.gridSpacing,
                                     fresh.gridSubdivisions})[i - 1])
            << steps[i - 1].what;
    }
    EXPECT_EQ(stored().canvasColour, fresh.canvasColour);
    EXPECT_EQ(stored().gridColour, fresh.gridColour);
    EXPECT_NE(QColor(at(drawn("canvas_colours_undone.png"), between)), QColor(0x20, 0x40, 0xA0));
    for (size_t i = 0; i < std::size(steps); ++i)
        redo();
    EXPECT_EQ(drawn("canvas_colours_redone.png"), set);

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("canvas_colours.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(stored().canvasColour, 0xFF2040A0u);
    EXPECT_EQ(canvas()->value(CanvasPropertyModel::GridSpacing).toUInt(), 1000u);
    const QImage reopened = drawn("canvas_colours_reopened.png");
    EXPECT_EQ(QColor(at(reopened, between)), QColor(0x20, 0x40, 0xA0));
    EXPECT_EQ(QColor(at(reopened, onLine)), QColor(0xE0, 0xE0, 0x00));
}

} // namespace editing_while_simulated
