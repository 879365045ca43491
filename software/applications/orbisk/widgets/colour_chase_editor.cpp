/*
 * Keeps a list of steps, each a colour with its own button, and paints the colours as a strip
 * below the buttons. A click opens the colour popover for that step, and the picked colour comes
 * back through setStepColour, which brings the list, the button and an open popover into line and
 * then emits colourChanged. Changing the number of steps creates or deletes buttons at the end of
 * the list and emits no colourChanged. Layout and painting both derive their cells from the width
 * and the number of steps.
 */
#include "orbisk/widgets/colour_chase_editor.h"

#include "orbisk/widgets/colour_picker_widget.h"
#include "orbisk/widgets/colour_popover_handler.h"

#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/popover_widget.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr RGBData clearColour{0, 0, 2, 0, 128, RGBData::All};
constexpr RGBData black{0, 0, 0, 255, 128, RGBData::All};

} // namespace

ColourChaseEditor::ColourChaseEditor(QWidget *parent) : QWidget(parent)
{
    for (int i = 0; i < 2; ++i)
        m_steps.push_back({clearColour, newButton()});
    layoutButtons();
}

// Every button shares one slot, so no connection has to change when steps are added. The editor is
// the parent and owner.
ColourButton *ColourChaseEditor::newButton()
{
    auto *button = new ColourButton(this);
    connect(button, &ColourButton::clicked, this, &ColourChaseEditor::buttonPressed);
    return button;
}

void ColourChaseEditor::setStepCount(uint count)
{
    if (count == stepCount())
        return;
    if (count < stepCount()) {
        // Delete the buttons before the resize, which drops the pointers to them.
        for (size_t i = count; i < m_steps.size(); ++i)
            delete m_steps[i].button;
        m_steps.resize(count);
    } else {
        // New steps repeat the last colour: going from 2 to 5 adds three copies of step 1. An
        // incomplete last colour is not passed on; black is used, as with an empty list.
        const RGBData colour =
            !m_steps.empty() && m_steps.back().colour.isComplete() ? m_steps.back().colour : black;
        while (stepCount() < count) {
            ColourButton *button = newButton();
            button->setColour(colour);
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
            m_steps.push_back({colour, button});
        }
    }
    layoutButtons();
    update();
}

void ColourChaseEditor::setStepColour(uint step, RGBData colour)
{
    // A popover opened for a step that has since been removed still calls back with its old index
    // and ends here.
    if (step >= stepCount())
        return;
    m_steps[step].colour = colour;
    m_steps[step].button->setColour(colour);
    // When the change came from the page itself, its setColour finds the same colour and returns,
    // so nothing loops.
    if (step == m_popoverStep && m_popover && m_popover->isVisible())
        if (auto *page = qobject_cast<ColourPickerWidget *>(PopoverWidget::contentWidget(m_popover)))
            page->setColour(colour);
    emit colourChanged(step, colour);
    update();
}

void ColourChaseEditor::buttonPressed()
{
    for (uint i = 0; i < stepCount(); ++i) {
        if (sender() != m_steps[i].button)
            continue;
        // The shared page keeps this callback and may outlive the editor.
        QPointer<ColourChaseEditor> self(this);
        m_popover = ColourPopoverHandler::openPopover(
            m_steps[i].button, 8,
            [self, i](const RGBData &colour) {
                if (self)
                    self->setStepColour(i, colour);
            },
            nullptr, temperatureEnabled, false);
        m_popoverStep = i;
        return;
    }
}

QSize ColourChaseEditor::minimumSizeHint() const { return QSize(100, int(dpiScaled(50))); }

void ColourChaseEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void ColourChaseEditor::layoutButtons()
{
    if (m_steps.empty()) {
        update();
        return;
    }
    const float cell = float(width()) / float(m_steps.size());
    const double s = dpiScaled(21);
    const int size = int(std::min(double(cell), s));
    const int y = int(dpiScaled(2));
    for (size_t i = 0; i < m_steps.size(); ++i) {
        // Centres the button in its cell. Width 100 with two steps gives cells of 50; a size of 21
        // puts the buttons at x = 25 - 10 = 15 and 65. Cells narrower than a button reduce its
        // width, not its height.
        const int x = int(cell * 0.5f + float(i) * cell - std::floor(size / 2.0f));
        m_steps[i].button->setGeometry(x, y, size, int(s));
    }
}

void ColourChaseEditor::paintEvent(QPaintEvent *)
{
    if (m_steps.empty())
        return;
    QPainter painter(this);
    const double cell = double(width()) / double(m_steps.size());
    const int top = int(dpiScaled(27));
    const int height = int(dpiScaled(18));
    int left = 0;
    for (const Step &step : m_steps) {
        // Each part starts where the previous one ended, so whole pixels leave no gap between
        // neighbours: 100 pixels for three steps gives edges at 33, 66 and 99.
        const int right = int(left + cell);
        const QRect rect(left, top, right - left, height);
        if (step.colour.isComplete())
            painter.fillRect(rect, QColor(step.colour.red, step.colour.green, step.colour.blue, step.colour.alpha));
        else
            painter.fillRect(rect, m_mixedBrush);
        left = right;
    }
}
