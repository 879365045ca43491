#pragma once

#include "tarnix_core/util/rgb_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ColourPicker;
class ColourSwatchWidget;
class PopoverWidget;

// Colours as 32-bit ARGB: a colour from one is complete, with the middle
// channel byte.
RGBData argbToRGBData(quint32 argb);
quint32 rgbDataToArgb(const RGBData &colour);

// The picker page of the colour popover. One page is shared by every opener;
// each opening replaces its callbacks, so only the latest opener hears it.
class ColourPickerWidget : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const RGBData &)>;

    explicit ColourPickerWidget(QWidget *parent = nullptr);

    // Neither calls back nor signals.
    void setColour(const RGBData &colour);
    RGBData colour() const { return m_colour; }
    ColourPicker *picker() const { return m_picker; }
    ColourSwatchWidget *swatch() const { return m_swatch; }

    static QPointer<PopoverWidget> showColourPopover(const RGBData &colour, QWidget *anchor, const QRect &rect,
                                                     int placement, Callback colourCallback,
                                                     Callback closedCallback, bool temperature, bool alpha);
    // The shared page, null before the first opening and after quitting.
    static ColourPickerWidget *shared();

signals:
    void colourChanged(RGBData colour);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void onPickerChanged(RGBData colour);
    void onSwatchSelected(RGBData colour);
    void report(const RGBData &colour);

    ColourPicker *m_picker;
    ColourSwatchWidget *m_swatch;
    RGBData m_colour;
    Callback m_colourCallback;
    Callback m_closedCallback;
};
