/*
 * Ties a colour button to the shared picker page and translates between RGBData and packed ARGB. A
 * click opens the popover through openPopover, which other widgets can also call with a button of
 * their own. Picked colours leave as colourChanged, while setColour brings a colour in and updates
 * the button and an open popover without a signal.
 */
#include "orbisk/widgets/colour_popover_handler.h"

#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/popover_widget.h"

#include <QSignalBlocker>

// The button starts without a parent. A widget that adopts it may delete it first, which is why it
// is held in a QPointer and checked before use.
ColourPopoverHandler::ColourPopoverHandler(QObject *parent) : QObject(parent), m_button(new ColourButton)
{
    connect(m_button.data(), &ColourButton::clicked, this, &ColourPopoverHandler::onClicked);
}

// Deleting null does nothing, so a button that is already gone is no problem.
ColourPopoverHandler::~ColourPopoverHandler() { delete m_button.data(); }

quint32 ColourPopoverHandler::colour() const { return m_button ? rgbDataToArgb(m_button->colour()) : 0u; }

void ColourPopoverHandler::setColour(quint32 argb)
{
    const RGBData colour = argbToRGBData(argb);
    if (m_button) {
        const QSignalBlocker blocker(m_button.data());
        m_button->setColour(colour);
    }
    if (m_popover && m_popover->isVisible()) {
        if (auto *page = qobject_cast<ColourPickerWidget *>(PopoverWidget::contentWidget(m_popover))) {
            const QSignalBlocker blocker(page);
            page->setColour(colour);
        }
    }
}

QPointer<PopoverWidget> ColourPopoverHandler::openPopover(ColourButton *button, int placement,
                                                          ColourPickerWidget::Callback colourCallback,
                                                          ColourPickerWidget::Callback closedCallback,
                                                          bool temperature, bool alpha)
{
    if (!button)
        return {};
    if (!colourCallback) {
        // The page can keep this callback after the button has been deleted.
        QPointer<ColourButton> guarded(button);
        colourCallback = [guarded](const RGBData &colour) {
            if (guarded)
                guarded->setColour(colour);
        };
    }
    // geometry() is in the parent's coordinates, so the parent is the anchor and the button only
    // supplies the rectangle.
    return ColourPickerWidget::showColourPopover(button->colour(), button->parentWidget(), button->geometry(),
                                                 placement, std::move(colourCallback), std::move(closedCallback),
                                                 temperature, alpha);
}

void ColourPopoverHandler::onClicked()
{
    // The shared page may outlive this handler.
    QPointer<ColourPopoverHandler> self(this);
    auto emitColour = [self](const RGBData &colour) {
        if (self)
            emit self->colourChanged(rgbDataToArgb(colour));
    };
    // The same function serves both callbacks, so closing sends the last colour once more. As a
    // colour callback is given, openPopover does not install the one that recolours the button;
    // the button follows through setColour.
    m_popover = openPopover(m_button.data(), placement, emitColour, emitColour, temperatureEnabled, alphaEnabled);
}
