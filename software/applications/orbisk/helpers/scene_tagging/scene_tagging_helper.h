#pragma once

// The scene tagging wizard: the scenes beside the tag chips of the one
// chosen. It keeps the frame's own class.

#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class QListView;
class TagsView;

class SceneTaggingHelper : public HelperWidget
{
public:
    explicit SceneTaggingHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~SceneTaggingHelper() override;
    bool start() override;

    QListView *sceneView() const { return m_scenes; }
    TagsView *tagsView() const { return m_tags; }

private:
    LumekAppEngine *m_engine;
    QListView *m_scenes;
    TagsView *m_tags;
};
