/*
 * Computes a minimum size from the style's measure of one icon-only tool button, so the result
 * doesn't depend on the actions the bar holds.
 */
#include "orbisk/widgets/propped_up_tool_bar.h"

#include <QLayout>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QStyleOptionToolButton>

ProppedUpToolBar::ProppedUpToolBar(QWidget *parent) : QToolBar(parent) {}

QSize ProppedUpToolBar::minimumSizeHint() const
{
    QStyleOptionToolBar bar;
    initStyleOption(&bar);
    QStyleOptionToolButton button;
    button.QStyleOption::operator=(bar);
    button.iconSize = iconSize();
    button.toolButtonStyle = Qt::ToolButtonIconOnly;
    button.features = QStyleOptionToolButton::None;
    const QSize one = style()->sizeFromContents(QStyle::CT_ToolButton, &button, iconSize(), this);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // Room for two buttons side by side, one high: a 24 by 22 button with margins of 4 gives 56 by
    // 30.
    return QSize(2 * one.width() + margins.left() + margins.right(), one.height() + margins.top() + margins.bottom());
}
