/*
 * Keeps one current colour for a picker and a row of swatches, and lends a single page to whoever
 * opens the colour popover. A change by the user, from either source, is stored and goes through
 * report, which calls the opener's callback and then emits the signal. Colours set from outside
 * bypass report. Each opening ends the previous one, prepares the page while no callback is
 * installed, and then installs the new callbacks. Hiding the page hands the last colour to the
 * closed callback.
 */
#include "orbisk/widgets/colour_picker_widget.h"

#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/colour_swatch.h"
#include "tarnix_widgets/popover_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Deleted when the application quits: a static destructor would run after
// the widgets' application object is gone.
QPointer<ColourPickerWidget> s_shared;

} // namespace

// The top byte is alpha: 0x80FF4010 becomes alpha 128, red 255, green 64, blue 16.
RGBData argbToRGBData(quint32 argb)
{
    RGBData colour;
    colour.red = quint8(argb >> 16);
    colour.green = quint8(argb >> 8);
    colour.blue = quint8(argb);
    colour.alpha = quint8(argb >> 24);
    colour.temperature = 128;
    colour.mask = RGBData::All;
    return colour;
}

// Temperature and mask have no place in the 32 bits, so a round trip through ARGB resets them to
// 128 and All.
quint32 rgbDataToArgb(const RGBData &colour)
{
    // Widen before shifting: a quint8 would be promoted to int, where an alpha of 128 or more
    // shifted by 24 does not fit.
    return (quint32(colour.alpha) << 24) | (quint32(colour.red) << 16) | (quint32(colour.green) << 8) |
           quint32(colour.blue);
}

ColourPickerWidget::ColourPickerWidget(QWidget *parent)
    : QWidget(parent), m_picker(new ColourPicker(this)), m_swatch(new ColourSwatchWidget(this))
{
    m_picker->setMinimumWidth(340);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picker, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_swatch);
    row->addStretch(1);
    layout->addLayout(row);
    // Start from the picker's own colour, since setColour compares with m_colour to decide whether
    // the picker needs an update.
    m_colour = m_picker->colour();
    setFocusPolicy(Qt::TabFocus);
    connect(m_picker, &ColourPicker::colourChanged, this, &ColourPickerWidget::onPickerChanged);
    connect(m_swatch, &ColourSwatchWidget::colourSelected, this, &ColourPickerWidget::onSwatchSelected);
}

void ColourPickerWidget::setColour(const RGBData &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    // The picker answers a new colour with its change signal; this is no
    // change by the user.
    const QSignalBlocker blocker(m_picker);
    m_picker->setColour(colour);
}

// Runs however the page gets hidden, and reports the colour even if the user changed nothing. An
// incomplete colour is not reported.
void ColourPickerWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_colour.isComplete() && m_closedCallback)
        m_closedCallback(m_colour);
}

void ColourPickerWidget::onPickerChanged(RGBData colour)
{
    m_colour = colour;
    report(colour);
}

void ColourPickerWidget::onSwatchSelected(RGBData colour)
{
    m_colour = colour;
    {
        // The picker would otherwise answer through onPickerChanged and the choice would be
        // reported twice.
        const QSignalBlocker blocker(m_picker);
        m_picker->setColour(colour);
    }
    report(colour);
}

void ColourPickerWidget::report(const RGBData &colour)
{
    // Blocking signals does not stop a std::function, so the check makes a blocked page silent for
    // both kinds of listener.
    if (m_colourCallback && !signalsBlocked())
        m_colourCallback(colour);
    emit colourChanged(colour);
}

ColourPickerWidget *ColourPickerWidget::shared() { return s_shared.data(); }

QPointer<PopoverWidget> ColourPickerWidget::showColourPopover(const RGBData &colour, QWidget *anchor,
                                                              const QRect &rect, int placement,
                                                              Callback colourCallback, Callback closedCallback,
                                                              bool temperature, bool alpha)
{
    // Closing the page that is open tells its opener first.
    if (s_shared && s_shared->isVisible())
        PopoverWidget::closePopovers(s_shared);
    // The old callbacks go after the close above, which may still need the closed one, and before
    // the set-up below, so that nothing the picker emits meanwhile reaches the previous opener.
    if (s_shared) {
        s_shared->m_colourCallback = nullptr;
        s_shared->m_closedCallback = nullptr;
    } else {
        s_shared = new ColourPickerWidget;
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, s_shared, [] { delete s_shared.data(); });
    }
    ColourPickerWidget &page = *s_shared;
    page.m_picker->setOption(ColourPicker::ShowTemperature, temperature);
    page.m_picker->setOption(ColourPicker::ShowAlpha, alpha);
    page.setColour(colour);
    page.m_colourCallback = std::move(colourCallback);
    page.m_closedCallback = std::move(closedCallback);
    // placement holds a Qt::Edge value; 8 is Qt::BottomEdge.
    return PopoverWidget::showPopover(&page, anchor, rect, Qt::Edge(placement), true);
}
