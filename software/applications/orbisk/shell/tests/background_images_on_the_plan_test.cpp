// Floor plans and photographs laid under the fixtures of a real project, as
// a lighting designer lays them: added from files of every kind a folder
// holds, moved, scaled, cropped, reordered and removed through the program's
// undo manager, the canvas resized around them and the fixtures, then saved,
// closed and opened again. What the plan shows is drawn in a real view at
// several zooms and read back pixel by pixel.
#include "engine_edit_steps.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/commands/background_element_commands.h"
#include "orbisk/commands/layout_commands.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/operations_project_support.h"

#include "lx_objects/background_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/layout.h"
#include "lx_objects/space.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/tarnix_app/warning_box.h"
#include "tarnix_core/util/warning_sink.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Archive::ObjectId;

// The three colours are far apart: red and blue differ by 190 in two channels, and the green
// differs from both by at least 160 in two. The tolerance of 24 in near() can therefore absorb
// JPEG and scaling losses without taking one for another.
const QRgb floorLeft = qRgb(220, 30, 30);
const QRgb floorRight = qRgb(30, 30, 220);
const QRgb photoGreen = qRgb(40, 200, 60);

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

class BackgroundImagesOnThePlan : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(app.newProject());
        // The database id belongs to the open project. It changes when a project is opened again,
        // which is why open() reads it and the scene anew.
        db = uint32_t(app.project()->dbId());
        plan = engine()->planScene();
        // Warnings are collected instead of shown, since a message box would hold up the test. The
        // recorder captures this fixture, so TearDown has to put the earlier sink back before the
        // fixture is gone.
        previousSink = setWarningSink([this](const CapacityWarningText &w) { warnings.push_back(w); });
        view = std::make_unique<QGraphicsView>(plan);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The view looks at the project's scene, so it is destroyed before the project is closed.
        view.reset();
        setWarningSink(previousSink);
        ShellTest::closeProjectUnsaved();
    }

    // A floor plan: its left half red, its right half blue.
    QString floorPlan(const QString &name, QSize size = QSize(400, 300), const char *format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(floorLeft));
        // The right part takes what the halving leaves over, so an odd width has no unpainted
        // column: at 401 the left is 200 wide and the right 201.
        painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                         QColor(floorRight));
        // The painter is ended explicitly, so that the drawing is complete before the image is
        // saved.
        painter.end();
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // The format is independent of the file name, so a JPEG can be written under a .png name. The
    // picture is 300 x 200 whatever the format, which the expected layers rely on.
    QString photo(const QString &name, const char *format = "JPEG")
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(photoGreen));
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so its bytes are on disk by the time the
        // caller uses the path.
        file.write(bytes);
        return path;
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The image id stays null, so the element refers to its file by path alone. An empty clip
    // rectangle stands for the whole image.
    BackgroundElement element(const QString &path, QPointF position, double scale = 1.0,
                              QRectF clip = QRectF()) const
    {
        BackgroundElement made;
        made.name = path;
        made.position = position;
        made.scale = scale;
        made.clipRect = clip;
        return made;
    }
    bool add(const BackgroundElement &made)
    {
        // The parent is layout 0, the one the plan shows. A refused image makes push() return
        // false, which the tests for broken files check.
        return push(std::make_unique<CreateBackgroundElementCommand>(made, Layout::ARRAY_ID, 0));
    }
    // The order of the list is the drawing order: the first image lies at the bottom and the last
    // one on top.
    QList<quint32> listed() const { return Archive::getObject<Layout>(0, db)->canvas.backgroundElements; }
    Archive::ConstObjectPtr<BackgroundElement> stored(ObjectId id) const
    {
        return Archive::getObject<BackgroundElement>(id, db);
    }
    static bitvector ids(std::initializer_list<quint32> list)
    {
        bitvector bits(300);
        for (const quint32 id : list)
            bits.setBit(id, false);
        return bits;
    }
    // An id without a layer gives an empty rectangle, so comparing with an expected rectangle that
    // has a size also proves that the layer exists.
    QRectF layerOf(ObjectId id) const
    {
        const auto found = plan->backgroundLayers().find(id);
        return found == plan->backgroundLayers().end() ? QRectF() : found->second->geometry();
    }
    // What the elements' drawing rule gives: from the position, the shown
    // part's pixel size times the scale, each side to the nearest unit.
    static QRectF expectedLayer(QPointF position, QSize shown, double scale)
    {
        // For example, 400 x 300 pixels at (1000.4, 500.6) with scale 2.5 give a layer at (1000,
        // 501) of 1000 x 750. Position and size are rounded separately, so a fraction in the
        // position does not change the size.
        return QRectF(QPointF(qRound(position.x()), qRound(position.y())),
                      QSizeF(qRound(shown.width() * scale), qRound(shown.height() * scale)));
    }
    size_t resourceCount() const
    {
        return Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db)->size();
    }
    int objectCount() const
    {
        // Counts the elements in the database itself, not those on a layout's list. An object left
        // behind by a refused command would show up here even if no layout names it.
        int count = 0;
        for (auto it = Archive::objects<BackgroundElement>(db); it.next();)
            ++count;
        return count;
    }

    // The plan at a zoom, centred on a plan point; kept under /tmp for a look.
    QImage shot(double zoom, QPointF centre, const QString &name)
    {
        // The zoom is set before the centre, since what centring has to scroll depends on the
        // scale. Pending events then run, so that changes made by a command reach the view before
        // it is grabbed.
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(centre);
        QCoreApplication::processEvents();
        const QImage image = view->viewport()->grab().toImage();
        image.save(QStringLiteral("/tmp/background_plan_%1.png").arg(name));
        return image;
    }
    // Opens a saved project (its sources may be gone) and shows its plan.
    bool open(const QString &path)
    {
        {
            // The script has to exist before the project is opened, because a dialog would keep
            // the call from returning until somebody clicks.
            AppTestSupport::ModalScript script(2000);
            script.click(QStringLiteral("Ignore"));
            if (!app.openProjectFile(path))
                return false;
        }
        QCoreApplication::processEvents();
        // The reopened project has another database and scene. Without these lines stored(),
        // listed() and layerOf() would go on asking about the closed one, and the view would show
        // its scene.
        db = uint32_t(app.project()->dbId());
        plan = engine()->planScene();
        view->setScene(plan);
        return true;
    }
    QRgb at(const QImage &image, QPointF planPoint) const
    {
        // The point is mapped with the view's present zoom and centre, so an image must be read
        // before the next shot() changes them.
        return image.pixel(view->mapFromScene(planPoint));
    }

    QTemporaryDir folder;
    uint32_t db = 0;
    LumekPlanScene *plan = nullptr;
    std::unique_ptr<QGraphicsView> view;
    std::vector<CapacityWarningText> warnings;
    WarningTextSink previousSink;
};

} // namespace

TEST_F(BackgroundImagesOnThePlan, FilesThatAreNoImagesAreRefusedWithAClearErrorAndAddNothing)
{
    const QString good = floorPlan(QStringLiteral("good.png"));
    QByteArray damaged = bytesOf(good);
    // The image data's checksum no longer matches: the header reads, the pixels do not.
    damaged[damaged.size() - 20] = char(damaged[damaged.size() - 20] ^ 0x5A);
    struct Case
    {
        QString label;
        QString path;
    };
    const Case cases[] = {
        {QStringLiteral("truncated"), writeBytes(QStringLiteral("truncated.png"), bytesOf(good).left(300))},
        {QStringLiteral("damaged"), writeBytes(QStringLiteral("damaged.png"), damaged)},
        {QStringLiteral("a text file"), writeBytes(QStringLiteral("notes.png"), "the plan is in the drawer")},
        {QStringLiteral("empty"), writeBytes(QStringLiteral("empty.jpg"), QByteArray())},
        {QStringLiteral("missing"), folder.filePath(QStringLiteral("gone.png"))},
        {QStringLiteral("a folder"), folder.path()},
    };
    // A refused command must not leave a step on the stack, or the user could undo something that
    // was never done. The count is compared after all the cases.
    const int stackBefore = engine()->undoManager()->projectStack()->count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Cleared for each case, so that a size of 1 means exactly one warning for this attempt.
        warnings.clear();
        EXPECT_FALSE(add(element(c.path, QPointF(100, 100))));
        ASSERT_EQ(warnings.size(), 1u) << "the user is told";
        EXPECT_EQ(warnings[0].title, QStringLiteral("Create Background"));
        EXPECT_EQ(warnings[0].text, QStringLiteral("The image could not be read."));
        EXPECT_TRUE(warnings[0].informativeText.startsWith(QDir::toNativeSeparators(c.path) + QStringLiteral(": ")))
            << warnings[0].informativeText.toStdString();
        // The text starts with the path and ": ", which is two characters more than the path.
        // Anything longer contains a reason.
        EXPECT_GT(warnings[0].informativeText.size(), c.path.size() + 2) << "and why";
        EXPECT_TRUE(listed().isEmpty());
        EXPECT_EQ(objectCount(), 0);
        EXPECT_EQ(resourceCount(), 0u) << "no resource entry is left behind";
        EXPECT_TRUE(plan->backgroundLayers().empty());
    }
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), stackBefore);

    // The refusal as the user sees it.
    {
        // The sink that opens a real message box is in force only for this block. The recorder
        // goes back afterwards, because the checks below count the collected warnings again.
        const WarningTextSink mine = setWarningSink(showWarningBox);
        AppTestSupport::ModalScript script;
        // add() does not return while the box is open, so the steps that describe, photograph and
        // close it are queued beforehand and run from within the dialog.
        script.then([&](QWidget *box) {
            script.seen.push_back(AppTestSupport::describeModal(box));
            box->grab().save(QStringLiteral("/tmp/background_plan_refused_box.png"));
            AppTestSupport::clickButton(box, QStringLiteral("OK"));
        });
        EXPECT_FALSE(add(element(cases[0].path, QPointF())));
        setWarningSink(mine);
        ASSERT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, QStringLiteral("The image could not be read."));
    }

    // Changing a placed image to one of those files is refused the same way.
    ASSERT_TRUE(add(element(good, QPointF(100, 100))));
    const ObjectId placed = listed()[0];
    BackgroundElement changed = *stored(placed);
    // With a null image id the command has to read the file named in the element. With the old id
    // kept, the stored image would still stand for it and the broken file might go unnoticed.
    changed.imageId = QUuid();
    changed.name = cases[0].path;
    warnings.clear();
    EXPECT_FALSE(push(std::make_unique<ReplaceBackgroundElementCommand>(placed, changed)));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].title, QStringLiteral("Set Background"));
    EXPECT_EQ(warnings[0].text, QStringLiteral("The image could not be read."));
    EXPECT_EQ(stored(placed)->name, good);
    EXPECT_EQ(resourceCount(), 1u);
    // The refused replacement left no step, so this undo takes back the adding of the good image,
    // and the list is empty again.
    undo();

    // An image the plan cannot show for its size says so.
    EXPECT_TRUE(listed().isEmpty());
    warnings.clear();
    const QString wide = folder.filePath(QStringLiteral("wide.png"));
    // One dimension over the limit is enough. At one bit a pixel and one row the file stays tiny,
    // although its width of 20000 exceeds 16384.
    ASSERT_TRUE(QImage(20000, 1, QImage::Format_Mono).save(wide));
    EXPECT_FALSE(add(element(wide, QPointF())));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, QStringLiteral("The image is too large."));
    EXPECT_EQ(warnings[0].informativeText,
              QStringLiteral("Images of up to 16384 x 16384 pixels can be placed; %1 is 20000 x 1.")
                  .arg(QDir::toNativeSeparators(wide)));
    EXPECT_EQ(objectCount(), 0);
}

TEST_F(BackgroundImagesOnThePlan, ImagesArePlacedWhereTheyAreAskedAndDrawnAtEveryZoom)
{
    const QString png = floorPlan(QStringLiteral("ground floor.png"));
    const QString jpeg = photo(QStringLiteral("facade.jpg"));
    // A JPEG saved under a PNG name, as cameras and mail programs leave them.
    const QString misnamed = photo(QStringLiteral("entrance.png"));
    const QString large = floorPlan(QStringLiteral("site survey.png"), QSize(7000, 5000));
    ASSERT_TRUE(add(element(png, QPointF(1000.4, 500.6), 2.5)));
    ASSERT_TRUE(add(element(jpeg, QPointF(3000, 500))));
    // Only a 100 x 100 part of the 300 x 200 photograph is shown, and that part starts at the
    // element's position; the crop's own offset of (100, 50) does not move it.
    ASSERT_TRUE(add(element(misnamed, QPointF(3000, 1000), 1.0, QRectF(100, 50, 100, 100))));
    ASSERT_TRUE(add(element(large, QPointF(0, 2000), 0.5)));
    EXPECT_TRUE(warnings.empty());
    const QList<quint32> order = listed();
    // The list is indexed on the next line, so a missing image has to stop the test here.
    ASSERT_EQ(order.size(), 4);
    const ObjectId floor = order[0], facade = order[1], entrance = order[2], survey = order[3];
    EXPECT_EQ(layerOf(floor), expectedLayer(QPointF(1000.4, 500.6), QSize(400, 300), 2.5));
    EXPECT_EQ(layerOf(facade), expectedLayer(QPointF(3000, 500), QSize(300, 200), 1.0));
    EXPECT_EQ(layerOf(entrance), expectedLayer(QPointF(3000, 1000), QSize(100, 100), 1.0));
    EXPECT_EQ(layerOf(survey), expectedLayer(QPointF(0, 2000), QSize(7000, 5000), 0.5));

    // The floor plan spans 1000..2000 x 501..1251, red up to 1500 and blue
    // after; points stay off the grid lines, which are drawn over the images.
    for (const double zoom : {0.08, 0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        const QImage image = shot(zoom, QPointF(1500, 900), QStringLiteral("zoom_%1").arg(zoom * 100));
        // The two points lie 80 units either side of the seam at 1500, close enough to be in view
        // at all three zooms.
        EXPECT_TRUE(near(at(image, QPointF(1420, 880)), floorLeft));
        EXPECT_TRUE(near(at(image, QPointF(1580, 880)), floorRight));
        // At zoom 2 the 800 x 600 view covers 400 x 300 units, about x 1300 to 1700, and the
        // plan's corners lie outside the grabbed image. At 0.5 it covers 1600 x 1200 units, enough
        // to read them and a point beyond the right border.
        if (zoom <= 0.5) {
            EXPECT_TRUE(near(at(image, QPointF(1030, 530)), floorLeft));
            EXPECT_TRUE(near(at(image, QPointF(1970, 1220)), floorRight));
            EXPECT_FALSE(near(at(image, QPointF(2030, 880)), floorRight)) << "nothing beyond the floor plan";
        }
    }
    const QImage whole = shot(0.08, QPointF(4000, 3000), QStringLiteral("whole"));
    EXPECT_TRUE(near(at(whole, QPointF(3150, 620)), photoGreen));
    EXPECT_TRUE(near(at(whole, QPointF(3060, 1060)), photoGreen));
    // This point would be green if the whole photograph were drawn, as that would reach to (3300,
    // 1200). The cropped one ends at (3100, 1100).
    EXPECT_FALSE(near(at(whole, QPointF(3170, 1170)), photoGreen)) << "cropped to 100 x 100";
    // The survey covers 7000 x 0.5 = 3500 by 5000 x 0.5 = 2500 units from (0, 2000), with its seam
    // at 1750. So 1100 is red, 3400 is blue and 3600 lies outside.
    EXPECT_TRUE(near(at(whole, QPointF(1100, 3900)), floorLeft));
    EXPECT_TRUE(near(at(whole, QPointF(3400, 3900)), floorRight));
    EXPECT_FALSE(near(at(whole, QPointF(3600, 3900)), floorRight)) << "the survey ends at 3500";
}

TEST_F(BackgroundImagesOnThePlan, MovedScaledCroppedReorderedAndRemovedWithUndoAndRedo)
{
    ASSERT_TRUE(add(element(floorPlan(QStringLiteral("plan.png")), QPointF(1000, 1000))));
    ASSERT_TRUE(add(element(photo(QStringLiteral("photo.jpg")), QPointF(1300, 1100))));
    const ObjectId floor = listed()[0], picture = listed()[1];
    const QRectF floorAt = layerOf(floor);
    const QRectF pictureAt = layerOf(picture);
    // The position on the stack with both images added and nothing else done. The loop at the end
    // goes back to exactly this step.
    const int steps = engine()->undoManager()->projectStack()->index();

    // Moved together.
    ASSERT_TRUE(push(std::make_unique<OffsetBackgroundElementPositionCommand>(ids({floor, picture}),
                                                                            QPointF(250, -120))));
    EXPECT_EQ(layerOf(floor), floorAt.translated(250, -120));
    EXPECT_EQ(layerOf(picture), pictureAt.translated(250, -120));
    undo();
    EXPECT_EQ(layerOf(floor), floorAt);
    EXPECT_EQ(layerOf(picture), pictureAt);
    redo();
    // Both images move in one step. The redo leaves the plan at 1000 + 250 = 1250 and 1000 - 120 =
    // 880, and the following rectangles count from there.
    EXPECT_EQ(stored(floor)->position, QPointF(1250, 880));

    // Scaled and cropped to its right half: only blue is left, twice as large.
    BackgroundElement changed = *stored(floor);
    changed.imageId = QUuid();
    changed.scale = 2.0;
    // The crop is given in image pixels, before scaling: 200 x 300 pixels at scale 2 make a layer
    // of 400 x 600 units at the same position.
    changed.clipRect = QRectF(200, 0, 200, 300);
    ASSERT_TRUE(push(std::make_unique<ReplaceBackgroundElementCommand>(floor, changed)));
    EXPECT_EQ(layerOf(floor), QRectF(1250, 880, 400, 600));
    const QImage cropped = shot(0.25, QPointF(1500, 1200), QStringLiteral("cropped"));
    // A point just inside the left border shows the crop: it is blue now, while the uncropped plan
    // is red along that side, as the shot after the undo confirms.
    EXPECT_TRUE(near(at(cropped, QPointF(1270, 1400)), floorRight));
    undo();
    EXPECT_EQ(layerOf(floor), floorAt.translated(250, -120));
    const QImage whole = shot(0.25, QPointF(1500, 1200), QStringLiteral("uncropped"));
    EXPECT_TRUE(near(at(whole, QPointF(1270, 1100)), floorLeft));
    redo();

    // The photograph lies over the plan; sent below it, the plan shows.
    const QPointF overlap(1600, 1100);
    // After the move and the crop the photograph covers 1550 to 1850 by 980 to 1180 and the plan
    // 1250 to 1650 by 880 to 1480. The point (1600, 1100) lies in both, so its colour tells which
    // one is on top.
    EXPECT_TRUE(near(at(shot(0.25, overlap, QStringLiteral("photo_on_top")), overlap), photoGreen));
    ASSERT_TRUE(push(std::make_unique<SetBackgroundElementZOrderCommand>(ids({picture}), floor)));
    EXPECT_EQ(listed(), (QList<quint32>{quint32(picture), quint32(floor)}));
    EXPECT_TRUE(near(at(shot(0.25, overlap, QStringLiteral("plan_on_top")), overlap), floorRight));
    undo();
    EXPECT_TRUE(near(at(shot(0.25, overlap, QStringLiteral("photo_on_top_again")), overlap), photoGreen));
    // The changed order stays in force for the removal below. The undo of the removal then has to
    // put the plan back at the second place, not just anywhere in the list.
    redo();

    // Removed, and back where it was.
    const QRectF before = layerOf(floor);
    ASSERT_TRUE(push(std::make_unique<DeleteBackgroundElementCommand>(ids({floor}))));
    EXPECT_EQ(plan->backgroundLayers().count(floor), 0u);
    // The point (1550, 1400) lies below the photograph's lower border at 1180, so only the plan
    // can colour it blue.
    EXPECT_FALSE(near(at(shot(0.25, overlap, QStringLiteral("removed")), QPointF(1550, 1400)), floorRight));
    undo();
    EXPECT_EQ(layerOf(floor), before);
    EXPECT_EQ(listed(), (QList<quint32>{quint32(picture), quint32(floor)}));
    EXPECT_TRUE(near(at(shot(0.25, overlap, QStringLiteral("restored")), QPointF(1550, 1400)), floorRight));

    // Undoing everything in turn checks that the steps fit together: the position, the size and
    // the order must all come back, not just the result of the last command.
    while (engine()->undoManager()->projectStack()->index() > steps)
        undo();
    EXPECT_EQ(layerOf(floor), floorAt);
    EXPECT_EQ(layerOf(picture), pictureAt);
    EXPECT_EQ(listed(), (QList<quint32>{quint32(floor), quint32(picture)}));
}

TEST_F(BackgroundImagesOnThePlan, TheCanvasIsResizedAroundItsFixturesAndImages)
{
    ProjectCanvasPropertyModel *canvas = engine()->projectCanvasPropertyModel();
    ASSERT_TRUE(canvas);
    {
        // The fixture is written directly in a transaction and not pushed as a command. The undo
        // calls below therefore take back canvas changes and leave the fixture in place.
        Archive::EditTransaction edit(db);
        const FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, 1, 0), false, 1);
        Archive::ObjectPtr<Archive::ObjectBase> handle(model.clone(), 0, 0);
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(34, modelId, handle, db);
        const auto fixture = VastelOperations::newFixture(modelId);
        VastelOperations::FixtureInstanceTemplate where;
        where.spaceId = 0;
        VastelOperations::createFixtureInstance(fixture->objectId(), QPointF(5200, 3100), where);
        edit.commit();
    }
    QCoreApplication::processEvents();
    const ObjectId space = Archive::getObject<Layout>(0, db)->spaceId;
    // The starting size is read from the project instead of being assumed. Only the width and the
    // fitted size are fixed numbers in this test.
    const QSize start = Archive::getObject<Layout>(0, db)->canvas.size;

    // Narrower than the fixture: the canvas stops at the fixture.
    ASSERT_TRUE(canvas->setWidth(3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Archive::getObject<Layout>(0, db)->canvas.size, QSize(5200, start.height()));
    EXPECT_EQ(plan->sceneRect(), QRectF(0, 0, 5200, start.height()));
    // The outline of the layout's space has to follow the canvas in the same step; a single undo
    // below takes both back.
    EXPECT_EQ(QPolygonF(Archive::getObject<Space>(space, db)->outline),
              QPolygonF(QRectF(0, 0, 5200, start.height())));
    undo();
    EXPECT_EQ(plan->sceneRect(), QRectF(QPointF(0, 0), QSizeF(start)));

    // Fitted to two images, one past the fixture; the fixture still counts.
    ASSERT_TRUE(add(element(floorPlan(QStringLiteral("a.png"), QSize(100, 50)), QPointF(0, 0))));
    ASSERT_TRUE(add(element(floorPlan(QStringLiteral("b.png"), QSize(30, 30)), QPointF(6000, 40), 2.0)));
    // The model is refreshed after the images were added and before its action is asked, so that
    // the action's visibility reflects the new list.
    canvas->refresh();
    ASSERT_TRUE(canvas->action(CanvasPropertyModel::FitToBackgroundAction)->isVisible());
    canvas->action(CanvasPropertyModel::FitToBackgroundAction)->trigger();
    QCoreApplication::processEvents();
    // The second image ends at 6000 + 30 x 2 = 6060, beyond the fixture at 5200. In height the
    // images reach only 40 + 60 = 100, so the fixture at 3100 decides.
    EXPECT_EQ(Archive::getObject<Layout>(0, db)->canvas.size, QSize(6060, 3100));
    EXPECT_EQ(plan->sceneRect(), QRectF(0, 0, 6060, 3100));
    shot(0.1, QPointF(3030, 1550), QStringLiteral("fitted"));
    undo();
    EXPECT_EQ(Archive::getObject<Layout>(0, db)->canvas.size, start);
    EXPECT_EQ(QPolygonF(Archive::getObject<Space>(space, db)->outline), QPolygonF(QRectF(QPointF(), QSizeF(start))));
}

TEST_F(BackgroundImagesOnThePlan, SavedClosedAndReopenedTheImagesAndTheirPlacesComeBack)
{
    const QString png = floorPlan(QStringLiteral("level 1.png"));
    const QString jpeg = photo(QStringLiteral("elevation.jpg"));
    ASSERT_TRUE(add(element(png, QPointF(1000.25, 500.75), 1.75, QRectF(10, 20, 300, 250))));
    ASSERT_TRUE(add(element(jpeg, QPointF(2500, 600), 3.0)));
    // This element uses the same file as the first one, which the check for a shared resource
    // below depends on. It also lies partly left of the canvas, at x -50.
    ASSERT_TRUE(add(element(png, QPointF(-50, 2000), 0.5)));
    std::map<ObjectId, BackgroundElement> before;
    std::map<ObjectId, QRectF> layers;
    for (const quint32 id : listed()) {
        // The elements are copied by value, because the database they come from is closed before
        // the comparison.
        before[id] = *stored(id);
        layers[id] = layerOf(id);
    }
    const QList<quint32> order = listed();
    // The shots after reopening are compared with this one pixel by pixel, so they have to use the
    // same zoom and centre.
    const QImage drawn = shot(0.25, QPointF(2000, 1200), QStringLiteral("before_save"));

    const QString path = folder.filePath(QStringLiteral("hall.kmproj"));
    {
        AppTestSupport::ModalScript script;
        // The file dialog opens inside saveProject(), so the path to pick is given to the script
        // beforehand.
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
        ASSERT_TRUE(script.finished());
    }
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    EXPECT_TRUE(plan->backgroundLayers().empty());
    // The project no longer needs the files it was given.
    ASSERT_TRUE(QFile::remove(png));
    ASSERT_TRUE(QFile::remove(jpeg));
    ASSERT_TRUE(open(path));

    EXPECT_EQ(listed(), order);
    const auto resources =
        Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
    for (const auto &entry : before) {
        SCOPED_TRACE(entry.first);
        const auto again = stored(entry.first);
        ASSERT_TRUE(again);
        EXPECT_TRUE(*again == entry.second);
        EXPECT_EQ(again->position, entry.second.position) << "exactly, not within a tolerance";
        EXPECT_EQ(again->clipRect, entry.second.clipRect);
        const QString file = resources->filePath(again->imageId);
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        // The layer is compared as well as the record, because a record could be restored
        // correctly while its image fails to load and nothing is drawn.
        EXPECT_EQ(layerOf(entry.first), layers[entry.first]);
    }
    EXPECT_EQ(before[order[0]].imageId, before[order[2]].imageId) << "one file, one resource";
    // The first and the third element share one stored file, so it counts two uses. Removing one
    // of them below must lower the count to 1 and not drop the file, which the other still needs.
    EXPECT_EQ(resources->record(before[order[0]].imageId)->usageCounts[1], 2);
    const QImage reopened = shot(0.25, QPointF(2000, 1200), QStringLiteral("reopened"));
    EXPECT_EQ(reopened, drawn);

    // The reopened project knows whose images they are: removing one takes
    // it off the plan's list and gives its use of the file back.
    ASSERT_TRUE(push(std::make_unique<DeleteBackgroundElementCommand>(ids({order[2]}))));
    EXPECT_EQ(listed(), (QList<quint32>{order[0], order[1]}));
    EXPECT_EQ(plan->backgroundLayers().count(order[2]), 0u);
    EXPECT_EQ(Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db)
                  ->record(before[order[0]].imageId)
                  ->usageCounts[1],
              1);
    undo();
    EXPECT_EQ(listed(), order);
    EXPECT_EQ(layerOf(order[2]), layers[order[2]]);

    // Saved as another file and opened from there, the images come along.
    QTemporaryDir elsewhere;
    // The copy goes into another folder, so that images found only beside the first project file
    // would be missed here.
    const QString copy = elsewhere.filePath(QStringLiteral("hall copy.kmproj"));
    ASSERT_TRUE(saveAsNew(copy));
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(open(copy));
    EXPECT_EQ(listed(), order);
    for (const auto &entry : layers)
        EXPECT_EQ(layerOf(entry.first), entry.second) << entry.first;
    // Equal layers would not show a wrong picture at the right place, so the drawing itself is
    // compared once more.
    EXPECT_EQ(shot(0.25, QPointF(2000, 1200), QStringLiteral("reopened_copy")), drawn);
}

TEST_F(BackgroundImagesOnThePlan, EditsOfAnotherLayoutLeaveThePlanAsItIs)
{
    ASSERT_TRUE(add(element(floorPlan(QStringLiteral("plan.png")), QPointF(100, 100))));
    const auto shown = Archive::getObject<Layout>(0, db);
    // Rectangle and colour are noted before the other layout is edited, one for each of the first
    // two commands below. The third command is checked by the number of layers.
    const QRectF planRect = plan->sceneRect();
    const QColor colour = plan->backgroundBrush().color();
    // A second canvas, as a controller's own layout is.
    ObjectId other = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(new Layout, 0, 0);
        // The second layout goes into the same array as the plan's, and its new id comes back in
        // other. A scene that looked only at the array and not at the id would take the edits for
        // its own.
        Archive::addObject(Layout::ARRAY_ID, other, handle, db);
        edit.commit();
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(push(std::make_unique<SetLayoutWidthCommand>(other, 1234, nullptr)));
    ASSERT_TRUE(push(makeSetLayoutBackgroundColourCommand(other, 0xFF00FF00u)));
    ASSERT_TRUE(push(std::make_unique<CreateBackgroundElementCommand>(
        element(photo(QStringLiteral("other.jpg")), QPointF(50, 50)), Layout::ARRAY_ID, other)));
    EXPECT_EQ(plan->sceneRect(), planRect);
    EXPECT_EQ(plan->backgroundBrush().color(), colour);
    ASSERT_EQ(plan->backgroundLayers().size(), 1u) << "only the plan's own image";
    // A count of one could also be the wrong image, so the remaining layer's id is compared with
    // the plan's list too.
    EXPECT_EQ(plan->backgroundLayers().begin()->first, ObjectId(shown->canvas.backgroundElements[0]));
    shot(0.1, QPointF(4000, 3000), QStringLiteral("other_layout_edited"));
}

// A project whose stored copy of one image was damaged since it was placed
// opens while the show plays: the other image is drawn as before, fitting
// the canvas counts only what can be read, and the damaged one can be given
// a sound file again, removed and brought back, each one undo step.
TEST_F(BackgroundImagesOnThePlan, AStoredImageDamagedSinceItWasPlacedLeavesTheRestWorking)
{
    const QString floor = floorPlan(QStringLiteral("floor.png"));
    ASSERT_TRUE(add(element(floor, QPointF(0, 0))));
    // The far position matters for the fitting below: if this image counted, the canvas would have
    // to reach at least 20300 x 15200.
    ASSERT_TRUE(add(element(photo(QStringLiteral("far photo.png"), "PNG"), QPointF(20000, 15000))));
    const QList<quint32> order = listed();
    const ObjectId plain = order[0], damaged = order[1];
    const QString path = folder.filePath(QStringLiteral("damaged.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(open(path));

    // The project's own copy of the photograph loses its pixels, and the
    // project is saved so.
    const auto resources = [&] {
        // Fetched at every call and not kept, because db changes each time the project is
        // reopened.
        return Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
    };
    const QString copy = resources()->filePath(stored(damaged)->imageId);
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_NE(copy, folder.filePath(QStringLiteral("far photo.png"))) << "the project keeps its own copy";
    QByteArray bytes = bytesOf(copy);
    ASSERT_GT(bytes.size(), 200);
    // The first 100 bytes and the length stay as they were, so the file still begins like a PNG
    // and only its content is destroyed. The check above makes sure that at least a hundred bytes
    // are overwritten.
    for (int i = 100; i < bytes.size(); ++i)
        bytes[i] = char(0x5A);
    {
        // The inner block closes the file, so the damaged bytes are on disk before the project is
        // saved.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The copy was changed on disk, past the undo manager, so the project is marked as modified by
    // hand before it is saved.
    app.setProjectModified(true);
    ASSERT_TRUE(app.saveProject());
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    ASSERT_TRUE(open(path));
    // Play is pressed before any check, so that the fitting, replacing, removing and undoing below
    // all happen while the simulation runs. The last check of playing() shows that none of them
    // stopped it.
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    const auto playing = [&] { return ShellTest::simulating(engine()); };
    ASSERT_TRUE(playing());

    EXPECT_EQ(listed(), order);
    EXPECT_EQ(layerOf(plain), expectedLayer(QPointF(0, 0), QSize(400, 300), 1.0));
    const QImage reopened = shot(0.5, QPointF(200, 150), QStringLiteral("damaged_reopened"));
    EXPECT_TRUE(near(at(reopened, QPointF(100, 150)), floorLeft));
    EXPECT_TRUE(near(at(reopened, QPointF(300, 150)), floorRight));

    // Fitting the canvas: the damaged photograph far out does not count.
    ProjectCanvasPropertyModel *canvas = engine()->projectCanvasPropertyModel();
    canvas->refresh();
    const QSize before = Archive::getObject<Layout>(0, db)->canvas.size;
    canvas->fitToBackground();
    QCoreApplication::processEvents();
    const QSize fitted = Archive::getObject<Layout>(0, db)->canvas.size;
    EXPECT_LT(fitted.width(), 20000) << fitted.width() << " x " << fitted.height();
    EXPECT_LT(fitted.height(), 15000);
    // The canvas may already have the fitted size, and then there may be no step of its own to
    // take back. Undoing without this check could then hit an earlier edit.
    if (fitted != before)
        undo();

    // A sound file for the damaged element, as one step; undo gives the
    // damaged copy back without harm.
    const int steps = engine()->undoManager()->projectStack()->index();
    BackgroundElement mended = *stored(damaged);
    mended.imageId = QUuid();
    mended.name = photo(QStringLiteral("new photo.jpg"));
    mended.position = QPointF(600, 0);
    ASSERT_TRUE(push(std::make_unique<ReplaceBackgroundElementCommand>(damaged, mended)));
    // Storing the new file and changing the element must count as one step, so that a single undo
    // takes back both.
    EXPECT_EQ(engine()->undoManager()->projectStack()->index(), steps + 1);
    EXPECT_EQ(layerOf(damaged), expectedLayer(QPointF(600, 0), QSize(300, 200), 1.0));
    // The new photograph covers 600 to 900 by 0 to 200, right of the floor plan that ends at 400,
    // so the green at (700, 80) can only come from it.
    EXPECT_TRUE(near(at(shot(0.5, QPointF(450, 150), QStringLiteral("damaged_replaced")), QPointF(700, 80)),
                     photoGreen));
    undo();
    EXPECT_EQ(stored(damaged)->position, QPointF(20000, 15000));
    // The shot is taken for its side effect: it makes the view paint the plan with the damaged
    // element back in place.
    shot(0.5, QPointF(450, 150), QStringLiteral("damaged_replace_undone"));
    redo();
    EXPECT_EQ(layerOf(damaged), expectedLayer(QPointF(600, 0), QSize(300, 200), 1.0));
    // Back to the damaged copy once more, so that the removal and its undo below work on an
    // element whose image cannot be read.
    undo();

    ASSERT_TRUE(push(std::make_unique<DeleteBackgroundElementCommand>(ids({damaged}))));
    EXPECT_EQ(listed(), (QList<quint32>{order[0]}));
    undo();
    EXPECT_EQ(listed(), order);
    EXPECT_TRUE(playing());
    EXPECT_TRUE(near(at(shot(0.5, QPointF(200, 150), QStringLiteral("damaged_end")), QPointF(100, 150)), floorLeft));
    // The simulation is stopped here, before TearDown closes the project under it.
    ShellTest::stopSimulation(engine());
}
