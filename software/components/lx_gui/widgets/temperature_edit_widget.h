#pragma once

#include <QWidget>

class ColourSlider;
class QSpinBox;

// A colour temperature level from 0 (warm) to 255 (cool); 256 and above
// stand for no single value.
class TemperatureEditWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint16 NO_VALUE = 256;

    explicit TemperatureEditWidget(QWidget *parent = nullptr);

    // Shows the value without signalling it.
    void setValue(quint16 value);
    quint16 value() const { return m_value; }

    QSpinBox *spinBox() const { return m_spinBox; }
    ColourSlider *slider() const { return m_slider; }

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(quint16 value);
    void editingFinished();

private:
    void takeSliderLevel(float level);
    void takeSpinBoxValue(int value);

    quint16 m_value = NO_VALUE;
    QSpinBox *m_spinBox;
    ColourSlider *m_slider;
};
