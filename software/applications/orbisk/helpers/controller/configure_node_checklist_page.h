#pragma once

// The controller's outstanding configuration tasks as cards; a click on the
// card of the next task tells the owner which one to carry out.

#include "orbisk/widgets/util/helper/helper_page.h"

#include <QIcon>

#include <array>

class CardButton;
class HelperWidget;
class LumekHeaderLabel;
class NodeConfigurationChecklist;
class QLabel;

class ConfigureNodeChecklistPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureNodeChecklistPage(HelperWidget *wizard, NodeConfigurationChecklist *checklist);

    void retranslateUi() override;
    bool isComplete() const override;
    void updatePalette() override;

    // By task bit 1, 2 or 4.
    CardButton *card(int task) const;
    LumekHeaderLabel *header() const { return m_header; }
    QLabel *offlineLabel() const { return m_offline; }

signals:
    void activated();

private:
    static int indexOf(int task);
    CardButton *createTaskButton(int task);
    void refresh();
    void updateCardIcons();
    void updateCardTitles();
    void updateTexts();
    void loadIcons();

    NodeConfigurationChecklist *m_checklist;
    LumekHeaderLabel *m_header;
    std::array<CardButton *, 3> m_cards{};
    QLabel *m_offline;
    QIcon m_pendingIcon;
    QIcon m_doneIcon;
};
