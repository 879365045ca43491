/*
 * Filters mouse events by type, finds the button under the pointer through cardButtonAt, and runs
 * the action only for left-button events on a button that is not disabled.
 */
#include "orbisk/models/card_button_events.h"

#include <QMouseEvent>

std::optional<bool> dispatchCardButtonEvent(QEvent *event, const CardStyle &card,
                                            const std::function<bool(qint32 id, bool released)> &action)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return std::nullopt;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const qint32 id = cardButtonAt(card, mouse->localPos()).first;
    if (id < 0)
        return std::nullopt;
    // Must come before the button test: a move reports Qt::NoButton and would otherwise go back to
    // the delegate.
    if (type == QEvent::MouseMove)
        return true;
    if (mouse->button() != Qt::LeftButton)
        return std::nullopt;
    for (const CardStyle::Button &button : card.buttons)
        if (button.id == id && !button.state.testFlag(QStyle::State_Enabled))
            return true;
    return action(id, type == QEvent::MouseButtonRelease);
}
