/*
 * The two pages share a templates model passed in by their creator: one ticks its rows, the other
 * edits its names. The selection page does not open further pages itself but emits a signal for
 * renaming and one for page settings.
 */
#pragma once

// The touch station wizard's project pages: which of them the station shows,
// and their custom titles.

#include "orbisk/helpers/touch_station/touch_page_types.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include <map>

class CardButton;
class LumekHeaderLabel;
class PageTypeFilterModel;
class ProjectPageCardDelegate;
class ProjectPageTemplatesModel;
class QLabel;
class QLineEdit;
class QListView;

class SelectProjectPagesPage : public HelperPage
{
    Q_OBJECT
public:
    SelectProjectPagesPage(QWidget *wizard, ProjectPageTemplatesModel *templates);

    void retranslateUi() override;
    void updatePalette() override;
    QListView *view() const { return m_view; }
    CardButton *renameButton() const { return m_rename; }
    ProjectPageCardDelegate *delegate() const { return m_delegate; }

signals:
    void renamePagesRequested();
    void pageSettingsRequested(Touch::PageTemplateType type);

private:
    LumekHeaderLabel *m_header;
    // Sits between the shared model and the view; map an index from the view through it before
    // using it on the templates model.
    PageTypeFilterModel *m_filter;
    ProjectPageCardDelegate *m_delegate;
    QListView *m_view;
    CardButton *m_rename;
};

class RenameProjectPagesPage : public HelperPage
{
    Q_OBJECT
public:
    RenameProjectPagesPage(QWidget *wizard, ProjectPageTemplatesModel *templates);

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    // Throws std::out_of_range for a type that has no field, such as Welcome.
    QLineEdit *nameEdit(Touch::PageTemplateType type) const { return m_edits.at(type); }

private:
    // Used again on entry and on finish, so it must outlive the page.
    ProjectPageTemplatesModel *m_templates;
    LumekHeaderLabel *m_header;
    std::map<Touch::PageTemplateType, QLabel *> m_labels;
    std::map<Touch::PageTemplateType, QLineEdit *> m_edits;
};
