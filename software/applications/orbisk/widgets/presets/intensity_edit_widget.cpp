/*
 * A spin box and a slider edit one shared level, m_value. A change in either control reaches its
 * take handler, which stores the level, moves the other control with signals blocked and emits
 * valueChanged. setValue comes from outside, updates both controls and emits nothing.
 */
#include "orbisk/widgets/presets/intensity_edit_widget.h"

#include "tarnix_widgets/colour_slider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

namespace LevelMapping {

float levelOfByte(int value, int minimum, int maximum)
{
    // Equal bounds would divide by zero, so an empty range has the level 0.
    if (minimum == maximum)
        return 0.0f;
    return float(value - minimum) / float(maximum - minimum);
}

// With 0 to 255, level 0.5 gives 127.5 + 0.5, cut to 128.
int byteOfLevel(float level, int minimum, int maximum)
{
    return minimum + int(level * float(maximum - minimum) + 0.5f);
}

} // namespace LevelMapping

IntensityEditWidget::IntensityEditWidget(QWidget *parent)
    : QWidget(parent), m_spinBox(new QSpinBox(this)),
      m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Horizontal, this))
{
    m_spinBox->setRange(m_minimum, m_maximum);
    m_spinBox->setObjectName(QStringLiteral("intensitySpinBox"));
    m_slider->setColour(Qt::white);
    m_slider->setObjectName(QStringLiteral("intensitySlider"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_slider);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);
    connect(m_slider, &ColourSlider::pressed, this, &IntensityEditWidget::sliderPressed);
    connect(m_slider, &ColourSlider::released, this, &IntensityEditWidget::sliderReleased);
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &IntensityEditWidget::takeSliderLevel);
    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &IntensityEditWidget::takeSpinBoxValue);
    connect(m_spinBox, &QSpinBox::editingFinished, this, &IntensityEditWidget::editingFinished);
}

void IntensityEditWidget::takeSpinBoxValue(int value)
{
    const quint16 v = quint16(value);
    if (v == m_value)
        return;
    m_value = v;
    {
        // The block keeps this move from coming back as a slider edit.
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(LevelMapping::levelOfByte(v, m_minimum, m_maximum));
    }
    emit valueChanged(m_value);
}

void IntensityEditWidget::takeSliderLevel(float level)
{
    const quint16 v = quint16(LevelMapping::byteOfLevel(level, m_minimum, m_maximum));
    // Neighbouring slider levels can round to one value: 0.500 and 0.501 both give 128, and the
    // second is not signalled.
    if (v == m_value)
        return;
    m_value = v;
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(v);
    }
    emit valueChanged(m_value);
}

void IntensityEditWidget::setValue(quint16 value)
{
    if (value == m_value)
        return;
    m_value = value;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    if (value > m_maximum) {
        // clear empties only the text, so the number beneath it is set to 0 first.
        m_spinBox->setValue(0);
        m_spinBox->clear();
        m_slider->clearLevel();
    } else {
        m_spinBox->setValue(value);
        m_slider->setLevel(LevelMapping::levelOfByte(value, m_minimum, m_maximum));
    }
}
