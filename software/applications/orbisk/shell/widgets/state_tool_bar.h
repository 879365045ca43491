#pragma once

#include "orbisk/shell/widgets/widget_stand_ins.h"

class ElidedLabel;
class LumekStateStack;
class QLabel;
class QWidgetAction;

// The bar above the canvas: the actions, title and tip of the innermost
// interaction mode, empty while no mode is on the stack.
class StateToolBar : public ProppedUpToolBar
{
    Q_OBJECT
public:
    StateToolBar(LumekStateStack *stack, QWidget *parent = nullptr);

    void refresh();
    QLabel *titleLabel() const { return m_title; }
    ElidedLabel *tipLabel() const { return m_tip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LumekStateStack *m_stack;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_tipConnection;
    QLabel *m_title;
    QWidgetAction *m_titleAction;
    QWidgetAction *m_tipAction;
    ElidedLabel *m_tip;
};
