/*
 * Two wizard pages work on one shared templates model. The first shows its rows through a filter
 * and lets them be ticked directly, passing clicks on the rename and settings buttons on as
 * signals. The second copies the custom names into line edits on entry and writes them back when
 * the wizard finishes.
 */
#include "orbisk/helpers/touch_station/project_pages_pages.h"

#include "orbisk/helpers/touch_station/project_page_card_delegate.h"
#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_objects/display_names.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

SelectProjectPagesPage::SelectProjectPagesPage(QWidget *wizard, ProjectPageTemplatesModel *templates)
    : HelperPage(wizard), m_header(new LumekHeaderLabel(this)),
      m_filter(new PageTypeFilterModel({Touch::Spaces}, this)), m_delegate(new ProjectPageCardDelegate(this)),
      m_view(new QListView(this)), m_rename(new CardButton(this))
{
    // The view sees the model through a filter that hides the Spaces row, so view indexes belong
    // to the filter and not to the templates model. Spaces can still be renamed on the other page.
    m_filter->setSourceModel(templates);
    m_delegate->setSubtitleRole(ProjectPageTemplatesModel::DescriptionRole);
    m_delegate->cardTemplate().flags |= CardStyle::ShowSubtitle;
    m_view->setFrameShape(QFrame::NoFrame);
    // Rows are ticked, not selected; a tick goes through the delegate and the filter straight into
    // the shared model.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_filter);
    m_view->setItemDelegate(m_delegate);
    m_rename->cardStyle.state |= QStyle::State_On;
    connect(m_rename, &CardButton::clicked, this, &SelectProjectPagesPage::renamePagesRequested);
    connect(m_delegate, &ProjectPageCardDelegate::settingsClicked, this, &SelectProjectPagesPage::pageSettingsRequested);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_rename);
    setFocusProxy(m_view);
}

void SelectProjectPagesPage::retranslateUi()
{
    m_header->setTitle(tr("Select which project pages are shown"));
    m_header->setSubtitle(tr("Project pages allow wider aspects of the system to be controlled."));
    m_rename->setText(tr("Rename pages"));
    m_rename->setDescription(tr("Assign custom names to the project pages"));
}

void SelectProjectPagesPage::updatePalette()
{
    m_delegate->updatePalette();
}

RenameProjectPagesPage::RenameProjectPagesPage(QWidget *wizard, ProjectPageTemplatesModel *templates)
    : HelperPage(wizard), m_templates(templates), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    // Labels and edits are filled for the same types, which lets retranslateUi look up a label by
    // an edit's key without a check.
    for (const Touch::PageTemplateType type : {Touch::Spaces, Touch::Tags, Touch::Schedule}) {
        layout->addItem(createScaledSpacer());
        auto *label = new QLabel(this);
        auto *edit = new QLineEdit(this);
        m_labels[type] = label;
        m_edits[type] = edit;
        layout->addWidget(label);
        layout->addWidget(edit);
    }
    layout->addStretch(1);
    setFocusProxy(m_edits.at(Touch::Spaces));
}

void RenameProjectPagesPage::retranslateUi()
{
    m_header->setTitle(QCoreApplication::translate("HelperPage", "Rename project pages"));
    m_header->setSubtitle(QCoreApplication::translate(
        "HelperPage", "When displayed on the touch station, these pages will be titled with your custom names."));
    for (const auto &edit : m_edits) {
        const QString name = DisplayNames::builtinPageName(edit.first);
        // Uses the built-in name even when a custom one is set, so the question still tells which
        // page is meant.
        m_labels.at(edit.first)->setText(
            QCoreApplication::translate("HelperPage", "What do you want to call the %1 page?").arg(name));
        edit.second->setPlaceholderText(name);
    }
    setFinishButtonText(QCoreApplication::translate("HelperPage", "Commit"));
}

void RenameProjectPagesPage::entered()
{
    // Reloads on entry, so text typed earlier but not committed is replaced by the stored name.
    for (const auto &edit : m_edits)
        edit.second->setText(m_templates->customName(edit.first));
}

bool RenameProjectPagesPage::canLeave(HelperLeaveReason reason)
{
    // Other reasons for leaving store nothing. An emptied field stores an empty name, and the page
    // goes back to its built-in title, the one shown as placeholder.
    if (reason == HelperLeave::Finish)
        for (const auto &edit : m_edits)
            m_templates->setData(m_templates->indexOfType(edit.first), edit.second->text(), Qt::DisplayRole);
    return HelperPage::canLeave(reason);
}
