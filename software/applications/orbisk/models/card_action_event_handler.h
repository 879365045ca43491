#pragma once

// What a card delegate does when one of its cards' buttons is pressed or
// released, by button id; each answers whether it took the event.

#include "orbisk/models/card_painting.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>

class QWidget;

template <class... Args> class CardActionEventHandler
{
public:
    virtual ~CardActionEventHandler() = default;
    virtual bool actionPressed(int id, Args... args)
    {
        (void(args), ...);
        (void)id;
        return true;
    }
    virtual bool actionReleased(int id, Args... args)
    {
        (void(args), ...);
        (void)id;
        return true;
    }
    virtual bool showActionToolTip(const QPoint &globalPos, QWidget *widget, const QRect &rect, int id, Args... args)
    {
        (void(args), ...);
        (void)globalPos, (void)widget, (void)rect, (void)id;
        return false;
    }

    // Left-button presses and releases over an enabled button of the card go
    // to the handlers; moves over a button are taken so they click nothing.
    bool handleEvent(QEvent *event, const CardStyle &card, Args... args)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const auto hit = cardButtonAt(card, mouse->localPos());
        if (type == QEvent::MouseMove)
            return hit.first >= 0;
        if (mouse->button() != Qt::LeftButton || hit.first < 0)
            return false;
        bool enabled = false;
        for (const CardStyle::Button &button : card.buttons)
            if (button.id == hit.first)
                enabled = button.state & QStyle::State_Enabled;
        if (!enabled)
            return true;
        return type == QEvent::MouseButtonRelease ? actionReleased(hit.first, args...)
                                                  : actionPressed(hit.first, args...);
    }
};
