#pragma once

#include "orbisk/widgets/colour_picker_widget.h"

#include "tarnix_widgets/colour_button.h"

#include <QObject>
#include <QPointer>

// A colour button whose popover reports every change as one ARGB signal.
class ColourPopoverHandler : public QObject
{
    Q_OBJECT
public:
    explicit ColourPopoverHandler(QObject *parent = nullptr);
    ~ColourPopoverHandler() override;

    ColourButton *button() const { return m_button.data(); }
    quint32 colour() const;
    // Emits nothing; an open popover shows the colour too.
    void setColour(quint32 argb);

    int placement = 8;
    bool alphaEnabled = false;
    bool temperatureEnabled = false;

    // An empty colour callback sets the button's colour.
    static QPointer<PopoverWidget> openPopover(ColourButton *button, int placement,
                                               ColourPickerWidget::Callback colourCallback,
                                               ColourPickerWidget::Callback closedCallback, bool temperature,
                                               bool alpha);

signals:
    void colourChanged(quint32 argb);

private:
    void onClicked();

    QPointer<ColourButton> m_button;
    QPointer<PopoverWidget> m_popover;
};
