#pragma once

#include "orbisk/widgets/propped_up_tool_bar.h"

class ElidedLabel;
class LumekStateStack;
class QWidgetAction;

// The bar above the canvas: the actions, title and tip of the innermost
// interaction mode, empty while no mode is on the stack.
class StateToolBar : public ProppedUpToolBar
{
    Q_OBJECT
public:
    StateToolBar(LumekStateStack *stack, QWidget *parent = nullptr);

    void refresh();
    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *tipLabel() const { return m_tip; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void boundTitle();

    LumekStateStack *m_stack;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_tipConnection;
    ElidedLabel *m_title;
    QWidgetAction *m_titleAction;
    QWidgetAction *m_tipAction;
    ElidedLabel *m_tip;
};
