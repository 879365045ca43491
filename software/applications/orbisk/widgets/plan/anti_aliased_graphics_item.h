#pragma once

#include <QPainter>
#include <QStyleOptionGraphicsItem>

// A graphics item that always paints smoothed, whatever the view's hints.
template <class Base> class AntiAliasedGraphicsItem : public Base
{
public:
    using Base::Base;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        const bool was = painter->testRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::Antialiasing, true);
        Base::paint(painter, option, widget);
        painter->setRenderHint(QPainter::Antialiasing, was);
    }
};
