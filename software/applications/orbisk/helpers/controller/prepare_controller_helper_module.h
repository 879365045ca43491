#pragma once

// The pages that bring one controller into a usable state inside another
// wizard: its checklist, security, login, network settings and firmware,
// with a wait for the controller's answer after each action.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_configuration_checklist.h"
#include "hardware/controller_network/node_watcher.h"

#include <functional>

class ConfigureDeviceNetworkPage;
class ConfigureNodeChecklistPage;
class NodeLoginPage;
class ReloadFirmwarePage;
class SecurityInitialisationPage;
class WaitForPredicatePage;

class PrepareControllerHelperModule : public HelperModule
{
    Q_OBJECT

public:
    enum Page
    {
        ChecklistPage = 0,
        SecurityPage = 1,
        SecurityWaitPage = 2,
        LoginPage = 3,
        NetworkPage = 4,
        NetworkWaitPage = 5,
        FirmwarePage = 6,
        RebootWaitPage = 7
    };

    PrepareControllerHelperModule(HelperWidget *wizard, NodeController *controller);
    ~PrepareControllerHelperModule() override;

    void setNodeKey(const NodeKey &key);
    bool isReady() const;
    // Tells the user and answers false when the controller is not ready.
    bool confirmReady();
    bool showChecklist();
    void setChecklistButtonMask(HelperNavigationMask mask);
    void setChecklistNextHandler(std::function<void()> handler);
    void retranslate();

    NodeEditor *editor() { return &m_editor; }
    NodeConfigurationChecklist *checklist() { return &m_checklist; }
    ConfigureNodeChecklistPage *checklistPage() const { return m_checklistPage; }
    NodeLoginPage *loginPage() const { return m_loginPage; }
    ReloadFirmwarePage *firmwarePage() const { return m_firmwarePage; }
    WaitForPredicatePage *waitPage(int index) const;
    std::optional<HelperPageId> idOf(int index) const { return pageId(index); }

signals:
    void validityChanged();

private:
    void startNextTask();
    bool showTaskPage(int index);
    void updateLoginPrompt();
    void armWait(int index);
    void updateRebootText();
    void onFirmwareSent();

    NodeController *m_controller;
    NodeEditor m_editor;
    NodeConfigurationChecklist m_checklist;
    ConfigureNodeChecklistPage *m_checklistPage = nullptr;
    WaitForPredicatePage *m_securityWait = nullptr;
    NodeLoginPage *m_loginPage = nullptr;
    WaitForPredicatePage *m_networkWait = nullptr;
    ReloadFirmwarePage *m_firmwarePage = nullptr;
    WaitForPredicatePage *m_rebootWait = nullptr;
};
