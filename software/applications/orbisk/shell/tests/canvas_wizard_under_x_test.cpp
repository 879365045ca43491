// The canvas wizard in the main window on a real X server, by hand only:
// "Configure..." pressed on the tool bar, the unit and the width chosen, an
// image found through the file dialog, a line drawn and measured, a crop
// dragged, the image dragged on the arrangement, Finish as one undo step;
// then a second run that ends with Cancel. Every press and key comes from
// xdotool; the test reads the windows only to know where to point and to
// check what the steps left.

#include "canvas_image_files.h"
#include "network_test_support.h"
#include "real_x_drag.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/configure_canvas/arrange_background_element_scene.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/browse_for_canvas_image_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_backgrounds_helper_page.h"
#include "orbisk/helpers/configure_canvas/canvas_properties_helper_page.h"
#include "orbisk/helpers/configure_canvas/configure_canvas_helper.h"
#include "orbisk/helpers/configure_canvas/helper_plan_view.h"
#include "orbisk/helpers/configure_canvas/project_background_element_model.h"
#include "orbisk/helpers/configure_canvas/set_image_clip_rect_helper_page.h"
#include "orbisk/helpers/configure_canvas/set_image_scale_helper_page.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_objects/layout.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/file_path_widget.h"
#include "tarnix_widgets/length_spin_box.h"
#include "tarnix_widgets/plan_view.h"
#include "tarnix_widgets/tarnix_double_spin_box.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "tarnix_core/io/archive_project.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace canvas_under_x {

const char *const CanvasUnderXMarker = "TIRNEL_CANVAS_WIZARD_UNDER_X";

struct Canvas
{
    QSize size;
    bool grid = false;
    QList<quint32> elements;
    bool operator==(const Canvas &o) const
    {
        return size == o.size && grid == o.grid && elements == o.elements;
    }
};

class CanvasWizardUnderX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RealXDrag::inChild(CanvasUnderXMarker))
            return;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(app.newProject());
        VersionedSettings::instance().remove(BrowseForCanvasImageHelperPage::SettingsKey, true);
        gui()->resize(1400, 900);
        ASSERT_TRUE(RealXDrag::showAt(gui(), QPoint(0, 0)));
        QTest::qWait(300);
    }
    void TearDown() override
    {
        if (!RealXDrag::inChild(CanvasUnderXMarker))
            return;
        gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    LumekAppEngine *engine() const { return app.engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    Canvas canvas() const
    {
        const auto layout = Archive::getObject<Layout>(0, uint32_t(app.project()->dbId()));
        return {layout->canvas.size, layout->canvas.showGrid, layout->canvas.backgroundElements};
    }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }

    void run(const QStringList &steps) { RealXDrag::Hand::run(steps); }
    void click(QWidget *widget, QPoint at = QPoint(-1, -1)) { RealXDrag::Hand::click(widget, at); }
    void drag(QWidget *on, const QPoint &from, const QPoint &to) { RealXDrag::Hand::drag(on, from, to, 0.3); }
    void keys(QWidget *window, const QStringList &sequence) { RealXDrag::Hand::keys(window, sequence); }
    // A number typed into a box over what it held, then Tab.
    void typeInto(QWidget *window, QWidget *box, const QString &digits)
    {
        click(box);
        QStringList sequence{QStringLiteral("ctrl+a")};
        for (const QChar c : digits)
            sequence << QString(c);
        sequence << QStringLiteral("Tab");
        keys(window, sequence);
    }
    QPushButton *button(QWidget *wizard, const char *name) const
    {
        return wizard->findChild<QPushButton *>(QLatin1String(name));
    }
    void press(QWidget *wizard, const char *name) { RealXDrag::Hand::press(wizard, name); }
    QPoint viewPoint(const HelperPlanView &plan, const QPointF &scenePoint) const
    {
        return plan.view->viewport()->mapTo(plan.view, plan.view->mapFromScene(scenePoint));
    }
    void shot(const char *name)
    {
        RealXDrag::Hand::shot(ShellTest::shotPath((std::string("canvas_under_x_") + name).c_str()));
    }

    // The file dialog, once it holds the keyboard, gets the path typed, then
    // Return. The name field's completer may take a Return of its own, so a
    // dialog still shown seconds later gets another; one left open past the
    // bound is closed.
    void chooseThroughTheDialog(QWidget *browse, const QString &path)
    {
        std::unique_ptr<WidgetTestSupport::TiedProcess> typist, accept;
        int returns = 0;
        QElapsedTimer sinceReturn;
        QDeadlineTimer bound(60000);
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            if (bound.hasExpired()) {
                ADD_FAILURE() << "the dialog took no path";
                dialog->reject();
                return;
            }
            if (!typist) {
                if (!dialog->isActiveWindow())
                    return;
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select an image"));
                shot("04_file_dialog.png");
                typist = std::make_unique<WidgetTestSupport::TiedProcess>();
                typist->start(QStringLiteral("xdotool"),
                              {QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("type"),
                               QStringLiteral("--delay"), QStringLiteral("5"), path});
            } else if (typist->state() == QProcess::NotRunning &&
                       (!accept || (accept->state() == QProcess::NotRunning && returns < 3 &&
                                    sinceReturn.elapsed() > 3000))) {
                ++returns;
                sinceReturn.start();
                accept = std::make_unique<WidgetTestSupport::TiedProcess>();
                accept->start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            }
        });
        watcher.start(100);
        click(browse);
        for (QDeadlineTimer until(70000);
             qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) && !until.hasExpired();)
            QTest::qWait(50);
        watcher.stop();
        ASSERT_TRUE(typist != nullptr) << "no dialog";
        for (auto *process : {typist.get(), accept.get()})
            if (process && !process->waitForFinished(10000))
                process->kill();
    }

    // "Configure..." pressed on the tool bar; the steps run inside the
    // wizard's own loop once it shows. Whether the loop ended.
    bool runWizard(const std::function<void(ConfigureCanvasHelper *)> &steps)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, gui(), [&] {
            auto *wizard = gui()->findChild<ConfigureCanvasHelper *>();
            if (ran || !wizard || !wizard->isVisible() || !QTest::qWaitForWindowExposed(wizard, 5000))
                return;
            ran = true;
            poll.stop();
            steps(wizard);
            // A step that failed leaves the wizard open: end it.
            if (gui()->findChild<ConfigureCanvasHelper *>() == wizard && wizard->isVisible())
                wizard->reject();
        });
        poll.start();
        QAction *configure = engine()->helperLaunchActions()->action(HelperLaunchActions::ConfigureCanvas);
        QToolButton *tool = nullptr;
        for (QToolButton *candidate : gui()->findChildren<QToolButton *>())
            if (candidate->defaultAction() == configure && candidate->isVisible())
                tool = candidate;
        EXPECT_NE(tool, nullptr) << "\"Configure...\" on the tool bar";
        if (!tool)
            return false;
        EXPECT_EQ(configure->iconText(), QStringLiteral("Configure..."));
        click(tool);
        for (QDeadlineTimer until(120000); !ran && !until.hasExpired();)
            QTest::qWait(50);
        for (QDeadlineTimer until(20000); gui()->findChild<ConfigureCanvasHelper *>() && !until.hasExpired();)
            QTest::qWait(50);
        return ran && !gui()->findChild<ConfigureCanvasHelper *>();
    }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace canvas_under_x

using namespace canvas_under_x;

TEST_F(CanvasWizardUnderX, StartToFinishThenCancelledByHand)
{
#if defined(__SANITIZE_ADDRESS__)
    // Typed by a real X server's clock against the file dialog's completer:
    // the sanitizer build misses the keys' timing. The wizard's pages run
    // under the sanitizers in CanvasWizard.
    GTEST_SKIP() << "real-time typing under X is run by the normal build";
#endif
    NETTEST_IN_NAMESPACE();
    // Every step is a real press or key: the walk takes minutes on a slow machine.
    if (!RealXDrag::runsInChild(CanvasUnderXMarker, QStringLiteral("1400x900x24"), 300000))
        return;
    const QString picture = CanvasImages::write(QDir(folder.path()), QStringLiteral("floor.png"), {640, 480},
                                                QColor(200, 40, 40));
    ASSERT_FALSE(picture.isEmpty());
    const Canvas before = canvas();
    const int stepsBefore = stack()->count();
    shot("00_plan_before.png");

    const bool ended = runWizard([&](ConfigureCanvasHelper *wizard) {
        CanvasPropertiesHelperPage *page = wizard->propertiesPage();
        ConfigureCanvasPropertyWidget *properties = page->propertyWidget();
        EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Canvas"));
        EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Configure the canvas"));
        // The grid off hides its spacing row.
        if (properties->gridSwitch()->isChecked())
            click(properties->gridSwitch());
        EXPECT_FALSE(properties->spacingBox()->isVisible());
        EXPECT_FALSE(properties->spacingLabel()->isVisible());
        shot("01_properties_empty.png");

        // The unit picked from its list, then the width typed.
        QComboBox *unit = properties->unitCombo();
        click(unit);
        for (QDeadlineTimer until(5000); !unit->view()->isVisible() && !until.hasExpired();)
            QTest::qWait(50);
        ASSERT_TRUE(unit->view()->isVisible()) << "the unit list opens";
        const int millimeters = unit->findText(QStringLiteral("Millimeters"));
        ASSERT_GE(millimeters, 0);
        click(unit->view()->viewport(),
              unit->view()->visualRect(unit->model()->index(millimeters, 0)).center());
        ASSERT_EQ(properties->unitCombo()->currentText(), QStringLiteral("Millimeters"));
        typeInto(wizard, properties->widthBox(), QStringLiteral("12000"));
        EXPECT_EQ(canvas().size.width(), 12000);
        EXPECT_EQ(wizard->backgroundModel()->arrangeScene()->sceneRect(),
                  QRectF(QPointF(0, 0), QSizeF(canvas().size)))
            << "the arrangement's scene is the canvas";
        shot("02_properties_typed.png");

        click(properties->backgroundCard());
        ASSERT_EQ(wizard->currentPageId(), ConfigureCanvasHelper::BrowsePage);
        EXPECT_FALSE(button(wizard, "nextButton")->isEnabled()) << "no file yet";
        shot("03_browse.png");
        QToolButton *browse = nullptr;
        for (QToolButton *candidate : wizard->browsePage()->pathWidget()->findChildren<QToolButton *>())
            if (candidate->isVisible())
                browse = candidate;
        ASSERT_NE(browse, nullptr) << "the path field's browse button";
        chooseThroughTheDialog(browse, picture);
        ASSERT_EQ(wizard->browsePage()->filePath(), picture);
        press(wizard, "nextButton");
        ASSERT_EQ(wizard->currentPageId(), ConfigureCanvasHelper::ScalePage);

        // A line drawn across the picture, and its length typed.
        SetImageScaleHelperPage *scale = wizard->scalePage();
        const HelperPlanView &scalePlan = scale->planView();
        for (QDeadlineTimer until(10000);
             scalePlan.view->transform().m11() * 640 < 200 && !until.hasExpired();)
            QTest::qWait(50);
        drag(scalePlan.view, viewPoint(scalePlan, QPointF(100, 240)),
             viewPoint(scalePlan, QPointF(500, 240)));
        const QLineF line = wizard->imageBuffer()->value(BackgroundElementPropertyModel::ScaleLine).toLineF();
        EXPECT_NEAR(line.length(), 400, 400 * 0.05 + 4) << "the line as drawn";
        EXPECT_NEAR(scale->pixelLengthBox()->value(), line.length(), 1.0);
        // 4 m: the image stays smaller than the canvas, so nothing holds it at an edge.
        typeInto(wizard, scale->realLengthBox(), QStringLiteral("4000"));
        EXPECT_TRUE(button(wizard, "nextButton")->isEnabled());
        shot("05_scale_line.png");
        // The box shows a rounded length; the scale is taken from the line itself.
        const double pixels = line.length();
        press(wizard, "nextButton");
        ASSERT_EQ(wizard->currentPageId(), ConfigureCanvasHelper::CropPage);

        // The left edge dragged in by about a hundred pixels.
        SetImageClipRectHelperPage *crop = wizard->cropPage();
        const HelperPlanView &cropPlan = crop->planView();
        for (QDeadlineTimer until(10000);
             cropPlan.view->transform().m11() * 640 < 200 && !until.hasExpired();)
            QTest::qWait(50);
        shot("06_crop_handles.png");
        drag(cropPlan.view, viewPoint(cropPlan, QPointF(0, 240)), viewPoint(cropPlan, QPointF(100, 240)));
        const QRect clip = wizard->imageBuffer()->clipRect();
        EXPECT_NEAR(clip.left(), 100, 12) << "the crop as dragged";
        EXPECT_EQ(clip.right(), 639);
        EXPECT_EQ(crop->box(SetImageClipRectHelperPage::Left)->value(), clip.left());
        shot("07_crop_dragged.png");
        EXPECT_EQ(button(wizard, "finishButton")->text(), QStringLiteral("Commit"));
        press(wizard, "finishButton");
        ASSERT_EQ(wizard->currentPageId(), ConfigureCanvasHelper::BackgroundsPage);

        // The layer by the formula: the crop at the measured scale.
        ProjectBackgroundElementModel *model = wizard->backgroundModel();
        ASSERT_EQ(model->count(), 1);
        const int id = model->elementIdAt(0);
        const double mmPerPixel = 4000.0 / pixels;
        EXPECT_NEAR(model->element(id)->scale, mmPerPixel, 1e-6);
        const QRectF layer = model->layer(id).geometry();
        EXPECT_NEAR(layer.width(), clip.width() * mmPerPixel, 1.0);
        EXPECT_NEAR(layer.height(), clip.height() * mmPerPixel, 1.0);
        shot("08_arrange.png");

        // The image dragged on the arrangement.
        const HelperPlanView &arrange = wizard->backgroundsPage()->planView();
        const QPointF centre = layer.center();
        const QPoint from = viewPoint(arrange, centre);
        drag(arrange.view, from, from + QPoint(60, 40));
        const QRectF moved = model->layer(id).geometry();
        EXPECT_GT(moved.left(), layer.left()) << "dragged right";
        EXPECT_GT(moved.top(), layer.top()) << "dragged down";
        EXPECT_NEAR(moved.width(), layer.width(), 1e-6);
        shot("09_arrange_dragged.png");
        press(wizard, "finishButton");
    });
    ASSERT_TRUE(ended) << "the wizard's loop ended with Finish";
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->command(stepsBefore)->text(), QStringLiteral("Configure Canvas"));
    const Canvas after = canvas();
    EXPECT_EQ(after.size.width(), 12000);
    EXPECT_EQ(after.elements.size(), 1);
    EXPECT_EQ(engine()->planScene()->sceneRect(), QRectF(QPointF(0, 0), QSizeF(after.size)));
    EXPECT_EQ(engine()->planScene()->backgroundLayers().size(), 1u);
    shot("10_plan_after_finish.png");

    // Ctrl+Z takes the whole wizard back in one step.
    keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(canvas() == before);
    EXPECT_TRUE(engine()->planScene()->backgroundLayers().empty());
    keys(gui(), {QStringLiteral("ctrl+shift+z")});
    if (!(canvas() == after))
        keys(gui(), {QStringLiteral("ctrl+y")});
    EXPECT_TRUE(canvas() == after) << "redone";

    // A second run changes the grid and the width, then Cancel: as it was.
    const int stepsAfter = stack()->count();
    const bool cancelled = runWizard([&](ConfigureCanvasHelper *wizard) {
        ConfigureCanvasPropertyWidget *properties = wizard->propertiesPage()->propertyWidget();
        EXPECT_EQ(properties->backgroundCard()->text(), QStringLiteral("Edit background..."));
        click(properties->gridSwitch());
        EXPECT_TRUE(properties->spacingBox()->isVisible()) << "the grid on shows its spacing";
        typeInto(wizard, properties->widthBox(), QStringLiteral("15000"));
        EXPECT_EQ(canvas().size.width(), 15000);
        shot("11_properties_with_background.png");
        press(wizard, "cancelButton");
    });
    EXPECT_TRUE(cancelled) << "the wizard's loop ended with Cancel";
    EXPECT_TRUE(canvas() == after);
    EXPECT_EQ(stack()->count(), stepsAfter);
}
