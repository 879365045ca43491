#pragma once

#include "orbisk/helpers/configure_tags/configure_tag_or_tag_set_page.h"

#include "lx_objects/tag_set.h"

#include <map>

class ConfigureTagWidget;
class LumekTitleLabel;
class QStackedWidget;

// Creates a tag in a tag set, or configures one, through the editor made
// for the set's kind; the page's scope makes it one undo step.
class ConfigureTagPage : public ConfigureTagOrTagSetPage
{
    Q_OBJECT

public:
    ConfigureTagPage(QWidget *wizard, LumekAppEngine *engine);

    void prepareNewTag(Archive::ObjectId tagSetId);
    void editTag(Archive::ObjectId tagId);
    // Forgets a request that could not be shown.
    void resetToIdle();
    void showTag(Archive::ObjectId tagId);
    void setTagAsDefault();

    void retranslateUi() override;
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void tagSetChanged(Archive::ObjectId tagSetId) override;
    void tagChanged(Archive::ObjectId tagId) override;

    bool isCreating() const { return m_creating; }
    Archive::ObjectId parentTagSetId() const { return m_parentTagSetId; }
    ConfigureTagWidget *currentWidget() const { return m_currentWidget; }
    ConfigureTagWidget *widgetFor(TagSet::Type kind) const;
    LumekTitleLabel *titleLabel() const { return m_title; }

    // The new tag of that kind, joined to the set; -1 for kinds without
    // tags made here. Inside the caller's edit transaction.
    static Archive::ObjectId createTagOfKind(TagSet::Type kind, Archive::ObjectId tagSetId);

private:
    void addTagWidget(ConfigureTagWidget *widget);
    void createTag();
    void updateTexts();

    bool m_creating = false;
    Archive::ObjectId m_parentTagSetId = Archive::INVALID_OBJECT;
    LumekTitleLabel *m_title;
    QStackedWidget *m_stack;
    std::map<quint8, ConfigureTagWidget *> m_widgets;
    ConfigureTagWidget *m_currentWidget = nullptr;
    LumekAppEngine *m_engine;
};
