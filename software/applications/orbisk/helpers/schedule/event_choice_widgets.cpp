/*
 * Builds two small columns of card buttons, one QAction per choice, and leaves the handling of a
 * choice to whoever connects to the actions. Each button sends its events through the owning
 * widget's eventFilter(), which decides whether a tool tip may appear. In the delete widget the
 * generated flag drives three things that must agree: which actions are enabled, what tip they
 * carry and which tips the filter lets through.
 */
#include "orbisk/helpers/schedule/event_choice_widgets.h"

#include "orbisk/widgets/card_button.h"

#include <QAction>
#include <QEvent>
#include <QVBoxLayout>

namespace {

// The owner is both parent and event filter, so it must override eventFilter() for the tool tip
// rule to work. Buttons appear in the order of the calls.
CardButton *eventChoiceButton(QWidget *owner, QAction *action, QVBoxLayout *box)
{
    auto *button = new CardButton(owner);
    button->setDefaultAction(action);
    button->installEventFilter(owner);
    box->addWidget(button);
    return button;
}

QVBoxLayout *eventChoiceBox(QWidget *owner)
{
    auto *box = new QVBoxLayout(owner);
    box->setSpacing(0);
    return box;
}

} // namespace

EditEventWidget::EditEventWidget(QWidget *parent)
    : TranslatableWidget(parent), m_editAll(new QAction(this)), m_editThis(new QAction(this))
{
    QVBoxLayout *box = eventChoiceBox(this);
    eventChoiceButton(this, m_editAll, box);
    eventChoiceButton(this, m_editThis, box);
    box->addStretch();
    retranslateUi();
}

void EditEventWidget::retranslateUi()
{
    m_editAll->setText(tr("Edit all events in this series"));
    m_editThis->setText(tr("Edit this event only"));
}

bool EditEventWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the tool tip event here. A QAction without a tip of its own offers its
    // text, which would only repeat the card.
    if (event->type() == QEvent::ToolTip && qobject_cast<CardButton *>(watched))
        return true;
    return TranslatableWidget::eventFilter(watched, event);
}

DeleteEventWidget::DeleteEventWidget(QWidget *parent)
    : TranslatableWidget(parent), m_deleteAll(new QAction(this)), m_deleteThis(new QAction(this)),
      m_deleteFuture(new QAction(this))
{
    QVBoxLayout *box = eventChoiceBox(this);
    m_allButton = eventChoiceButton(this, m_deleteAll, box);
    m_thisButton = eventChoiceButton(this, m_deleteThis, box);
    m_futureButton = eventChoiceButton(this, m_deleteFuture, box);
    box->addStretch();
    // Must come after the three buttons are set, because it reaches applyToolTips(), which looks
    // them up through buttonOf().
    retranslateUi();
}

CardButton *DeleteEventWidget::buttonOf(QAction *action) const
{
    // An action that is not one of the three gives nullptr, so callers test the result.
    return action == m_deleteAll ? m_allButton : action == m_deleteThis ? m_thisButton
                                             : action == m_deleteFuture ? m_futureButton
                                                                        : nullptr;
}

void DeleteEventWidget::retranslateUi()
{
    m_deleteAll->setText(tr("Delete all events in this series"));
    m_deleteThis->setText(tr("Delete this event only"));
    m_deleteFuture->setText(tr("Delete this and all future events"));
    applyToolTips();
}

void DeleteEventWidget::setGeneratedFromTagRules(bool generated)
{
    m_generatedFromTagRules = generated;
    // The action for the single occurrence is left alone and stays available in both states.
    m_deleteAll->setEnabled(!generated);
    m_deleteFuture->setEnabled(!generated);
    applyToolTips();
}

void DeleteEventWidget::applyToolTips()
{
    // The tip is translated text, so retranslateUi() runs this again as well as the setter.
    const QString tip = m_generatedFromTagRules ? tr("Cannot delete schedule generated from tag rules") : QString();
    for (QAction *action : {m_deleteAll, m_deleteFuture}) {
        action->setToolTip(tip);
        if (CardButton *button = buttonOf(action))
            button->setToolTip(tip);
    }
}

bool DeleteEventWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two disabled cards of a generated series show their tip, as it says why they are
    // disabled. With the flag set, the "all" button gives !(true && true) = false and the event
    // goes on; the "this" button gives true and it stops.
    if (event->type() == QEvent::ToolTip && qobject_cast<CardButton *>(watched))
        return !(m_generatedFromTagRules && watched != m_thisButton);
    return TranslatableWidget::eventFilter(watched, event);
}
