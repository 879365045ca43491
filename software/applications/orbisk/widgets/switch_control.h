#pragma once

// The on/off switch of the wizards and property pages: a checkable button
// drawn as a pill-shaped track with a knob at the end it is switched to.

#include <QAbstractButton>

class SwitchControl : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SwitchControl(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_width;
    int m_height;
    int m_knobWidth;
    int m_gripInset;
};
