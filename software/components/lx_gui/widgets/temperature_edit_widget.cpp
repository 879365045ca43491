/*
 * Keeps a spin box and a colour slider on one level held in m_value. A user's change in either
 * control arrives in its handler, which stores the level, moves the other control with its signals
 * blocked and then emits valueChanged. setValue() is the way in for the program and blocks both
 * controls, so it emits nothing.
 */
#include "lx_gui/widgets/temperature_edit_widget.h"

#include "tarnix_widgets/colour_slider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace {

constexpr int temperatureMaximum = 255;

} // namespace

TemperatureEditWidget::TemperatureEditWidget(QWidget *parent)
    : QWidget(parent), m_spinBox(new QSpinBox(this)),
      m_slider(new ColourSlider(ColourSlider::Temperature, Qt::Horizontal, this))
{
    m_spinBox->setRange(0, temperatureMaximum);
    m_slider->setGradient({{0.0, QColor(255, 128, 0)}, {0.5, QColor(255, 255, 255)}, {1.0, QColor(0, 128, 255)}});
    connect(m_slider, &ColourSlider::pressed, this, &TemperatureEditWidget::sliderPressed);
    connect(m_slider, &ColourSlider::released, this, &TemperatureEditWidget::sliderReleased);
    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &TemperatureEditWidget::takeSliderLevel);
    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &TemperatureEditWidget::takeSpinBoxValue);
    connect(m_spinBox, &QSpinBox::editingFinished, this, &TemperatureEditWidget::editingFinished);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_slider);
}

void TemperatureEditWidget::takeSliderLevel(float level)
{
    // A level a whole step from another (the wheel adds 1/255) can land a
    // hair below the level it stands for in float; the margin keeps such a
    // step from truncating to the level before, and 0.5 still gives 127.
    const quint16 v = quint16(std::clamp(int(double(level) * temperatureMaximum + 1e-3), 0, temperatureMaximum));
    // Many slider positions fall on one whole level; movement within it is not reported. After
    // NO_VALUE, level 0 still counts as a change, since m_value is then at least 256.
    if (v == m_value)
        return;
    m_value = v;
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(v);
    }
    emit valueChanged(v);
}

void TemperatureEditWidget::takeSpinBoxValue(int value)
{
    const quint16 v = quint16(value);
    if (v == m_value)
        return;
    m_value = v;
    {
        // Without the blocker the slider would report the new level back to takeSliderLevel().
        // Value 51, for example, sets the slider to 51 / 255 = 0.2.
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(float(v) / temperatureMaximum);
    }
    emit valueChanged(v);
}

void TemperatureEditWidget::setValue(quint16 value)
{
    if (value == m_value)
        return;
    m_value = value;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    // Clearing empties only the spin box's text, so it must follow setValue(0), which may write a
    // "0" there. m_value keeps the number passed in: after 300, value() returns 300, not 256.
    if (value >= NO_VALUE) {
        m_spinBox->setValue(0);
        m_spinBox->clear();
        m_slider->clearLevel();
    } else {
        m_spinBox->setValue(value);
        m_slider->setLevel(float(value) / temperatureMaximum);
    }
}
