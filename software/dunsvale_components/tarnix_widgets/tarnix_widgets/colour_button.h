/*
 * Declares a push button that carries a colour, shows it inside its frame and hands it to
 * listeners when clicked.
 */
#pragma once

#include "tarnix_core/util/rgb_data.h"
#include "tarnix_gui/checkerboard_brush.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QPushButton>

// A push button that shows a colour and reports it on every click.
class ColourButton : public TranslatableWidget<QPushButton, Ui::NoForm>
{
    Q_OBJECT
public:
    explicit ColourButton(QWidget *parent = nullptr);

    RGBData colour() const { return m_colour; }
    int inset() const { return m_inset; }

signals:
    // Shares its name with the button's own clicked(bool), so a connection by pointer must pick
    // this overload.
    void clicked(RGBData colour);

public slots:
    void setColour(RGBData colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void retranslateUi() override;

private:
    RGBData m_colour{0, 0, 0, 255, 128, RGBData::All};
    // Frame left around the swatch, before scaling for the display.
    int m_inset = 4;
    CheckerboardBrush m_checkerboard{10};
};
