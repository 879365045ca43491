/*
 * Ties a length in image pixels to a real length through the property buffer, which holds both
 * numbers. The two boxes write to the buffer, and onValueChanged() brings its changes back with
 * the box's signals blocked, so that a value does not circle. Each change of either length also
 * emits validityChanged(), after which isComplete() gives the new answer.
 */
#include "orbisk/helpers/configure_canvas/set_image_scale_helper_page.h"

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_widgets/length_spin_box.h"
#include "tarnix_widgets/plan_view.h"
#include "tarnix_widgets/tarnix_double_spin_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

SetImageScaleHelperPage::SetImageScaleHelperPage(QWidget *wizard, CanvasPropertyModel *canvas,
                                                 BackgroundElementPropertyModel *buffer,
                                                 EditBackgroundElementScene *scene)
    : HelperPage(wizard), m_buffer(buffer), m_scene(scene),
      m_plan(HelperPlanView::build(this, scene, 800, HelperPlanView::imageZoomLevels(), true)),
      m_pixels(new Tarnix::TarnixDoubleSpinBox(this)), m_real(new Tarnix::LengthSpinBox(canvas->lengthStrategy(), this)),
      m_equals(new QLabel(this))
{
    connect(m_buffer, &AbstractPropertyModel::valueChanged, this, &SetImageScaleHelperPage::onValueChanged);
    m_pixels->setDecimals(1);
    // No length can be entered until the image size sets the upper limit.
    m_pixels->setRange(0, 0);
    connect(m_pixels, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) { m_buffer->setValue(BackgroundElementPropertyModel::PixelLength, value); });
    // Zero is allowed in the box but means that no length is set yet; isComplete() does not accept
    // it.
    m_real->setRange(0, 1000000);
    connect(m_real, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { m_buffer->setValue(BackgroundElementPropertyModel::RealLength, value); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plan.header);
    layout->addWidget(m_plan.toolBar);
    layout->addWidget(m_plan.view, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_pixels);
    row->addWidget(m_equals);
    row->addWidget(m_real);
    row->addStretch(1);
    layout->addLayout(row);
    setTabOrder(m_plan.toolBar, m_plan.view);
    setTabOrder(m_plan.view, m_pixels);
    setTabOrder(m_pixels, m_real);
    // Focus given to the page lands on the real length, the number the user has to type.
    setFocusProxy(m_real);
    // The buffer may hold an image already: show it as it stands.
    for (const int32_t id : {BackgroundElementPropertyModel::ImageSize, BackgroundElementPropertyModel::PixelLength,
                             BackgroundElementPropertyModel::RealLength})
        onValueChanged(id, m_buffer->value(id));
    updatePalette();
}

void SetImageScaleHelperPage::onValueChanged(int id, const QVariant &value)
{
    switch (id) {
    case BackgroundElementPropertyModel::ImagePath:
        m_plan.view->zoomToFit();
        break;
    // The constructor passes this id before PixelLength, because a length set while the range is
    // still 0 to 0 would be clamped to 0.
    case BackgroundElementPropertyModel::ImageSize: {
        const QSize size = value.toSize();
        // No straight line within the image is longer than its diagonal: 300 by 400 pixels gives
        // 500. The sides are multiplied as doubles, so large images do not overflow int. An
        // invalid size gives 0.
        const double diagonal =
            size.isValid() ? std::sqrt(double(size.width()) * size.width() + double(size.height()) * size.height())
                           : 0.0;
        // Narrowing the range may clamp the value, and the signal for that would overwrite the
        // length in the buffer.
        const QSignalBlocker blocker(m_pixels);
        m_pixels->setRange(0, diagonal);
        break;
    }
    // The inner block ends the blocker before validityChanged() goes out, so listeners find the
    // box with its signals working again.
    case BackgroundElementPropertyModel::PixelLength: {
        {
            const QSignalBlocker blocker(m_pixels);
            m_pixels->setValue(value.toDouble());
        }
        emit validityChanged();
        break;
    }
    case BackgroundElementPropertyModel::RealLength: {
        // Blocks the signals of the box alone; validityChanged() belongs to the page and still
        // gets out while the blocker lives.
        const QSignalBlocker blocker(m_real);
        m_real->setValue(value.toDouble());
        emit validityChanged();
        break;
    }
    default:
        break;
    }
}

bool SetImageScaleHelperPage::isComplete() const
{
    // Asks the buffer and not the boxes, which may show a rounded or clamped number. Both lengths
    // are needed for a scale: 250 pixels with a real length of 0 is not complete.
    return m_buffer->realLength() > 0 && m_buffer->pixelLength() > 0;
}

void SetImageScaleHelperPage::entered()
{
    // The crop page puts its scene in another mode, so this one is asked for on each entry.
    m_scene->setMode(EditBackgroundElementScene::ScaleMode);
    // The image was fitted while this page was hidden, at whatever size its
    // view had then; once the page is shown and laid out it fits again.
    QMetaObject::invokeMethod(m_plan.view, &Tarnix::PlanView::zoomToFit, Qt::QueuedConnection);
}

void SetImageScaleHelperPage::updatePalette()
{
    m_plan.updatePalette(true);
    // A pixmap is a fixed image that does not follow the theme, so it is made anew on each palette
    // update, at the size of the tool bar icons.
    const int side = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_equals->setPixmap(themeIcon(QStringLiteral("equals")).pixmap(side, side));
}

void SetImageScaleHelperPage::retranslateUi()
{
    m_plan.header->setTitle(tr("Set the image scale"));
    m_plan.header->setSubtitle(tr("Draw a line on the image and set its real world length to set the scale."));
    m_pixels->setSuffix(tr("px"));
    m_plan.retranslate(tr("Zoom in"), tr("Zoom out"), tr("Zoom actual"), tr("Zoom to fit"));
}
