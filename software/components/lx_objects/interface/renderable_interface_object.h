#pragma once

class InterfaceConfiguration;
class InterfacePage;
class InterfaceButton;
class InterfaceSlider;
class InterfaceColourPicker;
class InterfaceKeypad;
class InterfaceLabel;
class InterfaceClock;
class InterfacePageSwitcher;

// Double dispatch over the touch-panel model: the system draws nothing itself,
// a renderer receives each object through the visit for its class.
class InterfaceRenderer
{
public:
    virtual ~InterfaceRenderer() = default;
    // The second argument of a configuration visit is passed as null.
    virtual void visitConfiguration(const InterfaceConfiguration &configuration, const void *extra) = 0;
    virtual void visitPage(const InterfacePage &page) = 0;
    virtual void visitButton(const InterfaceButton &button) = 0;
    virtual void visitSlider(const InterfaceSlider &slider) = 0;
    virtual void visitColourPicker(const InterfaceColourPicker &picker) = 0;
    virtual void visitKeypad(const InterfaceKeypad &keypad) = 0;
    virtual void visitLabel(const InterfaceLabel &label) = 0;
    virtual void visitClock(const InterfaceClock &clock) = 0;
    virtual void visitPageSwitcher(const InterfacePageSwitcher &switcher) = 0;
};

class RenderableInterfaceObject
{
public:
    virtual ~RenderableInterfaceObject() = default;
    virtual void accept(InterfaceRenderer &renderer) const = 0;
};
