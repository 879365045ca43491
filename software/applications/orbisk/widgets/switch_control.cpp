#include "orbisk/widgets/switch_control.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QPainter>

SwitchControl::SwitchControl(QWidget *parent)
    : QAbstractButton(parent), m_width(60), m_height(30), m_knobWidth(39), m_gripInset(8)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchControl::minimumSizeHint() const
{
    return QSize(int(dpiScaled(m_width)), int(dpiScaled(m_height)));
}

QSize SwitchControl::sizeHint() const
{
    return minimumSizeHint();
}

void SwitchControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int e = int(dpiScaled(2));
    const int h = e / 2;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const auto role = isChecked() ? LumekStyle::Positive : LumekStyle::Negative;
    QColor track = isChecked() ? QColor(Qt::darkGreen) : QColor(Qt::darkRed);
    const auto *styled = qobject_cast<const LumekStyle *>(style());
    if (!styled)
        styled = qobject_cast<const LumekStyle *>(QApplication::style());
    if (styled && styled->palette().groupColour(group, role).isValid())
        track = styled->palette().groupColour(group, role);

    const QRect trackRect = rect().adjusted(h, h, -h, -h);
    painter.setPen(QPen(isEnabled() ? track.darker(114) : track, e));
    painter.setBrush(track);
    painter.drawPath(LumekStyle::pillPath(trackRect));

    if (hasFocus()) {
        const int inset = int(dpiScaled(4));
        painter.setPen(QPen(track.darker(133), int(dpiScaled(1))));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(LumekStyle::pillPath(rect().adjusted(inset, inset, -inset, -inset)));
    }

    const int narrowing = width() - int(dpiScaled(m_knobWidth));
    QRect knob = trackRect.adjusted(e, e, -e, -e);
    if (isChecked())
        knob.setLeft(knob.left() + narrowing);
    else
        knob.setRight(knob.right() - narrowing);
    painter.setPen(QPen(palette().color(QPalette::Disabled, QPalette::ButtonText), e));
    painter.setBrush(palette().color(QPalette::Active, QPalette::Base));
    painter.drawPath(LumekStyle::pillPath(knob));

    const int c = knob.center().x() + 1;
    const int top = int(dpiScaled(m_gripInset));
    const int bottom = int(height() - dpiScaled(m_gripInset));
    painter.setPen(QPen(palette().color(group, QPalette::AlternateBase), e));
    for (const int x : {c - 2 * e, c, c + 2 * e})
        painter.drawLine(x, top, x, bottom);
}
