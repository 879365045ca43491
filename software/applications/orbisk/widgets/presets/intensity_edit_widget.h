#pragma once

#include <QWidget>

class ColourSlider;
class QSpinBox;

namespace LevelMapping {

// A byte level shown as a slider level.
float levelOfByte(int value, int minimum = 0, int maximum = 255);
// A slider level as a byte level, rounded half up in single precision.
int byteOfLevel(float level, int minimum = 0, int maximum = 255);

} // namespace LevelMapping

// A level from 0 to 255 as a spin box beside a black-to-white slider; a value
// above 255 stands for no single value and empties both.
class IntensityEditWidget : public QWidget
{
    Q_OBJECT
public:
    explicit IntensityEditWidget(QWidget *parent = nullptr);

    // Shows the value without signalling it.
    void setValue(quint16 value);
    quint16 value() const { return m_value; }
    quint16 minimum() const { return m_minimum; }
    quint16 maximum() const { return m_maximum; }

    QSpinBox *spinBox() const { return m_spinBox; }
    ColourSlider *slider() const { return m_slider; }

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(quint16 value);
    void editingFinished();

private:
    void takeSpinBoxValue(int value);
    void takeSliderLevel(float level);

    quint16 m_value = 0;
    quint16 m_minimum = 0;
    quint16 m_maximum = 255;
    QSpinBox *m_spinBox;
    ColourSlider *m_slider;
};
