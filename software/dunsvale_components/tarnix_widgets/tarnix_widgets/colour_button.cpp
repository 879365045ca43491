/*
 * Paints a colour swatch over an ordinary push button and sends the colour along with the click.
 * The tooltip spells out the colour, so it is rebuilt on a new colour as well as on a new
 * language.
 */
#include "tarnix_widgets/colour_button.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/rgb_colour.h"

#include <QPainter>

ColourButton::ColourButton(QWidget *parent) : TranslatableWidget(parent)
{
    Tarnix::registerRgbDataMetaType();
    retranslateUi();
}

void ColourButton::setColour(RGBData colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    retranslateUi();
    update();
}

void ColourButton::retranslateUi()
{
    const QColor c = Tarnix::rgbDataColour(m_colour);
    setToolTip(tr("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()));
}

void ColourButton::nextCheckState()
{
    // Sent before the base class toggles a checkable button, so a slot still sees the old checked
    // state.
    emit clicked(m_colour);
    QPushButton::nextCheckState();
}

void ColourButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!m_colour.isComplete())
        return;
    QPainter painter(this);
    const int inset = int(dpiScaled(m_inset));
    const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
    // The checkerboard goes under the colour, which then lets it show through.
    if (m_colour.alpha < 255)
        painter.fillRect(inner, m_checkerboard);
    painter.fillRect(inner, Tarnix::rgbDataColour(m_colour));
}
