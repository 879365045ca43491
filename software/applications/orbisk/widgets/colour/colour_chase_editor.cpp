#include "orbisk/widgets/colour/colour_chase_editor.h"

#include "tarnix_widgets/dpi.h"

#include <QPainter>

namespace {

RGBData transparentStep()
{
    RGBData c;
    c.blue = 2;
    c.alpha = 0;
    c.mask = RGBData::All;
    return c;
}

} // namespace

ColourChaseEditor::ColourChaseEditor(QWidget *parent) : QWidget(parent), m_steps(2, transparentStep()) {}

QSize ColourChaseEditor::minimumSizeHint() const
{
    return QSize(100, int(dpiScaled(50)));
}

void ColourChaseEditor::setStepCount(unsigned count)
{
    if (count == m_steps.size())
        return;
    RGBData fill;
    fill.mask = RGBData::All;
    if (!m_steps.empty() && m_steps.back().isComplete())
        fill = m_steps.back();
    m_steps.resize(count, fill);
    update();
}

void ColourChaseEditor::setStepColour(unsigned step, RGBData colour)
{
    if (step >= m_steps.size())
        return;
    m_steps[step] = colour;
    emit colourChanged(step, colour);
    update();
}

void ColourChaseEditor::paintEvent(QPaintEvent *)
{
    if (m_steps.empty())
        return;
    QPainter painter(this);
    const double cell = double(width()) / double(m_steps.size());
    const int top = int(dpiScaled(27)), height = int(dpiScaled(18));
    int left = 0;
    for (const RGBData &c : m_steps) {
        const int right = int(left + cell);
        const QRect r(left, top, right - left, height);
        if (c.isComplete())
            painter.fillRect(r, QColor(c.red, c.green, c.blue, c.alpha));
        else
            painter.fillRect(r, QBrush(Qt::gray, Qt::Dense4Pattern));
        left = right;
    }
}
