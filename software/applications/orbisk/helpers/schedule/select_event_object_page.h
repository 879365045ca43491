/*
 * Holds the choice as three ids that are filled from left to right: the array, the container
 * inside which to look, and the object. Changing an earlier one invalidates those after it. The
 * private handlers maintain the ids from the views' selections, and isComplete is derived from
 * them.
 */
#pragma once

// What a scheduled event activates: a tag of a tag set or a scene of a space,
// picked in three columns. The page changes nothing itself; the wizard reads
// the choice.

#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_core/archive/object_base.h"

class EnabledTagSetFilterModel;
class LumekAppEngine;
class LumekTitleLabel;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class SceneFilterModel;
class SchedulableTagSetsFilterModel;

class SelectEventObjectPage : public HelperPage
{
public:
    SelectEventObjectPage(QWidget *wizard, LumekAppEngine *engine);
    ~SelectEventObjectPage() override;

    void retranslateUi() override;
    bool isComplete() const override;
    // Updates whether tags can be picked, as the schedulable tag sets may differ from one visit to
    // the next.
    void entered() override;

    // Preselects the target of an existing event; the chosen ids then follow from the selection
    // handlers.
    void selectEventObject(Archive::ObjectId eventId);

    Archive::ArrayId chosenArray() const { return m_chosenArray; }
    Archive::ObjectId chosenObject() const { return m_chosenObject; }
    // Id of a tag set or of a space, depending on chosenArray. It may stay set while no object is
    // chosen, so test isComplete rather than this.
    Archive::ObjectId chosenContainer() const { return m_chosenContainer; }

    QStandardItem *tagItem() const { return m_tagItem; }
    QStandardItem *sceneItem() const { return m_sceneItem; }
    QListView *kindView() const { return m_kindView; }
    QListView *tagSetView() const { return m_tagSetView; }
    QListView *tagView() const { return m_tagView; }
    QListView *spaceView() const { return m_spaceView; }
    QListView *sceneView() const { return m_sceneView; }
    QStackedWidget *middleStack() const { return m_middleStack; }
    QStackedWidget *rightStack() const { return m_rightStack; }
    QLabel *containerPrompt() const { return m_containerPrompt; }
    SchedulableTagSetsFilterModel *tagSetModel() const { return m_tagSetModel; }

private:
    void onKindChosen();
    void showContainerColumn(QListView *view);
    void onTagSetChosen();
    void onSpaceChosen();
    void onTagChosen();
    void onSceneChosen();
    void updateContainerPrompt();
    static QModelIndex singleSelected(const QListView *view);
    static void clearSelection(QListView *view);
    static void selectRow(QListView *view, const QModelIndex &index);

    QStandardItem *m_tagItem;
    QStandardItem *m_sceneItem;
    QStandardItemModel *m_kindModel;
    EnabledTagSetFilterModel *m_enabledTagSets;
    SchedulableTagSetsFilterModel *m_tagSetModel;
    // Taken from the engine as it is, whereas the filter models here are created by the page and
    // have it as their parent.
    QAbstractItemModel *m_spaceModel;
    SceneFilterModel *m_sceneModel;
    LumekTitleLabel *m_title;
    QListView *m_kindView;
    QListView *m_tagSetView;
    QListView *m_tagView;
    QListView *m_spaceView;
    QListView *m_sceneView;
    QLabel *m_kindPrompt;
    QLabel *m_containerPrompt;
    QStackedWidget *m_middleStack;
    QStackedWidget *m_rightStack;
    // INVALID_OBJECT means not chosen, for the array as well as for the two ids.
    Archive::ArrayId m_chosenArray = Archive::INVALID_OBJECT;
    Archive::ObjectId m_chosenObject = Archive::INVALID_OBJECT;
    Archive::ObjectId m_chosenContainer = Archive::INVALID_OBJECT;
};
