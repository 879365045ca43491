/*
 * Builds one checkable card per tag set kind and keeps kind, card and action together in m_cards.
 * The ticks live in the actions, so checkedKinds() reads them from there, while texts and icons
 * are filled in by the two refresh methods.
 */
#include "orbisk/helpers/new_project/new_project_behaviour_page.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/tag_set_type_description.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_objects/display_names.h"

#include <QAction>
#include <QVBoxLayout>

NewProjectBehaviourPage::NewProjectBehaviourPage(QWidget *wizard)
    : HelperPage(wizard), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    // The order a user reads them in, not their numbers.
    for (const quint8 kind : {1, 2, 4, 3, 6, 8}) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        auto *card = new CardButton(this);
        card->setObjectName(QStringLiteral("behaviourCard%1").arg(kind));
        card->setDefaultAction(action);
        card->cardStyle.flags |= CardStyle::ShowIcon | CardStyle::ShowSubtitle;
        // The style flags are written directly into the card, so the repaint is asked for by hand.
        card->update();
        card->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(card);
        // Chains each card to the one before it, so that Tab follows the order on screen.
        if (!m_cards.isEmpty())
            setTabOrder(m_cards.last().card, card);
        m_cards.append({kind, card, action});
    }
    layout->addStretch(1);
    setFocusProxy(m_cards.first().card);
    // Both calls loop over m_cards and therefore come after the cards exist.
    updatePalette();
    retranslateUi();
}

void NewProjectBehaviourPage::updatePalette()
{
    const QIcon checkmark = themeIcon(QStringLiteral("checkmark"));
    for (const Entry &entry : m_cards)
        entry.action->setIcon(checkmark);
}

void NewProjectBehaviourPage::retranslateUi()
{
    m_header->setTitle(tr("Select initial tag set behaviours"));
    m_header->setSubtitle(tr("Tag sets can be customised within the project."));
    for (const Entry &entry : m_cards) {
        entry.action->setText(DisplayNames::tagSetKindName(entry.kind));
        entry.card->setDescription(tagSetTypeDescription(entry.kind));
        entry.card->update();
    }
}

std::set<quint8> NewProjectBehaviourPage::checkedKinds() const
{
    // The set sorts by number: ticking 4 and then 3 gives 3, 4.
    std::set<quint8> kinds;
    for (const Entry &entry : m_cards) {
        if (entry.action->isChecked())
            kinds.insert(entry.kind);
    }
    return kinds;
}
