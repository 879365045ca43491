#pragma once

// The on/off switch of the wizards and property pages: a checkable button
// drawn as a pill in the style's positive or negative colour, its knob at
// the right end when on.

#include <QAbstractButton>

class SwitchControl : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SwitchControl(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

    // The knob's rectangle in a widget of this size, as painted.
    static QRect knobRect(const QSize &size, bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const int m_width;
    const int m_height;
    const int m_knobWidth;
    const int m_gripInset;
};
