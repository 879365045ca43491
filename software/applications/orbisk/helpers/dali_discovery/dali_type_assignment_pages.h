#pragma once

// The patch pages of the DALI discovery wizard: what to do with the DALI
// patch already there, the one-type shortcut, and the page on which
// selected ballasts are given their fixture types.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

class DaliDiscoveryHelperEngine;
class LumekHeaderLabel;
class QAction;
class QListView;
class QTreeView;

class ConfirmDaliPatchOverwritePage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option
    {
        DiscardAllPatch = 0,
        KeepNonClashingPatch = 1
    };
    Q_ENUM(Option)

    explicit ConfirmDaliPatchOverwritePage(QWidget *wizard);
    void retranslateUi() override;
};

class AutoAssignDaliBallastTypesPage : public HelperMenuPage
{
    Q_OBJECT

public:
    AutoAssignDaliBallastTypesPage(QWidget *wizard, DaliDiscoveryHelperEngine *engine);
    void retranslateUi() override;

private:
    DaliDiscoveryHelperEngine *m_engine;
};

class AssignDaliBallastTypesPage : public HelperPage
{
    Q_OBJECT

public:
    AssignDaliBallastTypesPage(QWidget *wizard, DaliDiscoveryHelperEngine *engine);

    void retranslateUi() override;
    bool canLeave(HelperLeaveReason reason) override;

    QAction *selectAllAction() const { return m_selectAllAction; }
    QListView *ballastList() const { return m_ballastList; }
    QTreeView *typeTree() const { return m_typeTree; }
    LumekHeaderLabel *header() const { return m_header; }

private:
    DaliDiscoveryHelperEngine *m_engine;
    QAction *m_selectAllAction;
    LumekHeaderLabel *m_header;
    QListView *m_ballastList;
    QTreeView *m_typeTree;
};
