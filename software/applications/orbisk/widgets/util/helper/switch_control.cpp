/*
 * Paints a checkable button as a pill with a knob, working from the checked, enabled and focus
 * state; clicks and toggling are left to QAbstractButton. knobRect depends only on the size, the
 * state and the dpi scale, and paintEvent places both the knob and its grip lines from it.
 */
#include "orbisk/widgets/util/helper/switch_control.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi.h"

#include <QPainter>
#include <QPainterPath>

SwitchControl::SwitchControl(QWidget *parent)
    : QAbstractButton(parent), m_width(60), m_height(30), m_knobWidth(39), m_gripInset(8)
{
    setCheckable(true);
    setChecked(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchControl::minimumSizeHint() const
{
    return QSize(int(dpiScaled(m_width)), int(dpiScaled(m_height)));
}

// Insets the widget by the border, then cuts the free travel off one side, since setLeft and
// setRight each keep the opposite edge. At scale 1 a 60 by 30 widget gives x 3 to 56; the travel
// is 60 - 39 = 21, so the knob covers 3 to 35 when off and 24 to 56 when on.
QRect SwitchControl::knobRect(const QSize &size, bool checked)
{
    const int e = int(dpiScaled(2));
    const int h = e / 2;
    const int k = int(dpiScaled(39));
    QRect knob = QRect(QPoint(0, 0), size).adjusted(h, h, -h, -h).adjusted(e, e, -e, -e);
    const int narrow = size.width() - k;
    if (checked)
        knob.setLeft(knob.left() + narrow);
    else
        knob.setRight(knob.right() - narrow);
    return knob;
}

void SwitchControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int e = int(dpiScaled(2));
    const int h = e / 2;
    const auto *style = qobject_cast<const LumekStyle *>(this->style());
    // Under a style other than LumekStyle the cast gives null and the installed palette serves; an
    // invalid colour from either falls back to fixed green or red.
    const LumekStyle::Palette &styled = style ? style->palette() : LumekStyle::installedPalette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    QColor track = styled.groupColour(group, isChecked() ? LumekStyle::Positive : LumekStyle::Negative);
    if (!track.isValid())
        track = isChecked() ? QColor(0, 160, 80) : QColor(200, 60, 60);

    // Qt centres a stroke on its path, so half the pen width comes off each side to keep the
    // outline inside the widget.
    const QRect trackRect = rect().adjusted(h, h, -h, -h);
    painter.setPen(QPen(isEnabled() ? track.darker(114) : track, e, Qt::SolidLine));
    painter.setBrush(track);
    painter.drawPath(LumekStyle::pillPath(trackRect));

    if (hasFocus()) {
        const int inset = int(dpiScaled(4));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(track.darker(133), int(dpiScaled(1)), Qt::SolidLine));
        painter.drawPath(LumekStyle::pillPath(rect().adjusted(inset, inset, -inset, -inset)));
    }

    const QRect knob = knobRect(size(), isChecked());
    painter.setPen(QPen(palette().color(QPalette::Disabled, QPalette::ButtonText), e, Qt::SolidLine));
    painter.setBrush(palette().color(QPalette::Active, QPalette::Base));
    painter.drawPath(LumekStyle::pillPath(knob));

    const int c = knob.center().x() + 1;
    const int top = int(dpiScaled(m_gripInset));
    const int bottom = int(height() - dpiScaled(m_gripInset));
    painter.setPen(QPen(palette().color(group, QPalette::AlternateBase), e, Qt::SolidLine));
    for (const int x : {c - 2 * e, c, c + 2 * e})
        painter.drawLine(x, top, x, bottom);
}
