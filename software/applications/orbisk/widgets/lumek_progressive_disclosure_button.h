#pragma once

#include "tarnix_widgets/progressive_disclosure_button.h"

// The application's disclosure button: a tool-button panel under the mouse,
// the label left-aligned and in the link colour while it has the focus.
class LumekProgressiveDisclosureButton : public ProgressiveDisclosureButton
{
    Q_OBJECT
public:
    explicit LumekProgressiveDisclosureButton(QWidget *parent = nullptr);

protected:
    void drawBackground(QPainter &painter, const QStyleOptionButton &option) override;
    void drawLabel(QPainter &painter, const QStyleOptionButton &option) override;
};
