/*
 * Makes tool buttons that open one shared content widget in a popover. A click leads to
 * openPopover, which finds the clicked button through sender() and hands the content to
 * PopoverWidget. Enabling and disabling go through QAction's changed signal, so onChanged can
 * close an open popover when the action is disabled.
 */
#include "tarnix_widgets/popover_widget_action.h"

#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/tarnix_tool_button.h"

#include <QToolBar>

PopoverWidgetAction::PopoverWidgetAction(QObject* parent) : PopoverWidgetAction(nullptr, parent) {}

PopoverWidgetAction::PopoverWidgetAction(QWidget* content, QObject* parent) : QWidgetAction(parent)
{
    connect(this, &QAction::changed, this, &PopoverWidgetAction::onChanged);
    setWidget(content);
}

void PopoverWidgetAction::setWidget(QWidget* widget)
{
    // Without this, the later deletion of a replaced content widget would disable the action
    // although new content is set.
    if (m_content)
        disconnect(m_content, &QObject::destroyed, this, nullptr);
    // Assigned before setEnabled, because that call can emit changed and run onChanged at once,
    // which reads m_content.
    m_content = widget;
    setEnabled(widget != nullptr);
    // The action is enabled exactly while its content exists.
    if (widget)
        connect(widget, &QObject::destroyed, this, [this] { setEnabled(false); });
}

QWidget* PopoverWidgetAction::createWidget(QWidget* parent)
{
    auto* button = new TarnixToolButton(parent);
    button->setDefaultAction(this);
    if (auto* toolBar = qobject_cast<QToolBar*>(parent)) {
        button->setToolButtonStyle(toolBar->toolButtonStyle());
        button->setIconSize(toolBar->iconSize());
    }
    if (!m_shortcut.isEmpty())
        button->setShortcut(m_shortcut);
    connect(button, &QToolButton::clicked, this, &PopoverWidgetAction::openPopover);
    return button;
}

void PopoverWidgetAction::openPopover()
{
    // sender() is null when this is called directly rather than by a signal, and the call then
    // does nothing.
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!m_content || !button || !button->parentWidget())
        return;
    PopoverWidget::showPopover(m_content, button->parentWidget(), button->geometry(), m_side, true, nullptr);
}

void PopoverWidgetAction::onChanged()
{
    // changed also fires for text, icon and other edits, hence the test for the disabled state.
    if (!isEnabled() && m_content && m_content->isVisible())
        PopoverWidget::closePopovers(m_content);
}
