/*
 * Draws the button from the style option that QToolButton fills in.
 */
#include "tarnix_core/tarnix_app/tool_button_without_menu_arrow.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace Tarnix {

ToolButtonWithoutMenuArrow::ToolButtonWithoutMenuArrow(QWidget *parent) : QToolButton(parent) {}

void ToolButtonWithoutMenuArrow::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Only this local option loses the flag, so the button's real menu stays attached.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace Tarnix
