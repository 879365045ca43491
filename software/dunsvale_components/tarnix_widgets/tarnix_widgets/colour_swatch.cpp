/*
 * Keeps a bounded list of recent colours, newest first, and shows it as a row of buttons. Each
 * change of the list makes the widget refill its buttons, and a click sends out that button's
 * colour.
 */
#include "tarnix_widgets/colour_swatch.h"

#include "tarnix_widgets/rgb_colour.h"

#include <algorithm>

ColourSwatch::ColourSwatch(quint32 maximumCount, QObject *parent) : QObject(parent), m_maximumCount(maximumCount)
{
    Tarnix::registerRgbDataMetaType();
}

void ColourSwatch::addColour(RGBData colour)
{
    if (!m_colours.empty() && m_colours.front() == colour)
        return;
    // Removing first keeps colours unique: adding B to A, B, C gives B, A, C.
    m_colours.remove(colour);
    m_colours.push_front(colour);
    // The list grows by at most one per call, so a single pop restores the limit.
    if (m_colours.size() > m_maximumCount)
        m_colours.pop_back();
    emit swatchChanged();
}

ColourSwatchWidget::ColourSwatchWidget(QWidget *parent)
    : WidgetArray(parent, SIGNAL(clicked()), this, SLOT(onColourSelected()))
{
}

void ColourSwatchWidget::setSwatch(ColourSwatch *swatch)
{
    if (swatch == m_swatch)
        return;
    // Without this, the former swatch would keep triggering refreshes.
    if (m_swatch)
        disconnect(m_swatch, &ColourSwatch::swatchChanged, this, &ColourSwatchWidget::onSwatchChanged);
    m_swatch = swatch;
    if (m_swatch)
        connect(m_swatch, &ColourSwatch::swatchChanged, this, &ColourSwatchWidget::onSwatchChanged);
    onSwatchChanged();
}

void ColourSwatchWidget::onSwatchChanged()
{
    if (!m_swatch) {
        setCount(0);
        return;
    }
    // Sized first, because the loop indexes one widget per colour.
    setCount(int(m_swatch->colours().size()));
    int k = 0;
    for (const RGBData &colour : m_swatch->colours())
        m_widgets[size_t(k++)]->setColour(colour);
}

void ColourSwatchWidget::onColourSelected()
{
    // sender() is null when the slot is called directly, and then nothing is emitted.
    if (auto *button = qobject_cast<ColourButton *>(sender()))
        emit colourSelected(button->colour());
}
