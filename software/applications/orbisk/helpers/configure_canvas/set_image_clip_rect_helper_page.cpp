/*
 * Keeps four number boxes and the crop scene in step through a shared property buffer. A box
 * writes its number to the buffer, and the buffer's valueChanged signal comes back to
 * onValueChanged(), which sets the boxes with their signals blocked so that the exchange ends
 * there. The ranges of the boxes follow the image size and the current crop.
 */
#include "orbisk/helpers/configure_canvas/set_image_clip_rect_helper_page.h"

#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/configure_canvas/edit_background_element_scene.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_widgets/plan_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

SetImageClipRectHelperPage::SetImageClipRectHelperPage(QWidget *wizard, BackgroundElementPropertyModel *buffer,
                                                       EditBackgroundElementScene *scene)
    : HelperPage(wizard), m_buffer(buffer), m_scene(scene),
      m_plan(HelperPlanView::build(this, scene, 800, HelperPlanView::imageZoomLevels(), true))
{
    m_plan.toolBar->addSeparator();
    m_plan.toolBar->addAction(m_buffer->action(BackgroundElementPropertyModel::ResetClipAction));
    connect(m_buffer, &AbstractPropertyModel::valueChanged, this, &SetImageClipRectHelperPage::onValueChanged);
    // Must stay in the order of the Box enum, as the loop pairs ids[i] with m_boxes[i].
    static const int32_t ids[BoxCount] = {BackgroundElementPropertyModel::ClipLeft,
                                          BackgroundElementPropertyModel::ClipTop,
                                          BackgroundElementPropertyModel::ClipWidth,
                                          BackgroundElementPropertyModel::ClipHeight};
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < BoxCount; ++i) {
        m_labels[i] = new QLabel(this);
        m_boxes[i] = new QSpinBox(this);
        // Only 0 is allowed until an image size arrives. The range is set before the signal is
        // connected, so it cannot write to the buffer.
        m_boxes[i]->setRange(0, 0);
        const int32_t id = ids[i];
        connect(m_boxes[i], QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this, id](int value) { m_buffer->setValue(id, value); });
        row->addWidget(m_labels[i]);
        row->addWidget(m_boxes[i]);
    }
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plan.header);
    layout->addWidget(m_plan.toolBar);
    layout->addWidget(m_plan.view, 1);
    layout->addLayout(row);
    setTabOrder(m_plan.toolBar, m_boxes[Left]);
    for (int i = 1; i < BoxCount; ++i)
        setTabOrder(m_boxes[i - 1], m_boxes[i]);
    setFocusProxy(m_boxes[Left]);
    // The size has to come first: it opens the ranges of Left and Top. With the range still 0 to
    // 0, a crop starting at 40 would be clamped to 0.
    onValueChanged(BackgroundElementPropertyModel::ImageSize, m_buffer->value(BackgroundElementPropertyModel::ImageSize));
    onValueChanged(BackgroundElementPropertyModel::ClipRect, m_buffer->value(BackgroundElementPropertyModel::ClipRect));
    updatePalette();
}

void SetImageClipRectHelperPage::onValueChanged(int id, const QVariant &value)
{
    switch (id) {
    case BackgroundElementPropertyModel::ImagePath:
        m_plan.view->zoomToFit();
        break;
    case BackgroundElementPropertyModel::ImageSize: {
        const QSize size = value.toSize();
        // A smaller range can clamp the value and emit valueChanged, which would write the clamped
        // number into the buffer.
        const QSignalBlocker left(m_boxes[Left]);
        const QSignalBlocker top(m_boxes[Top]);
        // Leaves at least one pixel to the right of the edge: an image 640 wide allows 0 to 639.
        // An empty or invalid size gives 0 to 0.
        m_boxes[Left]->setRange(0, std::max(0, size.width() - 1));
        m_boxes[Top]->setRange(0, std::max(0, size.height() - 1));
        break;
    }
    case BackgroundElementPropertyModel::ClipRect: {
        const QRect crop = value.toRect();
        const QSize size = m_buffer->imageSize();
        // All four are blocked, since the first setValue() would otherwise send the buffer a crop
        // made of new and old numbers.
        const QSignalBlocker b0(m_boxes[Left]), b1(m_boxes[Top]), b2(m_boxes[Width]), b3(m_boxes[Height]);
        // The largest width depends on the left edge: 640 wide with the crop at 100 allows 1 to
        // 540. The range is set before the value, which would otherwise be clamped to the old
        // limits.
        m_boxes[Width]->setRange(1, std::max(1, size.width() - crop.x()));
        m_boxes[Height]->setRange(1, std::max(1, size.height() - crop.y()));
        m_boxes[Left]->setValue(crop.x());
        m_boxes[Top]->setValue(crop.y());
        m_boxes[Width]->setValue(crop.width());
        m_boxes[Height]->setValue(crop.height());
        break;
    }
    default:
        break;
    }
}

void SetImageClipRectHelperPage::entered()
{
    // Set on each entry, because the scene has other modes, such as the one the scale page asks
    // for.
    m_scene->setMode(EditBackgroundElementScene::CropMode);
    // The image was fitted while this page was hidden, at whatever size its
    // view had then; once the page is shown and laid out it fits again.
    QMetaObject::invokeMethod(m_plan.view, &Tarnix::PlanView::zoomToFit, Qt::QueuedConnection);
}

void SetImageClipRectHelperPage::updatePalette()
{
    m_plan.updatePalette(true);
}

void SetImageClipRectHelperPage::retranslateUi()
{
    m_plan.header->setTitle(tr("Crop the image"));
    m_plan.header->setSubtitle(tr("Drag the handles to crop any part of the image that is not needed."));
    // QT_TR_NOOP only marks the names for translation; tr() looks them up below, so a change of
    // language takes effect on each call. The order is that of Box.
    static const char *const names[BoxCount] = {QT_TR_NOOP("Left"), QT_TR_NOOP("Top"), QT_TR_NOOP("Width"),
                                                QT_TR_NOOP("Height")};
    for (int i = 0; i < BoxCount; ++i) {
        m_labels[i]->setText(tr(names[i]));
        m_boxes[i]->setSuffix(tr("px"));
    }
    m_plan.retranslate(tr("Zoom in"), tr("Zoom out"), tr("Zoom actual"), tr("Zoom to fit"));
}
