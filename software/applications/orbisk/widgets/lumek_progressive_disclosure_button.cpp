/*
 * Supplies the background and label drawing for a disclosure button, taking both from the current
 * style and the state of the widget at paint time.
 */
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>

LumekProgressiveDisclosureButton::LumekProgressiveDisclosureButton(QWidget *parent)
    : ProgressiveDisclosureButton(parent)
{
    // Without hover events the panel would not follow the mouse in and out.
    setAttribute(Qt::WA_Hover);
}

void LumekProgressiveDisclosureButton::drawBackground(QPainter &painter, const QStyleOptionButton &option)
{
    if (!underMouse())
        return;
    // The style expects a tool button option for this primitive, so one is filled from the widget
    // and only the rectangle comes from the caller.
    QStyleOptionToolButton panel;
    panel.initFrom(this);
    panel.rect = option.rect;
    panel.state |= QStyle::State_MouseOver | QStyle::State_Raised | QStyle::State_AutoRaise;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &panel, &painter, this);
}

void LumekProgressiveDisclosureButton::drawLabel(QPainter &painter, const QStyleOptionButton &option)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    // A disabled button keeps the normal text role even if it has the focus.
    const QPalette::ColorRole role = hasFocus() && enabled ? QPalette::Link : QPalette::ButtonText;
    style()->drawItemText(&painter, option.rect, Qt::AlignLeft | Qt::AlignVCenter, option.palette, enabled,
                          option.text, role);
}
