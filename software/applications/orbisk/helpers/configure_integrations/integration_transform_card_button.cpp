/*
 * Shows a card that either invites a choice with a chevron or, once it holds a transform, carries
 * an edit and a delete button. The ids 0 and 1 tie the painted buttons to their signals and tool
 * tips. Mouse events are offered to the card's action handler before CardButton sees them, so that
 * a click on a small button isn't also a click on the card.
 */
#include "orbisk/helpers/configure_integrations/integration_transform_card_button.h"

#include "orbisk/models/action_helpers.h"

#include <QHelpEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QToolTip>

IntegrationTransformCardButton::IntegrationTransformCardButton(QWidget *parent) : CardButton(parent)
{
    cardStyle.flags |= CardStyle::ShowChevron;
    // Without tracking, Qt sends move events only while a mouse button is down, and
    // mouseMoveEvent() would miss plain hovering.
    setMouseTracking(true);
    loadIcons();
}

void IntegrationTransformCardButton::setTransform(std::shared_ptr<IntegrationTransformDefinition> transform)
{
    m_transform = std::move(transform);
    // The chevron and the action buttons exclude each other: the flag is switched here, while
    // initCardStyle() adds the buttons whenever m_transform is set.
    if (m_transform)
        cardStyle.flags &= ~quint32(CardStyle::ShowChevron);
    else
        cardStyle.flags |= CardStyle::ShowChevron;
    update();
}

void IntegrationTransformCardButton::loadIcons()
{
    m_edit = themeIcon(QStringLiteral("edit"));
    m_delete = themeIcon(QStringLiteral("delete"));
}

void IntegrationTransformCardButton::initCardStyle(CardStyle &card) const
{
    CardButton::initCardStyle(card);
    if (!m_transform)
        return;
    CardStyle::Button edit;
    // The ids must agree with actionPressed() and showActionToolTip().
    edit.id = 0;
    edit.icon = m_edit;
    edit.state = QStyle::State_Enabled;
    CardStyle::Button remove;
    remove.id = 1;
    remove.icon = m_delete;
    remove.state = QStyle::State_Enabled;
    card.buttons = {edit, remove};
}

bool IntegrationTransformCardButton::actionPressed(int id)
{
    if (id == 0)
        emit editClicked();
    else if (id == 1)
        emit deleteClicked();
    // True for an unknown id too, although nothing is emitted for it.
    return true;
}

bool IntegrationTransformCardButton::showActionToolTip(const QPoint &globalPos, QWidget *widget, const QRect &rect,
                                                       int id)
{
    // Every id but 0 gets the delete text, so a further button needs its own case.
    const QString text = id == 0 ? actionToolTip(tr("Edit"), QKeySequence(), tr("Edit interaction properties"))
                                 : actionToolTip(tr("Delete"), QKeySequence(), tr("Delete interaction properties"));
    QToolTip::showText(globalPos, text, widget, rect);
    return true;
}

bool IntegrationTransformCardButton::overAction(const QPoint &pos) const
{
    // A negative id from cardButtonAt() means that no button lies under the position.
    return cardButtonAt(currentCardStyle(), pos).first >= 0;
}

bool IntegrationTransformCardButton::event(QEvent *event)
{
    // The icons come from the theme and are fetched again; there is no return here, so the base
    // class still gets the style change.
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto hit = cardButtonAt(currentCardStyle(), help->pos());
        if (hit.first >= 0)
            showActionToolTip(help->globalPos(), this, hit.second.toRect(), hit.first);
        else
            QToolTip::hideText();
        // Consumed on and off the buttons, so the base class shows no tip of its own.
        return true;
    }
    return CardButton::event(event);
}

void IntegrationTransformCardButton::mousePressEvent(QMouseEvent *event)
{
    if (handleEvent(event, currentCardStyle()))
        return;
    CardButton::mousePressEvent(event);
}

void IntegrationTransformCardButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Decides by position and not by the handler's result: a release over a button never reaches
    // CardButton, whatever handleEvent() returns.
    if (overAction(event->pos())) {
        handleEvent(event, currentCardStyle());
        return;
    }
    CardButton::mouseReleaseEvent(event);
}

void IntegrationTransformCardButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a quick pair as a double click, not as a press, so it has to
    // be offered to the buttons as well.
    if (handleEvent(event, currentCardStyle()))
        return;
    CardButton::mouseDoubleClickEvent(event);
}

void IntegrationTransformCardButton::mouseMoveEvent(QMouseEvent *event)
{
    if (handleEvent(event, currentCardStyle()))
        return;
    CardButton::mouseMoveEvent(event);
}
