/*
 * Leads the user through a page history: a start page until the controller has a direct address,
 * then login or security set-up, then a menu and its settings pages. buildPages creates the pages
 * and wires their handlers, while start and onNodeChanged choose the entry pages from the state of
 * the node editor in m_model, which the pages share. Steps that the controller must confirm end in
 * a wait page, whose predicate has to be set before that page is entered.
 */
#include "orbisk/helpers/controller_configuration/configure_controller_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/configure_device_network_page.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/security_initialisation_page.h"
#include "orbisk/helpers/controller/set_node_clock_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/controller_configuration/configure_controller_pages.h"
#include "orbisk/helpers/controller_configuration/controller_user_pages.h"
#include "orbisk/widgets/lumek_header_label.h"

#include <QVBoxLayout>

namespace {

constexpr uint8_t CONTROLLER_TYPE = 7;

} // namespace

// --- Start page --------------------------------------------------------------

ConfigureControllerStartPage::ConfigureControllerStartPage(HelperWidget *wizard, ConfigureControllerHelperModel *model)
    : HelperPage(wizard), m_model(model), m_header(new LumekHeaderLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addStretch(1);
    // The same signal also reaches onNodeChanged of the wizard, which leaves this page once a
    // direct address exists; until then only the texts change.
    connect(m_model->editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerStartPage::updateTexts);
}

bool ConfigureControllerStartPage::isComplete() const
{
    return m_model->editor()->hasDirectAddress();
}

void ConfigureControllerStartPage::retranslateUi()
{
    updateTexts();
}

// The subtitle gives the first reason that applies: no serial assigned, reachable but without a
// direct address (cloud), or not online. With a serial and a direct address on a reachable node,
// title and subtitle are both empty.
void ConfigureControllerStartPage::updateTexts()
{
    const NodeEditor *editor = m_model->editor();
    m_header->setTitle(isComplete() ? QString() : tr("The %1 cannot be configured.").arg(editor->modelName()));
    if (editor->key().serial.isEmpty())
        m_header->setSubtitle(tr("An %1 has not been assigned to the project.").arg(editor->modelName()));
    else if (editor->isReachable() && editor->hasDirectAddress())
        m_header->setSubtitle(QString());
    else if (editor->isReachable())
        m_header->setSubtitle(tr("Configuration is not supported via cloud."));
    else
        m_header->setSubtitle(tr("%1 is not online.").arg(editor->displayName()));
    // isComplete depends on the same node state as the texts, so its listeners are told together
    // with them.
    emit validityChanged();
}

// --- Wizard ------------------------------------------------------------------

ConfigureControllerHelper::ConfigureControllerHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent)
    : ConfigureControllerHelper(engine->nodeController(), serial, parent)
{
}

ConfigureControllerHelper::ConfigureControllerHelper(NodeController *controller, const QString &serial,
                                                     QWidget *parent)
    : HelperWidget(parent), m_model(controller)
{
    // The key must be set before buildPages, which copies editor->key() into the login page's
    // watcher. Connecting onNodeChanged last keeps it from running while the page pointers are
    // still null.
    m_model.setKey(NodeKey{CONTROLLER_TYPE, serial});
    buildPages();
    connect(m_model.editor(), &NodeWatcher::nodeChanged, this, &ConfigureControllerHelper::onNodeChanged);
    connect(m_model.userEditor(), &NodeUserEditor::editStarted, this, &ConfigureControllerHelper::onEditStarted);
}

void ConfigureControllerHelper::addWithButtons(HelperPageId id, HelperPage *page, HelperNavigationMask buttons)
{
    page->setButtonMask(buttons);
    addPage(id, page);
}

void ConfigureControllerHelper::buildPages()
{
    using namespace HelperButton;
    NodeEditor *editor = m_model.editor();

    addWithButtons(StartPage, new ConfigureControllerStartPage(this, &m_model), Cancel);

    // A wait may end inside the navigation that entered it; the waits'
    // completions are queued so that the frame has finished that step.
    m_rebootWait = new WaitForPredicatePage(this);
    // Finish is offered here as "Close without waiting", because a reboot can be left to itself.
    addWithButtons(RebootWaitPage, m_rebootWait, Finish);
    connect(m_rebootWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(StoragePage); }, Qt::QueuedConnection);

    auto *security = new SecurityInitialisationPage(this, editor);
    addWithButtons(SecurityPage, security, Finish | Cancel);
    // Handlers that change the page themselves return false; true is returned only where this code
    // does no navigation of its own.
    security->setFinishHandler([this] {
        setCurrentPage(SecurityWaitPage);
        return false;
    });
    // The menu is a valid place to go back to only if the node is present; otherwise the handler
    // returns true and changes no page.
    security->setCancelHandler([this] {
        if (m_model.editor()->isPresent()) {
            returnToPage(MenuPage);
            return false;
        }
        return true;
    });

    m_securityWait = new WaitForPredicatePage(this);
    addWithButtons(SecurityWaitPage, m_securityWait, Back | Cancel);
    // This predicate can be set once for good: it tests a flag of the current node info and
    // compares with no starting value, unlike those of the other waits.
    m_securityWait->setPredicate(
        Predicate::wrap([this] { return !(m_model.editor()->nodeInfo().flags & NodeInfo::NODE_UNINITIALISED); }));
    connect(m_securityWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(MenuPage); }, Qt::QueuedConnection);

    m_login = new NodeLoginPage(this, m_model.controller());
    // The login page has a watcher of its own, which must follow the same controller as the
    // editor.
    m_login->watcher()->setKey(editor->key());
    addWithButtons(LoginPage, m_login, Next | Cancel);
    connect(m_login, &NodeLoginPage::authenticated, this, [this] { setCurrentPage(MenuPage); });

    auto *menu = new ConfigureControllerMenuPage(this, &m_model);
    addWithButtons(MenuPage, menu, Finish);
    // The menu emits the page id itself, so no mapping is needed, but the ids in the menu page
    // must match the Page enum.
    connect(menu, &ConfigureControllerMenuPage::activated, this, [this](int id) { setCurrentPage(id); });

    auto *network = new ConfigureDeviceNetworkPage(this, editor);
    addWithButtons(NetworkPage, network, Finish | Cancel);
    // The lambda captures this, so m_networkWait is read when the button is pressed, by which time
    // the assignment further down has been made. The wait is armed before its page is entered;
    // otherwise it would run with no predicate or with one from an earlier round that is already
    // true.
    network->setFinishHandler([this] {
        armDiscoveryWait(m_networkWait);
        setCurrentPage(NetworkWaitPage);
        return false;
    });
    network->setCancelHandler([this] {
        returnToPage(MenuPage);
        return false;
    });

    m_networkWait = new WaitForPredicatePage(this);
    addWithButtons(NetworkWaitPage, m_networkWait, Back | Cancel);
    m_networkWait->setCancelHandler([this] {
        returnToPage(MenuPage);
        return false;
    });
    connect(m_networkWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(MenuPage); }, Qt::QueuedConnection);

    auto toUsers = [this] {
        returnToPage(UserDatabasePage);
        return false;
    };
    // The leading :: is needed because the enumerators of Page hide the global page classes of the
    // same name inside this class.
    addWithButtons(UserDatabasePage, new ::UserDatabasePage(this, &m_model), Back | Finish);
    auto *editUser = new ::EditUserPage(this, m_model.userEditor());
    addWithButtons(EditUserPage, editUser, Finish | Cancel);
    editUser->setFinishHandler(toUsers);
    editUser->setCancelHandler(toUsers);
    auto *editGuest = new ::EditGuestUserPage(this, m_model.userEditor());
    addWithButtons(EditGuestUserPage, editGuest, Finish | Cancel);
    editGuest->setFinishHandler(toUsers);
    editGuest->setCancelHandler(toUsers);

    auto *clock = new ConfigureControllerClockPage(this, &m_model);
    addWithButtons(ClockPage, clock, Back | Finish);
    connect(clock, &HelperMenuPage::activated, this,
            [this](const QVariant &data) { setCurrentPage(HelperPageId(data.toUInt())); });

    auto *setClock = new SetNodeClockPage(this, editor);
    addWithButtons(SetClockPage, setClock, Finish | Cancel);
    setClock->setFinishHandler([this] {
        // The reading is taken before the wait begins, and the wait ends when the node reports a
        // different one. With a reading of 5000, a report of 5000 keeps waiting and 5060 ends it.
        const int64_t reading = m_model.editor()->nodeInfo().config.clockSeconds;
        m_clockWait->setPredicate(Predicate::wrap(
            [this, reading] { return m_model.editor()->nodeInfo().config.clockSeconds != reading; }));
        setCurrentPage(ClockWaitPage);
        return false;
    });
    setClock->setCancelHandler([this] {
        returnToPage(ClockPage);
        return false;
    });

    m_clockWait = new WaitForPredicatePage(this);
    addWithButtons(ClockWaitPage, m_clockWait, Back | Cancel);
    // Cancelling goes back to the page where the time is set, while completion goes on to the
    // clock menu.
    m_clockWait->setCancelHandler([this] {
        returnToPage(SetClockPage);
        return false;
    });
    connect(m_clockWait, &AbstractHelperProgressPage::complete, this, [this] { returnToPage(ClockPage); }, Qt::QueuedConnection);

    auto toClock = [this] {
        returnToPage(ClockPage);
        return false;
    };
    auto *sntp = new ConfigureControllerSntpPage(this, editor);
    addWithButtons(SntpPage, sntp, Finish | Cancel);
    sntp->setFinishHandler(toClock);
    sntp->setCancelHandler(toClock);

    auto *storage = new ConfigureControllerStoragePage(this, &m_model);
    addWithButtons(StoragePage, storage, Back | Finish);
    // formatStarted comes only after the format request was sent, so the wait looks for an
    // announcement later than the request.
    connect(storage, &ConfigureControllerStoragePage::formatStarted, this, [this] {
        armDiscoveryWait(m_rebootWait);
        setCurrentPage(RebootWaitPage);
    });

    auto toMenu = [this] {
        returnToPage(MenuPage);
        return false;
    };
    auto *advanced = new ConfigureControllerAdvancedPage(this, editor);
    addWithButtons(AdvancedPage, advanced, Finish | Cancel);
    advanced->setFinishHandler(toMenu);
    advanced->setCancelHandler(toMenu);
}

// The discovery time is kept on the controller network's own clock, so the
// wait compares like with like.
void ConfigureControllerHelper::armDiscoveryWait(WaitForPredicatePage *page)
{
    // The time is captured once and the comparison is strict, so an announcement from before the
    // change does not count: with t = 1000, a lastSeen of 990 or 1000 keeps waiting and 1001 ends
    // it.
    const int64_t t = m_model.controller()->now();
    page->setPredicate(Predicate::wrap([this, t] { return m_model.editor()->nodeInfo().lastSeen > t; }));
}

HelperPageId ConfigureControllerHelper::currentPageId() const
{
    // The last history entry is the page on show; -1 stands for an empty history, before start has
    // run.
    return pageHistory().empty() ? HelperPageId(-1) : pageHistory().back().id;
}

WaitForPredicatePage *ConfigureControllerHelper::waitPage(HelperPageId id) const
{
    // Ids of pages that are not waits give null, so callers have to check the result.
    switch (id) {
    case RebootWaitPage: return m_rebootWait;
    case SecurityWaitPage: return m_securityWait;
    case NetworkWaitPage: return m_networkWait;
    case ClockWaitPage: return m_clockWait;
    default: return nullptr;
    }
}

QString ConfigureControllerHelper::finishButtonText() const
{
    return tr("Close");
}

void ConfigureControllerHelper::retranslateUi()
{
    const NodeEditor *editor = m_model.editor();
    // Without a serial there is no particular controller to name, so the model name is used.
    const QString name = editor->key().serial.isEmpty() ? editor->modelName() : editor->displayName();
    setHeaderText(tr("Configure %1").arg(name));
    // waitForPredicate copies these texts when a wait begins; a later change shows from the next
    // wait on.
    m_securityWait->text = tr("Initialising security...");
    m_login->setPrompt(tr("You must log in to configure the %1.").arg(editor->modelName()));
    m_networkWait->text = tr("Configuring network...");
    m_rebootWait->text = tr("Waiting for %1 to reboot...").arg(editor->displayName());
    m_rebootWait->setFinishButtonText(tr("Close without waiting"));
    m_clockWait->text = tr("Setting the clock...");
    HelperWidget::retranslateUi();
}

QList<HelperPageId> ConfigureControllerHelper::pagesForPresentDevice() const
{
    // The security page lies on top of the menu because its wait ends by returning to MenuPage.
    // The login page needs no menu beneath it, as authenticated moves on to the menu with
    // setCurrentPage.
    if (!m_model.editor()->isPresent())
        return {MenuPage, SecurityPage};
    return {m_model.editor()->isUnavailable() ? MenuPage : LoginPage};
}

bool ConfigureControllerHelper::start()
{
    if (!m_model.editor()->hasDirectAddress()) {
        setCurrentPage(StartPage);
        return true;
    }
    // StartPage stays at the bottom so that onNodeChanged can return to it when the direct address
    // is lost. The history becomes [0, 4] for a login, [0, 5] for the menu or [0, 5, 2] for
    // security, with the last entry current.
    setPageHistory(QList<HelperPageId>{StartPage} + pagesForPresentDevice());
    return true;
}

void ConfigureControllerHelper::onNodeChanged()
{
    const HelperPageId id = currentPageId();
    // The node can change before start has set a history; there is no page to leave then.
    if (id < 0)
        return;
    const bool direct = m_model.editor()->hasDirectAddress();
    // Gaining a direct address moves the wizard on from the start page, by the same choice of
    // pages that start makes.
    if (id == StartPage) {
        if (!direct)
            return;
        const QList<HelperPageId> next = pagesForPresentDevice();
        if (next.size() == 1) {
            setCurrentPage(next.front());
        } else {
            // Two pages have to be added in one step, so the history is rebuilt: [0] and [5, 2]
            // give [0, 5, 2], and the menu is never shown on the way.
            QList<HelperPageId> history;
            for (const HistoryEntry &entry : pageHistory())
                history << entry.id;
            setPageHistory(history + next);
        }
        return;
    }
    // A rebooting controller drops off the network for a while. Returning to the start page then
    // would abandon the wait that is there for its return.
    if (id == RebootWaitPage)
        return;
    if (!direct)
        returnToPage(StartPage);
}

void ConfigureControllerHelper::onEditStarted()
{
    // Any mode other than EditingGuest opens the ordinary user page.
    setCurrentPage(m_model.userEditor()->mode() == NodeUserEditor::EditingGuest ? EditGuestUserPage : EditUserPage);
}
