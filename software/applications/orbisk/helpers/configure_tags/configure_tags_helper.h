#pragma once

// The tags wizard: the project's tag sets listed, created by behaviour and
// edited with their tags, all kept or rolled back as one step.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/tag_set.h"
#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"

class ConfigureOpenPeriodPage;
class ConfigureTagPage;
class ConfigureTagSetPage;
class LumekAppEngine;
class ObjectViewWidget;
class SelectBehaviourPage;
class TagSetsPage;

class ConfigureTagsHelper : public HelperWidget
{
    Q_OBJECT
public:
    enum Page
    {
        TagSetsPageId = 0,
        BehaviourPage = 1,
        TagSetPage = 2,
        TagPage = 3,
        OpenPeriodPage = 4
    };

    explicit ConfigureTagsHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ConfigureTagsHelper() override;

    void retranslateUi() override;
    bool finish() override;
    bool cancel() override;
    bool showHelp() override;

    ObjectViewWidget *tagSetList() const;
    TagSetsPage *tagSetsPage() const { return m_tagSetsPage; }
    SelectBehaviourPage *behaviourPage() const { return m_behaviourPage; }
    ConfigureTagSetPage *tagSetPage() const { return m_tagSetPage; }
    ConfigureTagPage *tagPage() const { return m_tagPage; }
    ConfigureOpenPeriodPage *openPeriodPage() const { return m_openPeriodPage; }

private:
    void buildPages();
    void buildTagSetWidgets();
    void onCreateNewTagSet();
    void onEditTagSet(Archive::ObjectId tagSetId);
    void onBehaviourChosen(const QVariant &data);
    void onCreateNewTag();
    void onEditTag(Archive::ObjectId tagId);
    void onEditPeriod(Archive::ObjectId eventId);
    void onAddPeriod(const OpenPeriod &range);
    Archive::ObjectId createTagSet(TagSet::Type kind);
    // Leaves the tag-set page for a child page; false, with the scope running
    // again, when the navigation is refused.
    bool openChildPage(HelperPageId id);
    // Finish and Cancel on a tag set, tag or period page go one level up;
    // false on the pages that close the wizard.
    bool returnOneLevel();

    LumekAppEngine *appEngine;
    TagSetsPage *m_tagSetsPage = nullptr;
    SelectBehaviourPage *m_behaviourPage = nullptr;
    ConfigureTagSetPage *m_tagSetPage = nullptr;
    ConfigureTagPage *m_tagPage = nullptr;
    ConfigureOpenPeriodPage *m_openPeriodPage = nullptr;
};
