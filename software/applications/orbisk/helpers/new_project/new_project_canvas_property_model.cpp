/*
 * Supplies the length unit strategy and sizes the canvas from the background model's bounds.
 */
#include "orbisk/helpers/new_project/new_project_canvas_property_model.h"

#include "orbisk/helpers/new_project/new_project_background_element_model.h"
#include "orbisk/shell/lumek_length_strategy.h"

NewProjectCanvasPropertyModel::NewProjectCanvasPropertyModel(QObject *parent)
    : CanvasPropertyModel(parent), m_lengths(std::make_shared<LumekLengthStrategy>())
{
    m_lengths->setUnit(0);
}

NewProjectCanvasPropertyModel::~NewProjectCanvasPropertyModel() = default;

std::shared_ptr<Tarnix::LengthStrategy> NewProjectCanvasPropertyModel::lengthStrategy() const { return m_lengths; }

bool NewProjectCanvasPropertyModel::fitToBackground()
{
    // Rounded to whole pixels, then back to QRectF, whose right() is x plus width where QRect
    // gives one less. An 800x600 image at (10, 20) yields 810x620.
    const QRectF reach = m_backgrounds ? QRectF(m_backgrounds->bounds().toRect()) : QRectF();
    if (reach.isNull())
        return false;
    // The origin stays at the canvas corner; only the far edges move.
    return setSize(QSize(int(reach.right()), int(reach.bottom())));
}
