#include "orbisk/shell/widgets/state_tool_bar.h"

#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/elided_label.h"

#include <QPainter>
#include <QWidgetAction>

#include <algorithm>

StateToolBar::StateToolBar(LumekStateStack *stack, QWidget *parent)
    : ProppedUpToolBar(parent), m_stack(stack), m_title(new ElidedLabel), m_tip(new ElidedLabel)
{
    setObjectName(QStringLiteral("pStateToolBar"));
    // A click on the bar's Commit or Finish takes the focus first, so that
    // a number typed in the panel but not yet entered counts.
    setFocusPolicy(Qt::ClickFocus);
    m_title->setObjectName(QStringLiteral("stateTitleLabel"));
    m_tip->setObjectName(QStringLiteral("stateTipLabel"));
    // The labels live in actions of the bar's own, added again on every
    // refresh; the actions own them.
    m_titleAction = new QWidgetAction(this);
    m_titleAction->setDefaultWidget(m_title);
    m_tipAction = new QWidgetAction(this);
    m_tipAction->setDefaultWidget(m_tip);
    m_title->hide();
    m_tip->hide();
    QPalette palette = m_title->palette();
    palette.setBrush(QPalette::All, QPalette::WindowText, palette.button());
    m_title->setPalette(palette);
    connect(m_stack, &LumekStateStack::stateChanged, this, &StateToolBar::refresh);
    refresh();
}

void StateToolBar::refresh()
{
    disconnect(m_titleConnection);
    disconnect(m_tipConnection);
    clear();
    m_title->hide();
    m_tip->hide();
    const LumekState *top = m_stack->top();
    if (!top)
        return;
    top->addActionsTo(this);
    if (LumekStateText *text = top->stateText()) {
        m_title->setText(text->titleText());
        m_tip->setText(text->tipText());
        m_titleConnection = connect(text, &LumekStateText::titleTextChanged, this, [this](const QString &title) {
            m_title->setText(title);
            boundTitle();
        });
        m_tipConnection = connect(text, &LumekStateText::tipTextChanged, m_tip, &ElidedLabel::setText);
    } else {
        m_title->setText(QString());
        m_tip->setText(QString());
    }
    boundTitle();
    addAction(m_titleAction);
    addAction(m_tipAction);
    m_title->show();
    m_tip->show();
}

void StateToolBar::boundTitle()
{
    // A title as long as a long space name would push itself and the tip
    // off the bar; bounded, it elides and keeps room for the tip. Up to that
    // bound it keeps its whole width: the tip, not the title, gives way.
    const int half = width() / 2;
    if (half <= 0)
        return;
    m_title->setMaximumWidth(half);
    m_title->setMinimumWidth(std::min(m_title->sizeHint().width(), half));
}

void StateToolBar::resizeEvent(QResizeEvent *event)
{
    ProppedUpToolBar::resizeEvent(event);
    boundTitle();
}

void StateToolBar::paintEvent(QPaintEvent *event)
{
    ProppedUpToolBar::paintEvent(event);
    QPainter painter(this);
    QPen pen(palette().color(QPalette::AlternateBase), dpiScaled(2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
