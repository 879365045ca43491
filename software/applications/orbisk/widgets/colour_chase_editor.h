/*
 * Declares the chase editor, which holds colours and buttons together in one list, so that a step
 * index finds both.
 */
#pragma once

#include "tarnix_core/util/rgb_data.h"
#include "tarnix_gui/checkerboard_brush.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class ColourButton;
class PopoverWidget;

// The steps of a colour chase: a button per step over a strip that gives
// every step an equal share of the width.
class ColourChaseEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ColourChaseEditor(QWidget *parent = nullptr);

    // Read at each click, so a change takes effect at the next opening.
    bool temperatureEnabled = true;

    uint stepCount() const { return uint(m_steps.size()); }
    RGBData stepColour(uint step) const { return step < stepCount() ? m_steps[step].colour : RGBData(); }
    ColourButton *stepButton(uint step) const { return step < stepCount() ? m_steps[step].button : nullptr; }
    QSize minimumSizeHint() const override;

signals:
    // Emitted by each setStepColour call with a valid step, even when the colour is the same.
    void colourChanged(uint step, RGBData colour);

public slots:
    void setStepCount(uint count);
    void setStepColour(uint step, RGBData colour);

private slots:
    void buttonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Step
    {
        RGBData colour;
        // Owned by the editor as its child widget; removing a Step does not delete it.
        ColourButton *button = nullptr;
    };
    ColourButton *newButton();
    void layoutButtons();

    std::vector<Step> m_steps;
    QPointer<PopoverWidget> m_popover;
    // Has meaning only while m_popover is visible.
    uint m_popoverStep = 0;
    CheckerboardBrush m_mixedBrush{4};
};
