/*
 * Handles a slider's mouse input and painting itself so that a default value can attract the
 * handle and show as a mark. Presses and drags turn a pixel into a value through
 * valueFromPosition(), which also works out and caches the default's pixel position. The cache
 * holds -1 while unknown and is dropped when the default, size, range or orientation changes. The
 * control stored by a press decides what later moves and releases do.
 */
#include "tarnix_widgets/tarnix_slider.h"

#include "tarnix_widgets/dpi.h"

#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>

#include <cstdlib>

TarnixSlider::TarnixSlider(QWidget* parent) : QSlider(parent) {}

void TarnixSlider::setDefaultValue(int value)
{
    // Passing NO_DEFAULT removes the default, and with it the mark, the snapping and the status
    // tip.
    m_defaultValue = value;
    m_defaultPosition = -1;
    updateStatusTip();
    update();
}

void TarnixSlider::setHandleHidden(bool hidden)
{
    m_handleHidden = hidden;
    update();
}

QRect TarnixSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int TarnixSlider::defaultPosition()
{
    // Called only for its side effect of filling the cached position. The result stays -1 without
    // a default or with one outside the range.
    valueFromPosition(0, false);
    return m_defaultPosition;
}

int TarnixSlider::valueFromPosition(int pos, bool snap)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? handle.width() : handle.height();
    const int start = horizontal ? groove.left() : groove.top();
    // Positions refer to the handle's leading edge, so the span is the groove less the handle's
    // length: a groove from 0 to 99 and a handle of 10 give 90. A default of 20 in a range of 0 to
    // 100 then lies at 18, or at 72 when upside down.
    const int span = (horizontal ? groove.right() : groove.bottom()) - length + 1 - start;

    if (m_defaultPosition == -1 && hasDefaultValue() && m_defaultValue >= minimum() && m_defaultValue <= maximum()) {
        // 64 bits: the range may be the whole 32-bit span; an empty range puts the mark at the start.
        const qint64 range = qint64(maximum()) - minimum();
        const qint64 offset = range == 0 ? 0 : (qint64(m_defaultValue) - minimum()) * span / range;
        m_defaultPosition = int(option.upsideDown ? start + span - offset : start + offset);
    }
    const int zone = int(dpiScaled(5));
    // The comparison is strict: with a zone of 5 and the default at 18, positions 14 to 22 snap.
    if (snap && m_defaultPosition != -1 && std::abs(pos - m_defaultPosition) < zone)
        return m_defaultValue;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, span, option.upsideDown);
}

void TarnixSlider::mousePressEvent(QMouseEvent* event)
{
    // The exclusive or is non-zero when another button is held as well; such a press is left
    // alone, as is one on an empty range.
    if (maximum() == minimum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    event->accept();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    const QRect handle = handleRect();
    if (event->button() & style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, &option, this)) {
        // Half the handle is subtracted so that its centre lands under the pointer.
        const QPoint centre = handle.center() - handle.topLeft();
        setSliderPosition(valueFromPosition(pick(event->pos() - centre), snap));
        // Commits the position as the value even when tracking is off.
        triggerAction(SliderMove);
        setRepeatAction(SliderNoAction);
        m_pressedControl = QStyle::SC_SliderHandle;
        update();
    } else if (event->button() & style()->styleHint(QStyle::SH_Slider_PageSetButtons, &option, this)) {
        m_pressedControl = style()->hitTestComplexControl(QStyle::CC_Slider, &option, event->pos(), this);
        if (m_pressedControl == QStyle::SC_SliderGroove) {
            const int pressValue = valueFromPosition(pick(event->pos() - handle.center() + handle.topLeft()), snap);
            // A press that maps to the current value pages nowhere and starts no repeat.
            SliderAction action = SliderNoAction;
            if (pressValue > value())
                action = SliderPageStepAdd;
            else if (pressValue < value())
                action = SliderPageStepSub;
            if (action != SliderNoAction) {
                triggerAction(action);
                setRepeatAction(action, 500, 50);
            }
        }
    } else {
        event->ignore();
        return;
    }
    if (m_pressedControl == QStyle::SC_SliderHandle) {
        setRepeatAction(SliderNoAction);
        // Measured afresh, since the first branch may have moved the handle. With its edge at 40,
        // a press at 46 stores 6, and a move to 60 then puts the edge at 54.
        const QRect now = handleRect();
        m_clickOffset = pick(event->pos() - now.topLeft());
        update(now);
        setSliderDown(true);
    }
}

void TarnixSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedControl != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(valueFromPosition(pick(event->pos()) - m_clickOffset, !(event->modifiers() & Qt::AltModifier)));
}

void TarnixSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // While another button is still down the press stays in force.
    if (m_pressedControl == 0 || event->buttons()) {
        event->ignore();
        return;
    }
    event->accept();
    const int released = m_pressedControl;
    m_pressedControl = 0;
    setRepeatAction(SliderNoAction);
    if (released == QStyle::SC_SliderHandle)
        setSliderDown(false);
    update();
}

void TarnixSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Elsewhere the base class treats the double-click as another press. setValue() clamps a
    // default that lies outside the range.
    if (event->button() == Qt::LeftButton && hasDefaultValue() && handleRect().contains(event->pos())) {
        setValue(m_defaultValue);
        event->accept();
        return;
    }
    QSlider::mouseDoubleClickEvent(event);
}

void TarnixSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    if (!m_handleHidden)
        option.subControls |= QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    if (m_pressedControl)
        option.activeSubControls = QStyle::SubControl(m_pressedControl);
    if (hasDefaultValue()) {
        const int position = defaultPosition();
        if (position != -1) {
            const QRect handle = handleRect();
            painter.setPen(palette().color(QPalette::WindowText));
            if (orientation() == Qt::Horizontal) {
                // The cached position is the handle's edge, so half its size moves the mark to the
                // centre. It is drawn before the control, which paints over it.
                const int x = position + handle.width() / 2;
                painter.drawLine(x, 0, x, height() - 1);
            } else {
                const int y = position + handle.height() / 2;
                painter.drawLine(0, y, width() - 1, y);
            }
        }
    }
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

void TarnixSlider::resizeEvent(QResizeEvent* event)
{
    if (hasDefaultValue())
        m_defaultPosition = -1;
    QSlider::resizeEvent(event);
}

void TarnixSlider::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_defaultPosition = -1;
        updateStatusTip();
    }
    QSlider::changeEvent(event);
}

void TarnixSlider::updateStatusTip()
{
    setStatusTip(hasDefaultValue()
                     ? tr("Double-click handle for default value. Hold Alt to disable snapping to default value.")
                     : QString());
}

void TarnixSlider::sliderChange(SliderChange change)
{
    if ((change == SliderRangeChange || change == SliderOrientationChange) && hasDefaultValue())
        m_defaultPosition = -1;
    // The first value change reveals the handle and also turns tracking on, whatever the caller
    // had set before.
    if (change == SliderValueChange && m_handleHidden) {
        m_handleHidden = false;
        setTracking(true);
    }
    QSlider::sliderChange(change);
}
