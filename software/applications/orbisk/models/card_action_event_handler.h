#pragma once

// What a card delegate does when one of its cards' buttons is pressed or
// released, by button id; each answers whether it took the event.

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
};
