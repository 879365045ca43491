// The background images of an open project as the canvas wizard edits them:
// real image files stored through the program's undo manager, the list, the
// selection and the layers following the archive, and the arrange scene
// driven by mouse events on a real view.
#include "canvas_image_files.h"
#include "engine_edit_steps.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/project_background_element_model.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_objects/background_element.h"
#include "lx_objects/layout.h"

#include "tarnix_core/util/warning_sink.h"

#include "tarnix_widgets/background_layers.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using BackgroundsModel = BackgroundElementModel;

// Runs the background image model against a real open project: SetUp opens one and builds an edit
// buffer with the model on top of it, and each test then edits through the model and reads the
// result back from the list, the layers, the undo stack or the plan scene. Edits reach the list by
// way of the archive, so the tests let pending events run before they look at it. Capacity
// warnings are caught in a vector instead of being shown. The mouse helpers need
// showArrangeScene() to have been called first, as it creates the view they send events to.
class CanvasBackgroundModels : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(app.newProject());
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture goes away.
        previousSink = setWarningSink([this](const CapacityWarningText &w) { warnings.push_back(w); });
        // The buffer comes first because the model is handed a raw pointer to it and does not own
        // it.
        buffer = std::make_unique<BackgroundElementPropertyModel>(engine()->projectCanvasPropertyModel());
        model = std::make_unique<ProjectBackgroundElementModel>(engine(), buffer.get());
    }
    void TearDown() override
    {
        // Taken down in reverse order of use: the view shows a scene reached through the model,
        // and the model holds a pointer to the buffer. The project closes last, since model and
        // buffer were both built on its engine.
        view.reset();
        model.reset();
        buffer.reset();
        setWarningSink(previousSink);
        ShellTest::closeProjectUnsaved();
    }

    QString image(const QString &name, QSize size, const QColor &colour, const char *format = "PNG")
    {
        return CanvasImages::write(QDir(folder.path()), name, size, colour, format);
    }
    // Adds an element through the model, as a commit of the wizard does.
    int add(const QString &path, QPointF position, double scale = 1.0, QRectF clip = QRectF())
    {
        BackgroundElement made;
        made.name = path;
        made.position = position;
        made.scale = scale;
        made.clipRect = clip;
        // The count before and after tells a stored element from a refused one. A new element goes
        // to the end of the list, so its id is read from the last place; a refusal leaves the
        // count alone and yields -1.
        const int before = model->count();
        model->createElement(made);
        // Lets the list catch up with the archive before it is counted again.
        QCoreApplication::processEvents();
        return model->count() > before ? model->elementIdAt(model->count() - 1) : -1;
    }
    // Ids from the bottom of the stack to the top: the last one is drawn over the others.
    QList<int> order() const
    {
        QList<int> ids;
        for (int i = 0; i < model->count(); ++i)
            ids << model->elementIdAt(i);
        return ids;
    }
    // QUndoStack::count() also counts undone commands that could still be redone, so an undo alone
    // does not lower this number. Tests compare it before and after an edit to see whether a
    // command was pushed.
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    // Each id is used directly as a bit position, so the -1 of a refused add() must not be passed
    // in.
    static BackgroundsModel::IdSet ids(std::initializer_list<int> list)
    {
        BackgroundsModel::IdSet set = BackgroundsModel::emptyIds();
        for (const int id : list)
            set.set(size_t(id));
        return set;
    }
    // The arrange scene in a view at a tenth: one screen pixel is 10 mm.
    void showArrangeScene()
    {
        view = std::make_unique<QGraphicsView>(model->arrangeScene());
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With the scene pinned to the top left corner and no scroll bars or frame, the mapping
        // from plan to screen depends only on the scale and the canvas origin.
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setTransform(QTransform::fromScale(0.1, 0.1));
        const QRectF canvas = model->arrangeScene()->sceneRect();
        // The two spare pixels make up for the division being cut to whole pixels, so the entire
        // canvas fits without scrolling.
        view->resize(int(canvas.width() / 10) + 2, int(canvas.height() / 10) + 2);
        view->show();
        QCoreApplication::processEvents();
    }
    // The result is in viewport pixels, rounded to whole ones, so at this scale plan points in
    // steps of 10 mm are hit exactly and finer ones are not.
    QPoint screen(QPointF planPoint) const { return view->mapFromScene(planPoint); }
    void press(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, modifiers, screen(at));
    }
    // A move event has no button of its own, hence NoButton, but lists the left button as held,
    // which is what marks it as part of a drag. It is sent synchronously, so a test can check the
    // preview straight afterwards.
    void moveTo(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint p = screen(at);
        QMouseEvent move(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(view->viewport(), &move);
    }
    void release(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers, screen(at));
    }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(at, modifiers);
        release(at, modifiers);
    }
    // Presses and moves but does not release, so that a test can look at the state in mid-drag;
    // the caller must follow with release(). The way is cut into ten moves: from (1500, 1500) to
    // (2000, 2300) each one goes 50 mm right and 80 mm down, and the last lands on the target.
    void drag(QPointF from, QPointF to)
    {
        press(from);
        for (int i = 1; i <= 10; ++i)
            moveTo(from + (to - from) * (i / 10.0));
    }

    QTemporaryDir folder;
    std::unique_ptr<BackgroundElementPropertyModel> buffer;
    std::unique_ptr<ProjectBackgroundElementModel> model;
    std::unique_ptr<QGraphicsView> view;
    // Filled by the sink from SetUp; tests that count messages clear it just before the step they
    // watch.
    std::vector<CapacityWarningText> warnings;
    WarningTextSink previousSink;
};

// Three images with different formats, scales and crops check that a layer's rectangle is the
// pixel size, or the crop's, times the scale and rounded to whole millimetres, and that the plan
// scene arrives at the same rectangles from the same files.
TEST_F(CanvasBackgroundModels, LayersFollowTheListWithThePlansGeometry)
{
    QSignalSpy changed(model.get(), &BackgroundsModel::elementsChanged);
    const int scan = add(image(QStringLiteral("scan.bmp"), {1001, 500}, Qt::blue, "BMP"), {100, 200}, 2.5);
    const int photo = add(image(QStringLiteral("photo.jpg"), {300, 200}, Qt::green, "JPEG"), {40.4, 60.6}, 10,
                          QRectF(0, 0, 150, 100));
    const int plan = add(image(QStringLiteral("plan.png"), {400, 300}, Qt::red), {0, 0}, 1.0);
    ASSERT_EQ(order(), QList<int>({scan, photo, plan}));
    EXPECT_GE(changed.count(), 3);
    // 1001 x 500 pixels at 2.5 mm: 2502.5 rounds up.
    EXPECT_EQ(model->layer(scan).geometry(), QRectF(100, 200, 2503, 1250));
    // The position (40.4, 60.6) rounds to (40, 61), and the crop of 150 x 100 pixels at 10 mm each
    // gives 1500 x 1000; the full 300 x 200 pixels play no part.
    EXPECT_EQ(model->layer(photo).geometry(), QRectF(40, 61, 1500, 1000)) << "the crop's pixels, scaled";
    EXPECT_EQ(model->layer(plan).geometry(), QRectF(0, 0, 400, 300));
    // The layers show the stored copies, in the list's order, as the plan does.
    const auto &layers = model->compositor()->layers();
    // Stops the test here if the number is wrong, because the loop below indexes three layers.
    ASSERT_EQ(layers.size(), 3u);
    const LumekPlanScene *planScene = engine()->planScene();
    for (int i = 0; i < 3; ++i) {
        const int id = order()[i];
        // Compares addresses: the compositor must hold the very layer objects the model hands out,
        // not equal copies.
        EXPECT_EQ(layers[size_t(i)].get(), &model->layer(id));
        const auto *shown = dynamic_cast<const ImageLayer *>(planScene->backgroundLayers().at(Archive::ObjectId(id)).get());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(model->layer(id).path(), shown->path()) << "the stored copy the plan shows";
        EXPECT_FALSE(model->layer(id).path().isEmpty());
        EXPECT_EQ(model->layer(id).geometry(), shown->geometry());
    }
    // All three rectangles contain (150, 250). At (1000, 1000) the plan image has ended and the
    // photo lies over the scan, at (2500, 1400) only the scan is left, and the last point is
    // outside them all.
    EXPECT_EQ(model->elementAt({150, 250}), plan) << "the top one first";
    EXPECT_EQ(model->elementAt({1000, 1000}), photo);
    EXPECT_EQ(model->elementAt({2500, 1400}), scan);
    EXPECT_EQ(model->elementAt({7000, 5000}), -1);
}

// Each case starts from the order the one before it left behind, so the rows cannot be swapped or
// removed on their own. Every operation acts on a selection of one element.
TEST_F(CanvasBackgroundModels, StackingOperationsMoveByTheBeforeIdTable)
{
    const QString path = image(QStringLiteral("tile.png"), {100, 100}, Qt::gray);
    const int a = add(path, {0, 0});
    const int b = add(path, {50, 0});
    const int c = add(path, {100, 0});
    const int d = add(path, {150, 0});
    ASSERT_EQ(order(), QList<int>({a, b, c, d}));
    struct Case
    {
        const char *what;
        int selected;
        // A pointer to the model's method, so that the four operations run through the same loop
        // body.
        void (BackgroundsModel::*operation)(const BackgroundsModel::IdSet &);
        QList<int> after;
    };
    const Case cases[] = {
        {"raise the one below the top", c, &BackgroundsModel::raiseElements, {a, b, d, c}},
        {"raise the top: nothing", c, &BackgroundsModel::raiseElements, {a, b, d, c}},
        {"raise from the bottom", a, &BackgroundsModel::raiseElements, {b, a, d, c}},
        {"lower", d, &BackgroundsModel::lowerElements, {b, d, a, c}},
        {"lower the bottom: nothing", b, &BackgroundsModel::lowerElements, {b, d, a, c}},
        {"to the top", b, &BackgroundsModel::bringElementsToTop, {d, a, c, b}},
        {"to the bottom", c, &BackgroundsModel::sendElementsToBottom, {c, d, a, b}},
    };
    for (const Case &step : cases) {
        model->select(step.selected, BackgroundsModel::Set | BackgroundsModel::ClearAll);
        const int before = steps();
        // Taken before the operation to tell a real move from a no-op: where the expected order
        // equals this one, the undo stack must not grow.
        const QList<int> was = order();
        (model.get()->*step.operation)(model->selection());
        QCoreApplication::processEvents();
        EXPECT_EQ(order(), step.after) << step.what;
        EXPECT_EQ(steps(), before + (was == step.after ? 0 : 1)) << step.what << ": a no-op is refused";
        const auto &layers = model->compositor()->layers();
        for (int i = 0; i < model->count(); ++i)
            EXPECT_EQ(layers[size_t(i)].get(), &model->layer(order()[i])) << step.what;
    }
    // The last row changes the order, so the newest command on the stack is a stacking command.
    EXPECT_EQ(engine()->undoManager()->projectStack()->command(steps() - 1)->text(),
              QStringLiteral("Set Background Image Z Order"));
}

// Follows one selection through deletion, undo and clearing, and checks that the actions' enabled
// and visible states keep up with both the list and the selection.
TEST_F(CanvasBackgroundModels, SelectionAndActionsFollowTheList)
{
    model->updatePalette();
    QAction *editBackground = model->action(BackgroundsModel::EditBackgroundAction);
    QAction *clear = model->action(BackgroundsModel::ClearAction);
    EXPECT_FALSE(editBackground->isVisible());
    EXPECT_FALSE(editBackground->isEnabled());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(model->action(BackgroundsModel::AddAction)->text(), QStringLiteral("Add a background..."));
    EXPECT_EQ(editBackground->text(), QStringLiteral("Edit background..."));
    EXPECT_EQ(clear->text(), QStringLiteral("Clear background"));
    for (const BackgroundsModel::ActionId id : {BackgroundsModel::AddAction, BackgroundsModel::EditAction, BackgroundsModel::DeleteAction, BackgroundsModel::RaiseAction,
                                     BackgroundsModel::LowerAction, BackgroundsModel::BringToTopAction, BackgroundsModel::SendToBottomAction})
        EXPECT_FALSE(model->action(id)->icon().isNull()) << "the bar shows icons, not texts: " << int(id);

    const QString path = image(QStringLiteral("tile.png"), {100, 100}, Qt::gray);
    const int a = add(path, {0, 0});
    const int b = add(path, {200, 0});
    const int c = add(path, {400, 0});
    EXPECT_TRUE(editBackground->isVisible());
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_FALSE(model->action(BackgroundsModel::DeleteAction)->isEnabled());
    // The two outer tiles are selected and the middle one is not. The bounds still run from x = 0
    // to 500, as they enclose the selected rectangles with the gap between them.
    model->selectElements(ids({a, c}), BackgroundsModel::Set | BackgroundsModel::ClearAll);
    EXPECT_TRUE(model->action(BackgroundsModel::DeleteAction)->isEnabled());
    EXPECT_TRUE(model->action(BackgroundsModel::BringToTopAction)->isEnabled());
    EXPECT_FALSE(model->action(BackgroundsModel::EditAction)->isEnabled()) << "two selected";
    EXPECT_FALSE(model->action(BackgroundsModel::RaiseAction)->isEnabled());
    EXPECT_EQ(model->selectionBounds(), QRectF(0, 0, 500, 100));

    // A deleted element's bit goes; the others stay selected.
    model->deleteElements(ids({c}));
    QCoreApplication::processEvents();
    EXPECT_EQ(order(), QList<int>({a, b}));
    EXPECT_TRUE(model->isSelected(a));
    EXPECT_FALSE(model->isSelected(c));
    undo();
    EXPECT_EQ(order(), QList<int>({a, b, c}));
    EXPECT_FALSE(model->isSelected(c)) << "a restored element comes back unselected";
    // Without ClearAll this adds b to the selection and keeps a. When the undo below removes b,
    // its bit has to go too, leaving a alone, and with exactly one selected the edit action is
    // enabled again.
    model->select(b, BackgroundsModel::Set);
    undo();  // the creation of c
    undo();  // of b
    EXPECT_EQ(order(), QList<int>({a}));
    EXPECT_TRUE(model->isSelected(a));
    EXPECT_TRUE(model->action(BackgroundsModel::EditAction)->isEnabled());

    model->clearElements();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->count(), 0);
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(model->selection().none());
    // Counted after the first clear, which did change the list, so that only the second one is
    // measured.
    const int before = steps();
    model->clearElements();
    EXPECT_EQ(steps(), before) << "clearing nothing pushes nothing";
}

// Walks the edit buffer through a new image, a commit without changes and a commit with a moved
// crop. An edit lasts from its start to commitEdit(), which also empties the buffer, so each
// further change needs a fresh startEditSelected().
TEST_F(CanvasBackgroundModels, AnImageEditCommitsOnTopAndAnUnchangedEditStoresNothing)
{
    QSignalSpy started(model.get(), &BackgroundsModel::editStarted);
    const int first = add(image(QStringLiteral("first.png"), {200, 100}, Qt::red), {0, 0});
    model->startNewEdit();
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(model->isEditing());
    model->startNewEdit();
    EXPECT_EQ(started.count(), 1) << "ignored while editing";
    buffer->setImagePath(image(QStringLiteral("second.png"), {640, 480}, Qt::green));
    buffer->setValue(BackgroundElementPropertyModel::RealLength, 5.0);
    buffer->setValue(BackgroundElementPropertyModel::ClipWidth, 320);
    model->commitEdit();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->isEditing());
    EXPECT_TRUE(buffer->imagePath().isEmpty());
    ASSERT_EQ(model->count(), 2);
    const int second = model->elementIdAt(1);
    EXPECT_NE(second, first);
    // The crop keeps 320 of the 640 pixels in width and all 480 in height; at 5 mm a pixel that
    // makes 1600 x 2400.
    EXPECT_EQ(model->layer(second).geometry(), QRectF(0, 0, 1600, 2400));

    model->select(second, BackgroundsModel::Set | BackgroundsModel::ClearAll);
    model->startEditSelected();
    EXPECT_EQ(model->editTarget(), second);
    EXPECT_EQ(buffer->clipRect(), QRect(0, 0, 320, 480));
    // Only the ratio is compared, since the element stores a single scale and not the two lengths
    // it was worked out from.
    EXPECT_DOUBLE_EQ(buffer->realLength() / buffer->pixelLength(), 5.0);
    const int before = steps();
    model->commitEdit();
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), before) << "the same record again is refused";
    model->startEditSelected();
    // Moving the left edge shifts the crop and keeps its width: pixels 100 to 420 of 640. The
    // layer's size therefore stays the same while the stored record differs, which is enough for
    // one undo step.
    buffer->setValue(BackgroundElementPropertyModel::ClipLeft, 100);
    model->commitEdit();
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), before + 1);
    // The stack held that many commands before the commit, so this index is the one just pushed.
    EXPECT_EQ(engine()->undoManager()->projectStack()->command(before)->text(), QStringLiteral("Set Background"));
    EXPECT_EQ(model->element(second)->clipRect, QRectF(100, 0, 320, 480));
    EXPECT_EQ(model->layer(second).geometry().size(), QSizeF(1600, 2400));
}

// A refused file must leave no element and no undo step, and give exactly one message. The three
// files fail at different depths: one has no PNG signature, one declares 30000 x 30000 pixels but
// carries none, and one breaks off partway.
TEST_F(CanvasBackgroundModels, AFileThatIsNoImageIsRefusedWithAMessage)
{
    const QDir dir(folder.path());
    const QString notes = CanvasImages::writeBytes(dir, QStringLiteral("notes.png"), "plain text\n");
    const QString huge =
        CanvasImages::writeBytes(dir, QStringLiteral("huge.png"), CanvasImages::pngWithoutPixels(30000, 30000));
    // The PNG signature and the IHDR chunk take the first 33 bytes, so a cut at 70 leaves the
    // declared size readable and the rest of the file incomplete.
    const QString cut = CanvasImages::writeBytes(
        dir, QStringLiteral("cut.png"), CanvasImages::bytesOf(image(QStringLiteral("whole.png"), {64, 64}, Qt::red)).left(70));
    for (const QString &path : {notes, huge, cut}) {
        warnings.clear();
        const int before = steps();
        EXPECT_EQ(add(path, {0, 0}), -1) << path.toStdString();
        EXPECT_EQ(steps(), before);
        ASSERT_EQ(warnings.size(), 1u) << path.toStdString();
        EXPECT_FALSE(warnings[0].text.isEmpty());
    }
    EXPECT_EQ(model->count(), 0);
}

// Fills the list to its limit and checks that one more element is turned away with a message and
// without an undo step.
TEST_F(CanvasBackgroundModels, AFullArrayGetsTheCapacityMessage)
{
    // Elements without an image need no file; the array holds 300.
    BackgroundElement blank;
    // Calls the model directly because add() would process events after every element; here they
    // run once, after the last.
    for (int i = 0; i < BackgroundsModel::Capacity; ++i)
        model->createElement(blank);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->count(), BackgroundsModel::Capacity);
    warnings.clear();
    const int before = steps();
    // The file is a valid image, so the full array is the only ground for refusing it.
    EXPECT_EQ(add(image(QStringLiteral("one_more.png"), {10, 10}, Qt::red), {0, 0}), -1);
    EXPECT_EQ(steps(), before);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].text.contains(QStringLiteral("insufficient capacity"))) << warnings[0].text.toStdString();
    // The lowest and the highest id of a full array: the selection must have room for both bits.
    model->selectElements(ids({0, 299}), BackgroundsModel::Set | BackgroundsModel::ClearAll);
    EXPECT_EQ(int(model->selection().count()), 2);
}

// One long session on two images, where every step relies on the selection and positions left by
// the one before. Image a covers 1000 to 2000 mm both ways, and b the same height from x = 3000 to
// 4000.
TEST_F(CanvasBackgroundModels, TheArrangeSceneSelectsByClickAndMovesByOneDrag)
{
    const QString path = image(QStringLiteral("tile.png"), {100, 100}, Qt::gray);
    const int a = add(path, {1000, 1000}, 10);  // 1000 x 1000 mm
    const int b = add(path, {3000, 1000}, 10);
    showArrangeScene();
    EXPECT_FALSE(model->arrangeScene()->rubberBandEnabled);
    EXPECT_EQ(model->arrangeScene()->commitInterval, 0);

    click({1500, 1500});
    EXPECT_TRUE(model->isSelected(a));
    click({3500, 1500}, Qt::ControlModifier);
    EXPECT_TRUE(model->isSelected(a) && model->isSelected(b));
    // A click on one of two selected, without Ctrl: only it stays.
    click({3500, 1500});
    EXPECT_FALSE(model->isSelected(a));
    EXPECT_TRUE(model->isSelected(b));
    click({1500, 1500}, Qt::ControlModifier);
    click({1500, 1500}, Qt::ControlModifier);
    EXPECT_FALSE(model->isSelected(a)) << "Ctrl on a selected image deselects it";
    EXPECT_EQ(model->arrangeScene()->interaction(), 0) << "and starts no drag";
    // Selects a once more, so that the drag below moves both images.
    click({1500, 1500}, Qt::ControlModifier);

    // A drag of the pair: layers preview, one command at the release.
    const int before = steps();
    drag({1500, 1500}, {2000, 2300});
    // The pointer went 500 right and 800 down, so a's layer moves from (1000, 1000) to (1500,
    // 1800) while the stored position stays put until the release.
    EXPECT_EQ(model->layer(a).geometry().topLeft(), QPointF(1500, 1800));
    EXPECT_EQ(model->element(a)->position, QPointF(1000, 1000)) << "nothing stored while dragging";
    EXPECT_EQ(steps(), before);
    release({2000, 2300});
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->command(before)->text(),
              QStringLiteral("Set Background Image Position"));
    EXPECT_EQ(model->element(a)->position, QPointF(1500, 1800));
    EXPECT_EQ(model->element(b)->position, QPointF(3500, 1800));
    EXPECT_TRUE(model->isSelected(a) && model->isSelected(b)) << "the drag keeps the selection";

    // Far past the canvas edge: the selection's bounds stay inside.
    const QRectF canvas = model->arrangeScene()->sceneRect();
    // The grab point is inside a, which now spans (1500, 1800) to (2500, 2800). The pointer goes a
    // whole canvas width to the right, but the pair stops where b's right edge meets the canvas
    // edge.
    drag({2000, 2300}, {2000 + canvas.width(), 2300});
    release({2000 + canvas.width(), 2300});
    QCoreApplication::processEvents();
    EXPECT_EQ(model->selectionBounds().right(), canvas.right());

    // Escape mid-drag: nothing stored, the layers back in place.
    const QPointF placed = model->element(a)->position;
    // Counted after the clamped drag, which pushed a step of its own; from here to the end of the
    // test the number must not change.
    const int held = steps();
    // Goes left and down, because the pair already touches the right edge and could not move that
    // way.
    drag(placed + QPointF(500, 500), placed + QPointF(100, 900));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Key events go to the view itself, unlike the mouse events, which go to its viewport.
    QApplication::sendEvent(view.get(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    // The button still comes up after Escape, and this late release must not store the cancelled
    // move.
    release(placed + QPointF(100, 900));
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), held);
    EXPECT_EQ(model->layer(a).geometry().topLeft(), placed);

    // Empty canvas: a drag leaves the selection, a click clears it.
    drag({100, 5000}, {900, 5500});
    release({900, 5500});
    EXPECT_TRUE(model->isSelected(a));
    click({100, 5000});
    EXPECT_TRUE(model->selection().none());
    EXPECT_EQ(steps(), held);
}

} // namespace
