/*
 * Shows the tasks a controller still needs as a column of cards, with a line below them when it
 * has no direct address. The NodeConfigurationChecklist holds the state, and three of its answers
 * are used: which tasks are required, which are pending and which comes next. State changes
 * refresh visibility, icons and titles, while node changes rebuild the texts that contain its
 * name. A click on the card of the next task emits activated().
 */
#include "orbisk/helpers/controller/configure_node_checklist_page.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_configuration_checklist.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_core/util/product_constants.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// The order is shared by position with m_cards, indexOf(), the titles in updateCardTitles() and
// the descriptions in updateTexts(). A new or moved task has to be changed in all of them. The
// values also serve as bits in the checklist's masks.
constexpr int Tasks[] = {InitialiseSecurity, ConfigureNetwork, UpdateFirmware};
}

ConfigureNodeChecklistPage::ConfigureNodeChecklistPage(HelperWidget *wizard, NodeConfigurationChecklist *checklist)
    : HelperPage(wizard), m_checklist(checklist), m_header(new LumekHeaderLabel(this)), m_offline(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    for (size_t i = 0; i < m_cards.size(); ++i) {
        m_cards[i] = createTaskButton(Tasks[i]);
        layout->addWidget(m_cards[i]);
    }
    m_offline->hide();
    m_offline->setAlignment(Qt::AlignCenter);
    m_offline->setFont(LumekStyle::bodyFont());
    // The warning colour comes from LumekStyle. Under a different style the cast gives null and
    // the label keeps its normal colour.
    if (const auto *style = qobject_cast<const LumekStyle *>(this->style())) {
        QPalette palette = m_offline->palette();
        palette.setColor(QPalette::WindowText, style->palette().colour(LumekStyle::Negative));
        m_offline->setPalette(palette);
    }
    layout->addWidget(m_offline);
    layout->addStretch(1);

    // The icons have to be loaded before updateCardIcons() puts them on the cards.
    loadIcons();
    updateCardIcons();
    connect(m_checklist, &NodeConfigurationChecklist::stateChanged, this, &ConfigureNodeChecklistPage::refresh);
    connect(m_checklist->watcher(), &NodeWatcher::nodeChanged, this, &ConfigureNodeChecklistPage::updateTexts);
    refresh();
}

// Gives the position of a task in Tasks, or -1 for any other value, including a combination of
// tasks. card() turns that -1 into a null pointer, which its callers must expect.
int ConfigureNodeChecklistPage::indexOf(int task)
{
    return task == InitialiseSecurity ? 0 : task == ConfigureNetwork ? 1 : task == UpdateFirmware ? 2 : -1;
}

CardButton *ConfigureNodeChecklistPage::card(int task) const
{
    const int index = indexOf(task);
    return index < 0 ? nullptr : m_cards[size_t(index)];
}

CardButton *ConfigureNodeChecklistPage::createTaskButton(int task)
{
    auto *button = new CardButton(this);
    button->cardStyle.flags |= CardStyle::ShowIcon;
    // The conditions are read at the time of the click, so one connection made at construction
    // stays right as the checklist moves on. Clicks on finished or later tasks, or while there is
    // no direct address, do nothing.
    connect(button, &CardButton::clicked, this, [this, task] {
        if (m_checklist->watcher()->hasDirectAddress() && task == m_checklist->nextTask())
            emit activated();
    });
    return button;
}

void ConfigureNodeChecklistPage::loadIcons()
{
    m_pendingIcon = themeIcon(QStringLiteral("checkmark"));
    m_doneIcon = themeIcon(QStringLiteral("checkmark_active"));
}

// Brings the cards in line with the checklist. If just ConfigureNetwork and UpdateFirmware are
// required, the first card is hidden; with the network task next and a direct address, the second
// card alone gets a chevron.
void ConfigureNodeChecklistPage::refresh()
{
    const int tasks = m_checklist->required();
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setVisible(tasks & Tasks[i]);
    updateCardIcons();
    const bool direct = m_checklist->watcher()->hasDirectAddress();
    const int next = m_checklist->nextTask();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        CardButton *button = m_cards[i];
        if (direct && Tasks[i] == next)
            button->cardStyle.flags |= CardStyle::ShowChevron;
        else
            button->cardStyle.flags &= ~quint32(CardStyle::ShowChevron);
        button->update();
    }
    updateCardTitles();
    m_offline->setVisible(!direct);
    emit validityChanged();
}

// Sets the icon by pending state and shows the subtitle if the task is open and has a text. Before
// updateTexts() has run the subtitles are empty, so none is shown.
void ConfigureNodeChecklistPage::updateCardIcons()
{
    const int pending = m_checklist->pending();
    for (size_t i = 0; i < m_cards.size(); ++i) {
        CardButton *button = m_cards[i];
        const bool open = pending & Tasks[i];
        button->setIcon(open ? m_pendingIcon : m_doneIcon);
        if (open && !button->cardStyle.subtitle.isEmpty())
            button->cardStyle.flags |= CardStyle::ShowSubtitle;
        else
            button->cardStyle.flags &= ~quint32(CardStyle::ShowSubtitle);
        // A subtitle that appears or goes changes the height the card needs, so the layout must be
        // told as well as the card repainted.
        button->updateGeometry();
        button->update();
    }
}

// Sets the titles of hidden cards too, so they are already right when a card becomes visible.
void ConfigureNodeChecklistPage::updateCardTitles()
{
    const int pending = m_checklist->pending();
    m_cards[0]->setText(pending & InitialiseSecurity ? tr("The security needs initialising.")
                                                     : tr("The security has been initialised."));
    m_cards[1]->setText(pending & ConfigureNetwork ? tr("The network settings need configuring.")
                                                   : tr("The network settings have been configured."));
    m_cards[2]->setText(pending & UpdateFirmware ? tr("The firmware needs updating.")
                                                 : tr("The firmware has been updated."));
}

void ConfigureNodeChecklistPage::updateTexts()
{
    const QString name = m_checklist->watcher()->displayName();
    m_header->setTitle(tr("%1 needs configuring").arg(name));
    m_header->setSubtitle(tr("The following tasks need to be completed."));
    const int pending = m_checklist->pending();
    // In the order of Tasks. With just ConfigureNetwork pending, the second text goes to the
    // second card and the other cards get an empty subtitle, which also clears their ShowSubtitle
    // flag.
    const QString descriptions[] = {
        tr("The security settings on %1 need to be initialised before it can be used.").arg(name),
        tr("%1 is not on the same network as %2.").arg(name, ProductFullName),
        tr("%1 is not running the same firmware version as %2.").arg(name, ProductFullName)};
    for (size_t i = 0; i < m_cards.size(); ++i) {
        CardButton *button = m_cards[i];
        button->cardStyle.subtitle = pending & Tasks[i] ? descriptions[i] : QString();
        if (button->cardStyle.subtitle.isEmpty())
            button->cardStyle.flags &= ~quint32(CardStyle::ShowSubtitle);
        else
            button->cardStyle.flags |= CardStyle::ShowSubtitle;
        button->updateGeometry();
        button->update();
    }
    m_offline->setText(tr("%1 is offline.").arg(name));
}

void ConfigureNodeChecklistPage::retranslateUi()
{
    updateTexts();
    updateCardTitles();
}

bool ConfigureNodeChecklistPage::isComplete() const
{
    return m_checklist->isSatisfied();
}

// Theme icons are kept in members, so after a palette change they must be fetched again before the
// cards are given them.
void ConfigureNodeChecklistPage::updatePalette()
{
    loadIcons();
    updateCardIcons();
}
