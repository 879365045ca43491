#pragma once

// What a card delegate does when one of its cards' buttons is pressed or
// released, by button id; each answers whether it took the event.

#include "orbisk/models/card_button_events.h"
#include "orbisk/models/card_painting.h"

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
    virtual bool showActionToolTip(const QPoint &globalPos, QWidget *widget, const QRect &rect, int id,
                                   Args... args)
    {
        (void(args), ...);
        (void)globalPos, (void)widget, (void)rect, (void)id;
        return false;
    }

    // Left-button presses and releases over an enabled button of the card go
    // to the handlers; moves over a button are taken so they click nothing.
    bool handleEvent(QEvent *event, const CardStyle &card, Args... args)
    {
        return dispatchCardButtonEvent(event, card,
                                       [&](qint32 id, bool released) {
                                           return released ? actionReleased(id, args...)
                                                           : actionPressed(id, args...);
                                       })
            .value_or(false);
    }
};
