// The canvas wizard over a real project in the main window, as a user goes
// through it: the canvas questions, an image chosen, measured, cropped and
// committed, the arrangement, then Finish as one undo step or Cancel as if
// nothing had happened. Each page is kept as a picture for a look.
#include "canvas_image_files.h"
#include "engine_edit_steps.h"
#include "wizard_test_steps.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/browse_for_canvas_image_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_backgrounds_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_properties_helper_page.h"
#include "orbisk/helpers/configure_canvas/configure_canvas_helper.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/project_background_element_model.h"
#include "orbisk/helpers/configure_canvas/set_image_clip_rect_helper_page.h"
#include "orbisk/helpers/configure_canvas/set_image_scale_helper_page.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_objects/background_element.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_core/util/warning_sink.h"

#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/file_path_widget.h"
#include "tarnix_widgets/length_spin_box.h"
#include "tarnix_widgets/plan_view.h"
#include "tarnix_widgets/tarnix_double_spin_box.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using CanvasHelper = ConfigureCanvasHelper;

// The part of the stored canvas that the tests compare before and after a run of the wizard. It
// holds no unit and no colours, so equal states say nothing about those; the Cancel test checks
// the unit separately.
struct CanvasState
{
    QSize size;
    bool grid = false;
    quint32 spacing = 0;
    // Ids of the background elements as the layout lists them. Their order counts in the
    // comparison, so the same images in another order make a different state.
    QList<quint32> elements;
    bool operator==(const CanvasState &o) const
    {
        return size == o.size && grid == o.grid && spacing == o.spacing && elements == o.elements;
    }
};

// Every test gets a new project, a shown main window and an empty folder for its images. The
// wizard exists only after open(), so properties(), chooseUnit() and chooseImage() must not be
// called before it.
class CanvasWizard : public ::testing::Test, protected ShellTest::WizardSteps<ConfigureCanvasHelper>
{
protected:
    void SetUp() override
    {
        // A failed assertion here makes the test framework skip the test body, but TearDown()
        // still runs.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(app.newProject());
        showWindow();
    }
    void TearDown() override { closeWindow(); }

    // The wizard as its launcher builds it, started and shown without the
    // modal loop, so the test drives it from here.
    void open()
    {
        wizard = new CanvasHelper(engine());
        ASSERT_TRUE(wizard->start());
        wizard->show();
        // Visibility and button states are read right after open(), so pending show and layout
        // events are handled first.
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPageId(), CanvasHelper::PropertiesPage);
    }
    CanvasState canvas() const
    {
        // Read from the archive at each call, not from the wizard's widgets. Edits made in the
        // open wizard are already stored and show up here before Finish.
        const auto layout = Archive::getObject<Layout>(0, uint32_t(0));
        return {layout->canvas.size, layout->canvas.showGrid, layout->canvas.gridSpacing,
                layout->canvas.backgroundElements};
    }
    // Counts the commands on the stack, including those undone and waiting for redo. An undo does
    // not lower it, so the tests compare it before they undo anything.
    int steps() const { return engine()->undoManager()->projectStack()->count(); }
    QString image(const QString &name, QSize size, const QColor &colour, const char *format = "PNG")
    {
        return CanvasImages::write(QDir(folder.path()), name, size, colour, format);
    }
    ConfigureCanvasPropertyWidget *properties() const { return wizard->propertiesPage()->propertyWidget(); }
    void chooseUnit(Tarnix::LengthUnit unit)
    {
        QComboBox *combo = properties()->unitCombo();
        const int index = combo->findData(QVariant::fromValue(unit));
        // findData() gives -1 for a unit the box does not offer; setting that index would clear
        // the box instead of choosing a unit.
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand. It goes out even when the unit was already the current one.
        emit combo->activated(index);
        QCoreApplication::processEvents();
    }
    // Add, the file, Next; then the scale page (with a unit) and the crop.
    void chooseImage(const QString &path)
    {
        wizard->browsePage()->setFilePath(path);
        // Next is disabled until a file is set, so the page must react to the path before the
        // button is pressed. With a unit chosen this leads to the scale page, with none straight
        // to the crop page.
        QCoreApplication::processEvents();
        press("nextButton");
    }

    // Removed with its images when the fixture is destroyed, which comes after TearDown() has
    // closed the window.
    QTemporaryDir folder;
};

TEST_F(CanvasWizard, OpensFromTheToolBarsConfigureButton)
{
    // The wizard runs its own loop: a poll inside it answers the page.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *opened = engine()->gui()->findChild<CanvasHelper *>();
        // The first ticks may come before the wizard is built or shown; they do nothing and the
        // next tick looks again.
        if (!opened || !opened->isVisible() || seen)
            return;
        // Noted before the Cancel click, which ends the wizard's loop, so that no later tick
        // answers a second time.
        seen = true;
        poll.stop();
        EXPECT_EQ(opened->currentPageId(), CanvasHelper::PropertiesPage);
        EXPECT_EQ(opened->headerLabel()->text(), QStringLiteral("Configure Canvas"));
        opened->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    // Started before the trigger: if trigger() stays inside the wizard's loop, nothing after it
    // runs until the poll has pressed Cancel.
    poll.start();
    QAction *configure = engine()->helperLaunchActions()->action(HelperLaunchActions::ConfigureCanvas);
    ASSERT_NE(configure, nullptr);
    EXPECT_EQ(configure->iconText(), QStringLiteral("Configure..."));
    configure->trigger();
    // Covers a wizard that opens only after trigger() has returned. The 30 seconds are a limit for
    // slow machines; the loop ends as soon as the page has been answered.
    for (QDeadlineTimer until(30000); !seen && !until.hasExpired();)
        QTest::qWait(10);
    EXPECT_TRUE(seen);
    // One turn of the event loop, deferred deletions included, so that a wizard deleted later is
    // gone before the search below.
    QTest::qWait(0);
    EXPECT_EQ(engine()->gui()->findChild<CanvasHelper *>(), nullptr) << "destroyed after its loop";
}

TEST_F(CanvasWizard, TheCanvasPageAsksItsFourQuestions)
{
    open();
    EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Canvas"));
    EXPECT_EQ(wizard->propertiesPage()->titleLabel()->text(), QStringLiteral("Configure the canvas"));
    QStringList units;
    for (int i = 0; i < properties()->unitCombo()->count(); ++i)
        units << properties()->unitCombo()->itemText(i);
    EXPECT_EQ(units, QStringList({"None", "Millimeters", "Centimeters", "Meters", "Feet", "Inches"}));
    EXPECT_EQ(properties()->backgroundCard()->text(), QStringLiteral("Add a background..."));
    EXPECT_FALSE(properties()->clearCard()->isVisible()) << "nothing to clear";
    EXPECT_TRUE(button("finishButton")->isVisible());
    EXPECT_TRUE(button("cancelButton")->isVisible());
    EXPECT_FALSE(button("nextButton")->isVisible());
    EXPECT_FALSE(button("backButton")->isVisible());

    // The grid: the spacing question only while the grid shows.
    if (canvas().grid) {
        properties()->gridSwitch()->click();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(canvas().grid);
    EXPECT_FALSE(properties()->spacingBox()->isVisible());
    shoot("canvas_wizard_properties_empty.png");
    properties()->gridSwitch()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas().grid);
    EXPECT_TRUE(properties()->spacingBox()->isVisible());
    EXPECT_TRUE(properties()->spacingLabel()->isVisible());

    // A width typed as 1234.7 mm is stored as 1234; the unit only changes
    // how the boxes show it.
    chooseUnit(Tarnix::UnitMillimeters);
    // The signal is sent without changing the box, so the fraction reaches the handler whatever
    // the box would round it to. The result shows that it is cut off: rounding would give 1235.
    emit properties()->widthBox()->valueChanged(1234.7);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas().size.width(), 1234);
    EXPECT_EQ(wizard->backgroundModel()->arrangeScene()->sceneRect().width(), 1234.0);
    chooseUnit(Tarnix::UnitMeters);
    EXPECT_EQ(canvas().size.width(), 1234);
    // The box keeps its value in millimetres under every unit; in metres value() is still 1234,
    // not 1.234.
    EXPECT_EQ(properties()->widthBox()->value(), 1234.0);
    // Sent past the box's maximum of 81920, which typing could not do. The check accepts a height
    // cut to the limit as well as one left unchanged.
    emit properties()->heightBox()->valueChanged(90000);
    QCoreApplication::processEvents();
    EXPECT_LE(canvas().size.height(), 81920) << "the box's range bounds the canvas";
    EXPECT_EQ(properties()->widthBox()->maximum(), 81920.0);
    EXPECT_EQ(properties()->widthBox()->minimum(), 1.0);
}

TEST_F(CanvasWizard, AnImageGoesFromChoiceThroughScaleAndCropOntoTheCanvas)
{
    const QString plan = image(QStringLiteral("plan.png"), {640, 480}, QColor(200, 40, 40));
    const CanvasState before = canvas();
    const int stepsBefore = steps();
    open();
    // A unit is needed for the scale page to appear after the image is chosen; the second half of
    // the test takes the road without one.
    chooseUnit(Tarnix::UnitMillimeters);
    properties()->backgroundCard()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPageId(), CanvasHelper::BrowsePage);
    // The page ids in the order of the history. The click went straight to the browse page, yet
    // page 1 has to be in the list between the first page and this one.
    std::vector<HelperPageId> history;
    for (const auto &entry : wizard->pageHistory())
        history.push_back(entry.id);
    EXPECT_EQ(history, std::vector<HelperPageId>({0, 1, 2})) << "page 1 lies below the image road";
    EXPECT_EQ(wizard->browsePage()->header()->title(), QStringLiteral("Select an image"));
    EXPECT_FALSE(button("nextButton")->isEnabled()) << "no file yet";
    chooseImage(plan);
    ASSERT_EQ(wizard->currentPageId(), CanvasHelper::ScalePage);

    // The scale page: a line drawn across 400 pixels said to be 8 m.
    SetImageScaleHelperPage *scale = wizard->scalePage();
    EXPECT_EQ(wizard->editScene()->mode(), int(EditBackgroundElementScene::ScaleMode));
    EXPECT_TRUE(button("nextButton")->isEnabled()) << "1 px = 1 mm until measured";
    // The longest line that fits in the image: the root of 640 x 640 + 480 x 480 = 640000 is 800.
    EXPECT_NEAR(scale->pixelLengthBox()->maximum(), 800.0, 0.1) << "the diagonal of 640 x 480";
    // The line is put into the edit buffer instead of being drawn by mouse. It runs level from x =
    // 100 to x = 500, and the length box has to follow the buffer to 400.
    wizard->imageBuffer()->setValue(BackgroundElementPropertyModel::ScaleLine, QLineF(100, 240, 500, 240));
    EXPECT_EQ(scale->pixelLengthBox()->value(), 400.0);
    emit scale->realLengthBox()->valueChanged(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button("nextButton")->isEnabled()) << "a length of 0 gives no scale";
    // 8000 mm over 400 pixels makes 20 mm a pixel, the scale expected of the element after Commit.
    emit scale->realLengthBox()->valueChanged(8000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button("nextButton")->isEnabled());
    shoot("canvas_wizard_scale_line.png");
    press("nextButton");
    ASSERT_EQ(wizard->currentPageId(), CanvasHelper::CropPage);

    // The crop page: its boxes and the buffer agree.
    SetImageClipRectHelperPage *crop = wizard->cropPage();
    EXPECT_EQ(wizard->editScene()->mode(), int(EditBackgroundElementScene::CropMode));
    EXPECT_EQ(button("finishButton")->text(), QStringLiteral("Commit"));
    const Tarnix::PlanView *cropView = crop->planView().view;
    // m11 is the view's horizontal scale, so this is the drawn width of the 640 pixel image; it
    // has to fill more than half of the viewport. The fit may come some events after the page, so
    // the loop below waits for it.
    const auto fitted = [&] { return cropView->transform().m11() * 640 > cropView->viewport()->width() * 0.5; };
    for (QDeadlineTimer until(30000); !fitted() && !until.hasExpired();)
        QTest::qWait(10);
    EXPECT_TRUE(fitted()) << "the crop page shows the image fitted, not as a speck";
    // Moving the left edge to 100 leaves 640 - 100 = 540 pixels for the width. In the same way the
    // top at 40 leaves 480 - 40 = 440 for the height, which is never set here and still ends up in
    // the clip rectangle.
    crop->box(SetImageClipRectHelperPage::Left)->setValue(100);
    EXPECT_EQ(crop->box(SetImageClipRectHelperPage::Width)->maximum(), 540);
    crop->box(SetImageClipRectHelperPage::Width)->setValue(400);
    crop->box(SetImageClipRectHelperPage::Top)->setValue(40);
    EXPECT_EQ(wizard->imageBuffer()->clipRect(), QRect(100, 40, 400, 440));
    shoot("canvas_wizard_crop_handles.png");
    press("finishButton");
    ASSERT_EQ(wizard->currentPageId(), CanvasHelper::BackgroundsPage) << "Commit returns to the arrangement";
    EXPECT_TRUE(wizard->isVisible());

    ProjectBackgroundElementModel *model = wizard->backgroundModel();
    ASSERT_EQ(model->count(), 1);
    const int id = model->elementIdAt(0);
    EXPECT_DOUBLE_EQ(model->element(id)->scale, 20.0);
    EXPECT_EQ(model->element(id)->clipRect, QRectF(100, 40, 400, 440));
    // The clip at 20 mm a pixel: 400 x 20 = 8000 and 440 x 20 = 8800. It is placed at the origin,
    // so the cropped-off margin does not shift the image.
    EXPECT_EQ(model->layer(id).geometry(), QRectF(0, 0, 8000, 8800));
    // The main window's plan shows the image while the wizard is still open, although the
    // project's undo stack has no step for it.
    EXPECT_EQ(engine()->planScene()->backgroundLayers().at(Archive::ObjectId(id))->geometry(),
              QRectF(0, 0, 8000, 8800));
    EXPECT_EQ(steps(), stepsBefore) << "nothing reaches the project's history yet";

    // Two more, overlapping, without the scale page when there is no unit.
    wizard->setCurrentPage(CanvasHelper::PropertiesPage);
    chooseUnit(Tarnix::UnitNone);
    EXPECT_EQ(properties()->backgroundCard()->text(), QStringLiteral("Edit background..."));
    EXPECT_TRUE(properties()->clearCard()->isVisible());
    shoot("canvas_wizard_properties_with_background.png");
    properties()->backgroundCard()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPageId(), CanvasHelper::BackgroundsPage);
    for (const QColor &colour : {QColor(40, 160, 60), QColor(40, 60, 200)}) {
        model->action(BackgroundElementModel::AddAction)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPageId(), CanvasHelper::BrowsePage);
        // The file is named after its colour without the leading #, for example 28a03c.jpg, so the
        // two images do not overwrite each other.
        chooseImage(image(colour.name().mid(1) + QStringLiteral(".jpg"), {300, 200}, colour, "JPEG"));
        ASSERT_EQ(wizard->currentPageId(), CanvasHelper::CropPage) << "no unit: no scale page";
        press("finishButton");
    }
    ASSERT_EQ(model->count(), 3);
    const int top = model->elementIdAt(2);
    // 300 x 200 pixels at 10 mm each.
    EXPECT_EQ(model->layer(top).geometry(), QRectF(0, 0, 3000, 2000)) << "10 mm a pixel without a unit";
    model->select(model->elementIdAt(1), BackgroundElementModel::Set | BackgroundElementModel::ClearAll);
    // Moved by half of its own 3000 x 2000, so the overlap can be seen in the picture; the new
    // position itself is not checked.
    model->offsetElements(model->selection(), QPointF(1500, 1000));
    QCoreApplication::processEvents();
    shoot("canvas_wizard_arrange_three.png");
    const QToolBar *bar = wizard->backgroundsPage()->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    for (const BackgroundElementModel::ActionId id :
         {BackgroundElementModel::SendToBottomAction, BackgroundElementModel::LowerAction,
          BackgroundElementModel::RaiseAction, BackgroundElementModel::BringToTopAction,
          BackgroundElementModel::AddAction, BackgroundElementModel::EditAction, BackgroundElementModel::DeleteAction}) {
        // The cast gives null when the bar has no button for the action. A button without an icon
        // would still exist and have a width, so the icon is checked on its own.
        auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(model->action(id)));
        ASSERT_NE(tool, nullptr) << int(id);
        EXPECT_FALSE(tool->icon().isNull()) << model->action(id)->text().toStdString() << " shows no icon";
        EXPECT_GT(tool->width(), 0);
    }

    // Finish: one step that undo takes back at once, and redo brings again.
    press("finishButton");
    EXPECT_FALSE(wizard->isVisible());
    ASSERT_EQ(steps(), stepsBefore + 1);
    // Commands are counted from 0, so the old count is the index of the new one: with no steps
    // before, it is command(0).
    EXPECT_EQ(engine()->undoManager()->projectStack()->command(stepsBefore)->text(), QStringLiteral("Configure Canvas"));
    const CanvasState after = canvas();
    EXPECT_EQ(after.elements.size(), 3);
    EXPECT_TRUE(after.grid == before.grid);
    shoot("canvas_wizard_plan_after_finish.png");
    undo();
    EXPECT_TRUE(canvas() == before);
    EXPECT_TRUE(engine()->planScene()->backgroundLayers().empty());
    redo();
    EXPECT_TRUE(canvas() == after);
    EXPECT_EQ(engine()->planScene()->backgroundLayers().size(), 3u);
}

TEST_F(CanvasWizard, CancelLeavesTheProjectAsItWas)
{
    const QString plan = image(QStringLiteral("plan.png"), {200, 100}, Qt::red);
    const CanvasState before = canvas();
    // Kept apart from the state above, which has no unit in it.
    const Tarnix::LengthUnit unitBefore = lengthUnitOf(engine()->projectCanvasPropertyModel()->value(0));
    const int stepsBefore = steps();
    open();
    // Cancel inside the first image edit returns to the canvas page.
    properties()->backgroundCard()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPageId(), CanvasHelper::BrowsePage);
    press("cancelButton");
    EXPECT_EQ(wizard->currentPageId(), CanvasHelper::PropertiesPage);
    EXPECT_FALSE(wizard->backgroundModel()->isEditing());
    EXPECT_TRUE(wizard->isVisible());

    // Always a different unit, so there is a change to roll back, and never None, so the scale
    // page comes up: metres become feet, anything else becomes metres. The Next and Commit presses
    // below count on that page.
    chooseUnit(unitBefore == Tarnix::UnitMeters ? Tarnix::UnitFeet : Tarnix::UnitMeters);
    properties()->gridSwitch()->click();
    emit properties()->widthBox()->valueChanged(4321);
    properties()->backgroundCard()->click();
    QCoreApplication::processEvents();
    chooseImage(plan);
    // Next accepts the scale page unmeasured, at 1 mm a pixel; Commit on the crop page then keeps
    // the whole image.
    press("nextButton");
    press("finishButton");
    ASSERT_EQ(wizard->backgroundModel()->count(), 1);
    EXPECT_FALSE(canvas() == before);
    // Cancel inside an image edit ends only that edit. From the canvas page it closes the wizard
    // and takes back everything done in it.
    wizard->setCurrentPage(CanvasHelper::PropertiesPage);
    press("cancelButton");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(canvas() == before);
    // Hides the fixture's properties() for the rest of the test. The unit is read from the stored
    // object as well as from the model, since either could keep the wizard's choice without the
    // other.
    const Archive::ObjectPtr<ProjectProperties> properties(
        Archive::getObject(0, ProjectProperties::OBJECT_ID, uint32_t(0)));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->lengthUnit, quint16(unitBefore));
    EXPECT_EQ(lengthUnitOf(engine()->projectCanvasPropertyModel()->value(0)), unitBefore);
    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_TRUE(engine()->planScene()->backgroundLayers().empty());
    int stored = 0;
    // Goes through the stored elements themselves. One left behind but no longer listed by the
    // layout would not show in the comparison of states.
    for (auto it = Archive::objects<BackgroundElement>(uint32_t(0)); it.next();)
        ++stored;
    EXPECT_EQ(stored, 0);
}

TEST_F(CanvasWizard, FinishWithoutAChangeLeavesNoStep)
{
    const int stepsBefore = steps();
    open();
    press("finishButton");
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(steps(), stepsBefore);
    // The project's own stack takes edits again.
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), engine()->undoManager()->projectStack());
}

TEST_F(CanvasWizard, TheImageDialogStartsAtTheLastImageChosen)
{
    VersionedSettings &settings = VersionedSettings::instance();
    // The settings outlive a single test, so a path remembered earlier would otherwise replace the
    // pictures folder expected first.
    settings.remove(BrowseForCanvasImageHelperPage::SettingsKey, true);
    const QString plan = image(QStringLiteral("plan.png"), {64, 64}, Qt::red);
    open();
    chooseUnit(Tarnix::UnitNone);
    properties()->backgroundCard()->click();
    QCoreApplication::processEvents();
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    EXPECT_EQ(wizard->browsePage()->pathWidget()->defaultPath(), pictures.isEmpty() ? QString() : pictures.first());
    chooseImage(plan);
    // The path is remembered on Next, before the image is committed.
    EXPECT_EQ(settings.value(BrowseForCanvasImageHelperPage::SettingsKey).toString(), plan);
    press("finishButton");
    wizard->backgroundModel()->action(BackgroundElementModel::AddAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->browsePage()->pathWidget()->defaultPath(), plan);
    // The first Cancel ends the second image's edit, the next one is for the wizard itself.
    press("cancelButton");
    press("cancelButton");
}

} // namespace

namespace {

TEST_F(CanvasWizard, ACancelThatCannotRollBackIsReportedAndStopsTheRecording)
{
    std::vector<std::pair<QString, int>> reported;
    // The hook is shared by the whole process and its replacement refers to a local list, so the
    // old one must be back before the test returns. The checks written in between are EXPECTs,
    // which do not leave the test early.
    auto previousHook = std::move(EditHooks::archiveError());
    EditHooks::archiveError() = [&](const QString &text, const Archive::archive_exception &error) {
        reported.emplace_back(text, int(error.code()));
    };
    open();
    // One stored edit, so that Cancel has something to roll back.
    properties()->gridSwitch()->click();
    QCoreApplication::processEvents();
    {
        // An edit of this thread still open: the roll-back cannot start its own.
        Archive::EditTransaction blocking(0);
        press("cancelButton");
        EXPECT_FALSE(wizard->isVisible()) << "the wizard closes all the same";
    }
    EditHooks::archiveError() = std::move(previousHook);
    // The roll-back's own failure first; the step that would keep the edits
    // undoable meets the same open edit here and is reported too.
    ASSERT_GE(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, QStringLiteral("Configure Canvas"));
    EXPECT_EQ(reported[0].second, 13);
    // Used as a probe: stopping throws when no recording runs. The blocking edit ended with its
    // scope, so it cannot be what causes the exception.
    EXPECT_THROW(Archive::stopRecordingEdits(0), Archive::archive_exception) << "no recording left running";
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), engine()->undoManager()->projectStack());
}

} // namespace
