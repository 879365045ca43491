/*
 * Draws a flat disclosure button and shows or hides a list of other widgets with its check state.
 * A click reaches nextCheckState, which flips the state and passes it to the targets. Painting
 * runs through overridable steps in a fixed order: option, background, indicator, label, focus.
 * The label colour depends on a palette that is rebuilt whenever the style changes.
 */
#include "tarnix_widgets/progressive_disclosure_button.h"

#include "tarnix_widgets/dpi.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

ProgressiveDisclosureButton::ProgressiveDisclosureButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyLabelPalette();
}

void ProgressiveDisclosureButton::applyLabelPalette()
{
    // Starts from the style's palette and copies WindowText over ButtonText, the role drawLabel
    // paints with, so the label matches text lying directly on a window.
    QPalette palette = style()->standardPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, palette.color(group, QPalette::WindowText));
    setPalette(palette);
}

void ProgressiveDisclosureButton::addTarget(QWidget *widget)
{
    // A repeated widget is ignored, so it is listed and connected only once.
    if (!widget || m_targets.contains(widget))
        return;
    m_targets.append(widget);
    // Brings the new target in line with the current state at once, without waiting for the next
    // click.
    widget->setVisible(isChecked());
    connect(widget, &QObject::destroyed, this, [this, widget] { m_targets.removeAll(widget); });
}

void ProgressiveDisclosureButton::nextCheckState()
{
    // The base call comes first because it flips the state that is read next.
    QAbstractButton::nextCheckState();
    const bool checked = isChecked();
    for (QWidget *target : m_targets)
        target->setVisible(checked);
}

QSize ProgressiveDisclosureButton::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int h = metrics.height();
    // Room for a square indicator as wide as the text is high, the scaled gap and the text. With
    // height 16, text 50 wide and a scaled gap of 2, the result is 68 by 16.
    return QSize(int(dpiScaled(m_spacing)) + metrics.horizontalAdvance(text()) + h, h);
}

void ProgressiveDisclosureButton::prepareOption(QStyleOptionButton &) {}

void ProgressiveDisclosureButton::drawBackground(QPainter &, const QStyleOptionButton &) {}

void ProgressiveDisclosureButton::drawIndicator(QPainter &painter, const QStyleOptionButton &option)
{
    style()->drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &option,
                           &painter, this);
}

void ProgressiveDisclosureButton::drawLabel(QPainter &painter, const QStyleOptionButton &option)
{
    style()->drawItemText(&painter, option.rect, Qt::AlignLeft | Qt::AlignVCenter, option.palette,
                          option.state & QStyle::State_Enabled, option.text, QPalette::ButtonText);
}

void ProgressiveDisclosureButton::drawFocus(QPainter &painter)
{
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void ProgressiveDisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    // initFrom sets the rectangle to the whole widget, which is what prepareOption and
    // drawBackground receive.
    option.initFrom(this);
    option.text = text();
    option.icon = icon();
    option.iconSize = iconSize();
    if (isDown())
        option.state |= QStyle::State_Sunken;
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    prepareOption(option);
    drawBackground(painter, option);
    const int h = height();
    // The indicator gets a square at the left edge and the label the rest. At height 20 with a
    // scaled gap of 2, the square covers x 0 to 19 and the label starts at 22.
    option.rect = QRect(0, 0, h, h);
    drawIndicator(painter, option);
    option.rect = rect();
    option.rect.setLeft(int(dpiScaled(m_spacing)) + h);
    drawLabel(painter, option);
    if (hasFocus())
        drawFocus(painter);
}

bool ProgressiveDisclosureButton::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        // The standard palette belongs to the style, so the copied colour must be taken again.
        // setPalette raises a palette change, not a style change, so this does not loop.
        applyLabelPalette();
        return true;
    }
    return QAbstractButton::event(event);
}
