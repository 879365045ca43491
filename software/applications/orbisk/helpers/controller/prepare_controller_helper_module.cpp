#include "orbisk/helpers/controller/prepare_controller_helper_module.h"

#include "orbisk/helpers/controller/configure_device_network_page.h"
#include "orbisk/helpers/controller/configure_node_checklist_page.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/reload_firmware_page.h"
#include "orbisk/helpers/controller/security_initialisation_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"

#include "tarnix_core/util/product_constants.h"

PrepareControllerHelperModule::PrepareControllerHelperModule(HelperWidget *wizard, NodeController *controller)
    : HelperModule(wizard), m_controller(controller), m_editor(controller), m_checklist(&m_editor)
{
    const auto backToChecklist = [this] {
        returnToPage(ChecklistPage);
        return false;
    };

    m_checklistPage = new ConfigureNodeChecklistPage(wizard, &m_checklist);
    wizard->addPage(allocatePageId(ChecklistPage), m_checklistPage);
    connect(m_checklistPage, &ConfigureNodeChecklistPage::activated, this,
            &PrepareControllerHelperModule::startNextTask);

    auto *security = new SecurityInitialisationPage(wizard, &m_editor);
    security->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    wizard->addPage(allocatePageId(SecurityPage), security);
    security->setFinishHandler([this] {
        setCurrentPage(SecurityWaitPage);
        return false;
    });
    security->setCancelHandler(backToChecklist);

    m_securityWait = addWaitPage(SecurityWaitPage);
    m_securityWait->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    m_securityWait->setPredicate(Predicate::wrap([this] { return m_editor.isInitialised(); }));
    connect(m_securityWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(ChecklistPage); });
    m_securityWait->setCancelHandler(backToChecklist);

    m_loginPage = new NodeLoginPage(wizard, controller);
    m_loginPage->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    wizard->addPage(allocatePageId(LoginPage), m_loginPage);
    connect(m_loginPage, &NodeLoginPage::authenticated, this, &PrepareControllerHelperModule::startNextTask);
    m_loginPage->setCancelHandler(backToChecklist);

    auto *network = new ConfigureDeviceNetworkPage(wizard, &m_editor);
    network->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    wizard->addPage(allocatePageId(NetworkPage), network);
    network->setFinishHandler([this] {
        armWait(NetworkWaitPage);
        return false;
    });
    network->setCancelHandler(backToChecklist);

    m_networkWait = addWaitPage(NetworkWaitPage);
    m_networkWait->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    connect(m_networkWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(ChecklistPage); });
    m_networkWait->setCancelHandler(backToChecklist);

    m_firmwarePage = new ReloadFirmwarePage(wizard, controller, ControllerFirmwarePath);
    m_firmwarePage->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    m_firmwarePage->setFlags(m_firmwarePage->flags() | HelperPage::NoBackTarget);
    wizard->addPage(allocatePageId(FirmwarePage), m_firmwarePage);
    connect(m_firmwarePage, &AbstractHelperProgressPage::complete, this,
            &PrepareControllerHelperModule::onFirmwareSent);
    m_firmwarePage->setCancelHandler(backToChecklist);

    m_rebootWait = addWaitPage(RebootWaitPage);
    m_rebootWait->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    connect(m_rebootWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(ChecklistPage); });
    m_rebootWait->setCancelHandler(backToChecklist);

    connect(&m_editor, &NodeWatcher::nodeKeyChanged, this, &PrepareControllerHelperModule::updateRebootText);
    connect(&m_editor, &NodeWatcher::nodeChanged, this, &PrepareControllerHelperModule::validityChanged);
}

PrepareControllerHelperModule::~PrepareControllerHelperModule() = default;

WaitForPredicatePage *PrepareControllerHelperModule::waitPage(int index) const
{
    switch (index) {
    case SecurityWaitPage: return m_securityWait;
    case NetworkWaitPage: return m_networkWait;
    case RebootWaitPage: return m_rebootWait;
    default: return nullptr;
    }
}

void PrepareControllerHelperModule::setNodeKey(const NodeKey &key)
{
    m_editor.setKey(key);
    m_loginPage->watcher()->setKey(key);
    m_firmwarePage->nodeKey = key;
}

bool PrepareControllerHelperModule::isReady() const
{
    return m_checklist.isSatisfied();
}

bool PrepareControllerHelperModule::confirmReady()
{
    if (isReady())
        return true;
    const QString model = m_editor.modelName();
    showMessage(tr("The selected %1 needs configuring.").arg(model),
                tr("The project cannot be created with this %1.").arg(model), tr("Ok"));
    return false;
}

bool PrepareControllerHelperModule::showChecklist()
{
    return setCurrentPage(ChecklistPage);
}

void PrepareControllerHelperModule::setChecklistButtonMask(HelperNavigationMask mask)
{
    m_checklistPage->setButtonMask(mask);
}

void PrepareControllerHelperModule::setChecklistNextHandler(std::function<void()> handler)
{
    m_checklistPage->setNextHandler(std::move(handler));
}

void PrepareControllerHelperModule::startNextTask()
{
    const int task = m_checklist.nextTask();
    if (task == InitialiseSecurity) {
        // No login: an uninitialised controller has no account to log in to.
        m_checklist.setCurrent(task);
        setCurrentPage(SecurityPage);
    } else if (task == ConfigureNetwork) {
        if (showTaskPage(NetworkPage))
            m_checklist.setCurrent(task);
    } else if (task == UpdateFirmware) {
        if (showTaskPage(FirmwarePage))
            m_checklist.setCurrent(task);
    }
}

bool PrepareControllerHelperModule::showTaskPage(int index)
{
    HelperWidget *frame = wizard();
    if (m_editor.isUnavailable() || (frame && frame->currentPage() == m_loginPage))
        return setCurrentPage(index);
    updateLoginPrompt();
    setCurrentPage(LoginPage);
    return false;
}

void PrepareControllerHelperModule::updateLoginPrompt()
{
    const int task = m_checklist.nextTask();
    if (task == ConfigureNetwork)
        m_loginPage->setPrompt(
            tr("You must log in to configure the %1.").arg(m_editor.modelName(), 0, QLatin1Char(' ')));
    else if (task == UpdateFirmware)
        m_loginPage->setPrompt(tr("You must log in to reload the firmware."));
    else
        m_loginPage->setPrompt(QString());
}

void PrepareControllerHelperModule::armWait(int index)
{
    WaitForPredicatePage *page = waitPage(index);
    if (!page)
        return;
    // The controller network stamps announcements with this same clock.
    const int64_t t0 = m_controller->now();
    page->setPredicate(Predicate::wrap([this, t0] { return m_editor.nodeInfo().lastSeen > t0; }));
    setCurrentPage(index);
}

void PrepareControllerHelperModule::retranslate()
{
    updateLoginPrompt();
    m_securityWait->text = tr("Initialising security...");
    m_networkWait->text = tr("Configuring network...");
    m_rebootWait->detailText = tr("This might take a little while.");
    updateRebootText();
}

void PrepareControllerHelperModule::updateRebootText()
{
    m_rebootWait->text = tr("Waiting for %1 to reboot...").arg(m_editor.displayName());
}

void PrepareControllerHelperModule::onFirmwareSent()
{
    const int code = m_firmwarePage->result;
    if (code == 0) {
        armWait(RebootWaitPage);
        return;
    }
    QString text;
    switch (code) {
    case 1: text = tr("The upload timed out."); break;
    case 2: text = tr("The connection failed."); break;
    case 3: text = tr("There was a remote error."); break;
    default: break;
    }
    showMessage(tr("The firmware reload failed."), text, tr("Ok"));
    returnToPage(ChecklistPage);
}
