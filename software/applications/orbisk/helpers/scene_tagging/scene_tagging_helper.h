#pragma once

// The scene tagging wizard: one page on which the chosen scenes get tags and
// lose them. Every click is an undoable toggle inside the page's own scope;
// Finish keeps them as one step, Cancel rolls them back. It keeps the frame's
// own class.

#include "orbisk/helpers/scene_tagging/scene_tagging_helper_engine.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class QListView;
class SceneTaggingWidget;
class TagsView;

class SceneTaggingHelperPage : public HelperPage
{
public:
    SceneTaggingHelperPage(HelperWidget *wizard, HelperPageId id, SceneTaggingHelperEngine *engine,
                           LumekAppEngine *appEngine);
    ~SceneTaggingHelperPage() override;

    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;

    SceneTaggingWidget *taggingWidget() const { return m_widget; }

private:
    SceneTaggingWidget *m_widget;
};

class SceneTaggingHelper : public HelperWidget
{
public:
    // selectionKind: 48 starts from the selected scenes, 45 from the selected
    // spaces, -1 from either (scenes first).
    explicit SceneTaggingHelper(LumekAppEngine *engine, Archive::ArrayId selectionKind = Archive::INVALID_OBJECT,
                                QWidget *parent = nullptr);
    ~SceneTaggingHelper() override;

    void retranslateUi() override;
    QString finishButtonText() const override;
    bool showHelp() override;

    SceneTaggingHelperEngine *engine() { return &m_helperEngine; }
    SceneTaggingHelperPage *page() const { return m_page; }
    QListView *sceneView() const;
    TagsView *tagsView() const;

private:
    LumekAppEngine *m_appEngine;
    SceneTaggingHelperEngine m_helperEngine;
    SceneTaggingHelperPage *m_page = nullptr;
};
