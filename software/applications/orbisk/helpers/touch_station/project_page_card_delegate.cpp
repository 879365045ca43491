#include "orbisk/helpers/touch_station/project_page_card_delegate.h"

#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/models/action_helpers.h"

#include <QMouseEvent>

ProjectPageCardDelegate::ProjectPageCardDelegate(QObject *parent) : CheckedItemDelegate(parent)
{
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
    if (type == Touch::Welcome && index.data(Qt::CheckStateRole).toBool())
        card.buttons.append({0, m_settingsIcon, QStyle::State_Enabled});
}

bool ProjectPageCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const CardStyle card = cardLayout(option, index);
        const qint32 id = cardButtonAt(card, mouse->localPos()).first;
        if (id >= 0) {
            if (type == QEvent::MouseMove)
                return true;
            if (mouse->button() == Qt::LeftButton) {
                bool enabled = false;
                for (const CardStyle::Button &button : card.buttons)
                    if (button.id == id)
                        enabled = button.state.testFlag(QStyle::State_Enabled);
                if (!enabled)
                    return true;
                const bool taken =
                    type == QEvent::MouseButtonRelease ? actionReleased(id, index) : actionPressed(id, index);
                if (taken)
                    return true;
            }
        }
    }
    return CheckedItemDelegate::editorEvent(event, model, option, index);
}

bool ProjectPageCardDelegate::actionPressed(int, const QModelIndex &index)
{
    emit settingsClicked(index.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>());
    return true;
}
