#pragma once

// The scene tagging page's content: a space chooser over the scene list on
// the left, the tags grouped by tag set on the right. Hovering a tag marks the
// scenes that carry it; clicking it toggles it for the selected scenes.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListView;
class QModelIndex;
class SceneTaggingDelegate;
class SceneTaggingHelperEngine;
class TagsView;

class SceneTaggingWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
public:
    explicit SceneTaggingWidget(SceneTaggingHelperEngine *engine, QWidget *parent = nullptr);
    ~SceneTaggingWidget() override;

    void retranslateUi() override;
    bitvector scenesToToggle(Archive::ObjectId tagId) const;

    QLabel *promptLabel() const { return m_prompt; }
    QComboBox *spaceCombo() const { return m_spaceCombo; }
    QListView *sceneView() const { return m_sceneView; }
    TagsView *tagsView() const { return m_tagsView; }

private:
    void showSpace(Archive::ObjectId spaceId);
    void onTagActivated(const QModelIndex &index);
    void preselectProjectScenes();

    SceneTaggingHelperEngine *m_engine;
    QLabel *m_prompt;
    QComboBox *m_spaceCombo;
    QListView *m_sceneView;
    TagsView *m_tagsView = nullptr;
};
