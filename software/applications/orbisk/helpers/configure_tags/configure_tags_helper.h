#pragma once

// The tags wizard: its list of tag sets, whose add action leads through the
// behaviour page to the tag set's own page.

#include "orbisk/widgets/util/helper/helper_widget.h"

class ConfigureTagSetPage;
class LumekAppEngine;
class ObjectViewWidget;
class SelectBehaviourPage;

class ConfigureTagsHelper : public HelperWidget
{
    Q_OBJECT
public:
    enum Page { TagSetsPage = 0, BehaviourPage = 1, TagSetPage = 2 };

    explicit ConfigureTagsHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ConfigureTagsHelper() override;

    void nextPage(HelperPageId current) override;
    bool start() override;

    ObjectViewWidget *tagSetList() const { return m_tagSetList; }
    SelectBehaviourPage *behaviourPage() const { return m_behaviourPage; }
    ConfigureTagSetPage *tagSetPage() const { return m_tagSetPage; }

private:
    LumekAppEngine *m_engine;
    ObjectViewWidget *m_tagSetList = nullptr;
    SelectBehaviourPage *m_behaviourPage = nullptr;
    ConfigureTagSetPage *m_tagSetPage = nullptr;
};
