/*
 * Adds a settings button to the ticked welcome card and turns a press on it into settingsClicked.
 * Mouse events are offered to the card's buttons first, and what they do not take goes to the base
 * delegate.
 */
#include "orbisk/helpers/touch_station/project_page_card_delegate.h"

#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/card_button_events.h"

ProjectPageCardDelegate::ProjectPageCardDelegate(QObject *parent) : CheckedItemDelegate(parent)
{
    // Loads the icon at once, so the first card drawn with a button already has it.
    updatePalette();
}

void ProjectPageCardDelegate::updatePalette()
{
    m_settingsIcon = themeIcon(QStringLiteral("settings"));
    reloadIcon();
}

void ProjectPageCardDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    CheckedItemDelegate::initCardStyle(card, index);
    const auto type = index.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>();
    // The check state converts to true for Checked (2) and to false for Unchecked (0), so
    // unticking the row removes the button.
    if (type == Touch::Welcome && index.data(Qt::CheckStateRole).toBool())
        card.buttons.append({0, m_settingsIcon, QStyle::State_Enabled});
}

bool ProjectPageCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const std::optional<bool> taken =
        dispatchCardButtonEvent(event, cardLayout(option, index), [&](qint32 id, bool released) {
            return released ? actionReleased(id, index) : actionPressed(id, index);
        });
    // A press the handler declines goes on to the check mark.
    if (taken && *taken)
        return true;
    return CheckedItemDelegate::editorEvent(event, model, option, index);
}

bool ProjectPageCardDelegate::actionPressed(int, const QModelIndex &index)
{
    // The id is ignored. Returning true ends the event here, so the press does not reach the check
    // mark.
    emit settingsClicked(index.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>());
    return true;
}
