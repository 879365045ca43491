/*
 * Copies the default action's visibility to the button whenever that action reports a change, and
 * once more on polish, which picks up the state of an action set earlier.
 */
#include "tarnix_widgets/tarnix_tool_button.h"

#include <QAction>
#include <QActionEvent>

namespace Tarnix {

TarnixToolButton::TarnixToolButton(QWidget *parent) : QToolButton(parent) {}

void TarnixToolButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    if (event->action() && event->action() == defaultAction())
        setVisible(event->action()->isVisible());
}

bool TarnixToolButton::event(QEvent *event)
{
    if (event->type() == QEvent::Polish && defaultAction())
        setVisible(defaultAction()->isVisible());
    return QToolButton::event(event);
}

} // namespace Tarnix
