// The array tool's page of the properties panel in the main window, used as
// a designer uses it: fields typed, segments clicked, the shape picked on
// the panel's tool bar, undone and redone, then committed or cancelled.

#include "array_tool_steps.h"
#include "page_input_steps.h"

#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/array_creation_property_widgets.h"
#include "orbisk/widgets/array_creation_widget.h"

#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/length_spin_box.h"
#include "tarnix_widgets/plan_tool_tip.h"

#include <QComboBox>
#include <QPainter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <cmath>

namespace editing_while_simulated {

namespace {

namespace A = FixtureArrayTool;

class ArrayPageInTheWindow : public ArrayToolSteps
{
protected:
    void SetUp() override
    {
        ArrayToolSteps::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
    }

    ArrayCreationWidget *page() const
    {
        return qobject_cast<ArrayCreationWidget *>(gui()->propertiesWidget()->editor(PropertiesWidget::ArrayCreation));
    }
    RectangularArrayCreationPropertyWidget *grid() const { return page()->rectangularPage(); }
    CircularArrayCreationPropertyWidget *circle() const { return page()->circularPage(); }
    static void type(QWidget *field, const QString &text) { PageInput::type(field, text); }
    // A click in the middle of one segment, as the hand clicks it.
    void click(Tarnix::SegmentedControl *segments, int index)
    {
        const QRect area = segments->rect();
        const int x = area.left() + area.width() * (2 * index + 1) / (2 * segments->count());
        QTest::mouseClick(segments, Qt::LeftButton, Qt::NoModifier, QPoint(x, area.center().y()));
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // The action's button clicked on one of the window's bars: the panel's
    // own above the page, or the mode's under the plan.
    void clickOnABar(QAction *action, QList<QToolBar *> bars)
    {
        QToolButton *button = nullptr;
        for (QToolBar *bar : bars)
            if (auto *found = qobject_cast<QToolButton *>(bar->widgetForAction(action)); found && found->isVisible())
                button = found;
        ASSERT_NE(button, nullptr) << action->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    void clickOnThePanel(QAction *action) { clickOnABar(action, gui()->propertiesWidget()->findChildren<QToolBar *>()); }
    void clickOnTheStateBar(QAction *action)
    {
        clickOnABar(action, gui()->findChildren<QToolBar *>(QStringLiteral("pStateToolBar")));
    }
    // One dimmer under the pointer at (400, 300) of the plan, (300, 200) of
    // the hall, without the spacing, turn or corner of an earlier array.
    void openTheTool()
    {
        openTheToolAt(QPointF(400, 300));
        if (!HasFatalFailure())
            set({{A::SpacingProperty, QSizeF(0, 0)}, {A::AngleProperty, 0}, {A::StartCornerProperty, 3}});
    }
    QPointF centre() const { return array()->value(A::LocalPositionProperty).toPointF(); }
    QSize size() const { return array()->value(A::SizeProperty).toSize(); }
    QString positionTip() const { return engine()->planScene()->arrayCreationTool()->positionToolTip()->text(); }
    static QString shotPath(const char *name)
    {
        const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
        QDir().mkpath(shots);
        return shots + QLatin1Char('/') + QLatin1String(name);
    }
    void shot(const char *name) { EXPECT_TRUE(gui()->grab().save(shotPath(name))); }
    // The plan around the hall at full size with the tool's preview over it.
    void previewShot(const char *name)
    {
        const QRectF source(0, 0, 1500, 800);
        QImage image(source.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        engine()->planScene()->render(&painter, QRectF(QPointF(), source.size()), source);
        engine()->planScene()->arrayCreationTool()->drawForeground(&painter, gui()->palette());
        painter.end();
        EXPECT_TRUE(image.save(shotPath(name)));
    }
};

// Opened where the pointer was, the grid page shows the dimmer's corner;
// the counts typed grow the grid from there, one step each on the tool's
// own history, and the commit lays out what the page showed.
TEST_F(ArrayPageInTheWindow, TheGridGrowsFromTheCornerWhereTheToolOpened)
{
    const quint32 before = highestNumber();
    openTheTool();
    if (HasFatalFailure())
        return;
    QCoreApplication::processEvents();
    ASSERT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("ArrayCreationWidget"));
    ASSERT_EQ(page()->stack()->currentWidget(), grid());
    // The hall lies at (100, 100): the dimmer's middle at (300, 200) of it.
    ASSERT_EQ(centre(), QPointF(300, 200));
    EXPECT_DOUBLE_EQ(grid()->xBox()->value(), 280);
    EXPECT_DOUBLE_EQ(grid()->yBox()->value(), 180);
    EXPECT_DOUBLE_EQ(circle()->xBox()->value(), 300) << "the circle page shows the middle";
    EXPECT_DOUBLE_EQ(circle()->yBox()->value(), 200);

    const int opened = framework()->stack()->count();
    type(grid()->columnsBox(), QStringLiteral("4"));
    type(grid()->rowsBox(), QStringLiteral("3"));
    EXPECT_EQ(size(), QSize(4, 3));
    EXPECT_EQ(centre(), QPointF(360, 240));
    EXPECT_DOUBLE_EQ(grid()->xBox()->value(), 280);
    EXPECT_DOUBLE_EQ(grid()->yBox()->value(), 180);
    EXPECT_EQ(framework()->stack()->count(), opened + 2);
    shot("array_page_grid_typed.png");

    undo();
    EXPECT_EQ(size(), QSize(4, 1));
    EXPECT_EQ(grid()->rowsBox()->value(), 1);
    EXPECT_DOUBLE_EQ(grid()->yBox()->value(), 180);
    redo();
    EXPECT_EQ(grid()->rowsBox()->value(), 3);

    clickOnThePanel(arrayState()->commitAction());
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    const std::vector<Made> made = madeFrom(before + 1);
    ASSERT_EQ(made.size(), 12u);
    EXPECT_EQ(made.front().instance.location.spaceId, quint32(hall));
    EXPECT_EQ(made.front().instance.location.position, QPointF(300, 200)) << "the corner the page showed";
    EXPECT_EQ(made.back().instance.location.position, QPointF(420, 280)) << "the third row runs right again";
}

// The shape picked on the panel's tool bar, a circle tuned in its page: the
// ring round where the tool opened, run the way its segment says; a cancel
// afterwards leaves the project as it was.
TEST_F(ArrayPageInTheWindow, ACircleTunedInItsPageAndACancel)
{
    const quint32 before = highestNumber();
    openTheTool();
    if (HasFatalFailure())
        return;
    click(page()->shapeSelector(), 1);
    ASSERT_TRUE(inState("CircularFixtureArrayPainter"));
    ASSERT_EQ(page()->stack()->currentWidget(), circle());
    EXPECT_DOUBLE_EQ(circle()->xBox()->value(), 300);
    EXPECT_DOUBLE_EQ(circle()->yBox()->value(), 200);
    set({{A::AngleProperty, 0}, {A::FixtureAngleProperty, 0}});
    type(circle()->countBox(), QStringLiteral("4"));
    type(circle()->radiusBox(), QStringLiteral("10"));
    click(circle()->directionSegments(), 1);
    EXPECT_EQ(array()->value(A::DirectionProperty).toInt(), 6);
    EXPECT_EQ(array()->value(A::RadiusProperty).toDouble(), 100.0) << "typed in centimetres";
    shot("array_page_circle_typed.png");

    clickOnThePanel(arrayState()->commitAction());
    const std::vector<Made> made = madeFrom(before + 1);
    ASSERT_EQ(made.size(), 4u);
    const QPointF want[] = {{300, 100}, {200, 200}, {300, 300}, {400, 200}};
    for (size_t k = 0; k < made.size(); ++k) {
        const QPointF at = made[k].instance.location.position;
        EXPECT_LT(std::hypot(at.x() - want[k].x(), at.y() - want[k].y()), 1e-6) << "fixture " << k + 1;
    }

    engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(engine()->stateMachine());
    openTheToolAt(QPointF(600, 300));
    if (HasFatalFailure())
        return;
    type(grid()->columnsBox(), QStringLiteral("3"));
    clickOnThePanel(arrayState()->cancelAction());
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(madeFrom(before + 5).size(), 0u);
    EXPECT_EQ(grid()->columnsBox()->value(), 1) << "the page follows the reset";
}

// The array moved to the project space by the page's space list keeps its
// place on the plan; the corner shown, the tip beside it and the next count
// typed go from there. Undone, redone, committed and read again after
// saving and opening the project.
TEST_F(ArrayPageInTheWindow, AnotherSpaceKeepsThePlanPlaceAndTheCornerShown)
{
    const quint32 before = highestNumber();
    openTheTool();
    if (HasFatalFailure())
        return;
    auto *spaces = grid()->findChild<QComboBox *>();
    ASSERT_NE(spaces, nullptr);
    ASSERT_EQ(spaces->currentText(), QStringLiteral("Space 2"));
    const int project = spaces->findText(QStringLiteral("Project Space"));
    ASSERT_GE(project, 0);
    PageInput::pick(spaces, project);
    ASSERT_EQ(array()->value(A::SpaceProperty).toInt(), 0);
    EXPECT_EQ(centre(), QPointF(400, 300)) << "the hall lies at (100, 100) of the project space";
    EXPECT_DOUBLE_EQ(grid()->xBox()->value(), 380);
    EXPECT_DOUBLE_EQ(grid()->yBox()->value(), 280);
    EXPECT_DOUBLE_EQ(circle()->xBox()->value(), 400);
    EXPECT_EQ(positionTip(), QStringLiteral("38.0cm, 28.0cm"));
    type(grid()->columnsBox(), QStringLiteral("3"));
    EXPECT_EQ(centre(), QPointF(440, 300));
    previewShot("array_page_project_space_preview.png");

    undo();
    undo();
    EXPECT_EQ(array()->value(A::SpaceProperty).toInt(), int(hall));
    EXPECT_EQ(spaces->currentText(), QStringLiteral("Space 2"));
    EXPECT_DOUBLE_EQ(grid()->xBox()->value(), 280);
    EXPECT_DOUBLE_EQ(grid()->yBox()->value(), 180);
    EXPECT_EQ(positionTip(), QStringLiteral("28.0cm, 18.0cm"));
    redo();
    EXPECT_DOUBLE_EQ(grid()->xBox()->value(), 380);
    redo();
    EXPECT_EQ(centre(), QPointF(440, 300));

    clickOnThePanel(arrayState()->commitAction());
    const auto where = [&] {
        std::vector<std::pair<quint32, QPointF>> at;
        for (const Made &made : madeFrom(before + 1))
            at.emplace_back(made.instance.location.spaceId, made.instance.location.position);
        return at;
    };
    const std::vector<std::pair<quint32, QPointF>> want = {{0, {400, 300}}, {0, {440, 300}}, {0, {480, 300}}};
    EXPECT_EQ(where(), want);
    undo();
    EXPECT_TRUE(where().empty());
    redo();
    EXPECT_EQ(where(), want);

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("array_page.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(where(), want);
}

// Past the project's room the commit is refused and the tool stays with
// what was typed; brought back within it, the same page commits.
TEST_F(ArrayPageInTheWindow, PastTheCapacityTheCommitWaits)
{
    const quint32 before = highestNumber();
    openTheTool();
    if (HasFatalFailure())
        return;
    const quint64 room = array()->errorStatus()->capacity();
    ASSERT_GT(room, 5u);
    ASSERT_LT(room, 2000u);
    const int steps = engine()->undoManager()->projectStack()->count();
    type(grid()->columnsBox(), QStringLiteral("2000"));
    EXPECT_TRUE(array()->errorStatus()->countExceeded());
    const int toolSteps = framework()->stack()->count();
    clickOnThePanel(arrayState()->commitAction());
    EXPECT_TRUE(inState("FixtureArrayPainter"));
    EXPECT_EQ(framework()->stack()->count(), toolSteps);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps);
    EXPECT_EQ(grid()->columnsBox()->value(), 2000);
    EXPECT_TRUE(madeFrom(before + 1).empty());

    type(grid()->columnsBox(), QStringLiteral("5"));
    EXPECT_FALSE(array()->errorStatus()->hasError());
    clickOnThePanel(arrayState()->commitAction());
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(madeFrom(before + 1).size(), 5u);
}

// A count typed and not yet entered when the array ends: the bar's Commit
// under the plan takes it, as the panel's own does; Escape and Cancel drop
// it, and the next array starts with one fixture.
TEST_F(ArrayPageInTheWindow, ACountTypedButNotEnteredWhenTheArrayEnds)
{
    enum End { StateBarCommit, Escape, StateBarCancel };
    const struct
    {
        const char *name;
        End end;
        size_t made;
    } ends[] = {{"the bar's Commit", StateBarCommit, 4}, {"Escape", Escape, 0}, {"the bar's Cancel", StateBarCancel, 0}};
    for (const auto &e : ends) {
        SCOPED_TRACE(e.name);
        const quint32 before = highestNumber();
        openTheTool();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(size(), QSize(1, 1));
        QSpinBox *columns = grid()->columnsBox();
        columns->setFocus(Qt::MouseFocusReason);
        columns->selectAll();
        QTest::keyClicks(columns, QStringLiteral("4"));
        if (e.end == StateBarCommit)
            clickOnTheStateBar(arrayState()->commitAction());
        else if (e.end == StateBarCancel)
            clickOnTheStateBar(arrayState()->cancelAction());
        else
            QTest::keyClick(columns, Qt::Key_Escape);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_FALSE(inState("FixtureArrayPainter"));
        EXPECT_EQ(madeFrom(before + 1).size(), e.made);
        EXPECT_EQ(size(), QSize(1, 1)) << "nothing left for the next array";
        EXPECT_EQ(columns->value(), 1);
        engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
        flushQueuedCalls(engine()->stateMachine());
    }
}

// A panel makes the tool's page when the tool first opens: filled from the
// tool's model as the window's page is, and on that first array's end it
// still drops a count typed and not entered before its page is turned.
TEST_F(ArrayPageInTheWindow, APanelMakesThePageWhenTheToolFirstOpens)
{
    PropertiesWidget late(engine());
    late.resize(late.width(), 600);
    late.show();
    EXPECT_EQ(late.findChild<ArrayCreationWidget *>(), nullptr) << "made with the panel";
    const quint32 before = highestNumber();
    openTheTool();
    if (HasFatalFailure())
        return;
    QCoreApplication::processEvents();
    ASSERT_EQ(late.currentEditorName(), QStringLiteral("ArrayCreationWidget"));
    auto *made = late.findChild<ArrayCreationWidget *>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, late.editor(PropertiesWidget::ArrayCreation));
    ASSERT_EQ(made->stack()->currentWidget(), made->rectangularPage());
    RectangularArrayCreationPropertyWidget *lateGrid = made->rectangularPage();
    EXPECT_DOUBLE_EQ(lateGrid->xBox()->value(), grid()->xBox()->value());
    EXPECT_DOUBLE_EQ(lateGrid->yBox()->value(), grid()->yBox()->value());
    EXPECT_DOUBLE_EQ(lateGrid->xBox()->value(), 280);
    EXPECT_EQ(lateGrid->columnsBox()->value(), 1);

    ASSERT_TRUE(ShellTest::activate(&late));
    QSpinBox *columns = lateGrid->columnsBox();
    columns->setFocus(Qt::MouseFocusReason);
    columns->selectAll();
    QTest::keyClicks(columns, QStringLiteral("4"));
    clickOnTheStateBar(arrayState()->cancelAction());
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_TRUE(madeFrom(before + 1).empty());
    EXPECT_EQ(size(), QSize(1, 1)) << "the count reached the next array";
    EXPECT_EQ(columns->value(), 1);
    EXPECT_EQ(late.currentEditorName(), QString()) << "the page it covered";
    engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(engine()->stateMachine());
    late.hide();
    showTheWindow();
}

// Play pressed while an array is being laid out ends the array unmade and
// runs the show; the project's history is the one undo reaches then, and
// the next array, laid out while nothing plays, is made whole.
TEST_F(ArrayPageInTheWindow, PlayEndsAnArrayInTheMaking)
{
    const quint32 before = highestNumber();
    const int steps = engine()->undoManager()->projectStack()->count();
    openTheTool();
    if (HasFatalFailure())
        return;
    type(grid()->columnsBox(), QStringLiteral("3"));
    ASSERT_EQ(size(), QSize(3, 1));
    play({hallScene});
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), engine()->undoManager()->projectStack());
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps);
    EXPECT_TRUE(madeFrom(before + 1).empty());
    EXPECT_EQ(size(), QSize(1, 1));
    EXPECT_EQ(grid()->columnsBox()->value(), 1);
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 50)}, "the show plays on");

    stop();
    openTheTool();
    if (HasFatalFailure())
        return;
    type(grid()->columnsBox(), QStringLiteral("2"));
    clickOnThePanel(arrayState()->commitAction());
    EXPECT_EQ(madeFrom(before + 1).size(), 2u);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps + 1);
}

} // namespace

} // namespace editing_while_simulated
