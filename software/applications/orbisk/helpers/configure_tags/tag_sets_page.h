/*
 * Declares the list page and the state it keeps between user actions: the selected ids, the view
 * and the filter model behind it. It also implements the list's action interface to supply the
 * action texts.
 */
#pragma once

// The tags wizard's list of the project's tag sets: Add and Edit are
// reported to the wizard, Delete is one undoable command after a question.

#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <memory>

class LumekAppEngine;
class LumekTitleLabel;
class TagSortFilterModel;

class TagSetsPage : public HelperPage, public ObjectViewActionInterface
{
    Q_OBJECT

public:
    TagSetsPage(QWidget *wizard, LumekAppEngine *engine);
    ~TagSetsPage() override;

    void retranslateUi() override;
    void retranslateAddAction(QAction *action) override;
    void retranslateEditAction(QAction *action) override;
    void retranslateDeleteAction(QAction *action) override;
    // Required by the interface; this page gives the settings action no text.
    void retranslateSettingsAction(QAction *) override {}

    ObjectViewWidget *tagSetList() const { return list; }
    LumekTitleLabel *title() const { return titleLabel; }
    const bitvector &selectedTagSets() const { return selection; }

signals:
    void createNewTagSet();
    void editTagSet(Archive::ObjectId tagSetId);

private:
    void updateActionVisibility();
    void updateTitle();
    void updateSelection();
    void deleteSelectedTagSets();

    // Bit numbers are object ids, not row numbers, so sorting or filtering the list does not
    // change their meaning.
    bitvector selection;
    LumekTitleLabel *titleLabel;
    ObjectViewWidget *list;
    // Owned here and not by the list, which is why the destructor has to detach it from the view.
    std::unique_ptr<TagSortFilterModel> model;
    LumekAppEngine *appEngine;
};
