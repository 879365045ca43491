/*
 * Runs the upload wizard by deciding which page follows which. The constructor builds the pages
 * once around one controller key and one watcher, and start() picks the first to show. The direct
 * road leads from the start page to the transfer, with login and clock setting in between where
 * needed, while the cloud road passes through its own settings page. Both meet at the progress
 * page, whose result is handed to the finished page.
 */
#include "orbisk/helpers/upload_project/upload_project_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/prepare_controller_helper_module.h"
#include "orbisk/helpers/controller/set_node_clock_page.h"
#include "orbisk/helpers/controller/upload_finished_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/helpers/upload_project/upload_project_pages.h"
#include "orbisk/helpers/upload_project/upload_project_progress_page.h"
#include "orbisk/property_models/controller_property_model.h"

#include <algorithm>

UploadProjectHelper::UploadProjectHelper(LumekAppEngine *engine, const QString &serial, QWidget *parent)
    : HelperWidget(parent), m_controller(engine->nodeController()), m_cloud(engine->cloudFacade()),
      m_watcher(m_controller)
{
    qRegisterMetaType<IncorrectClockAction>("IncorrectClockAction");
    m_key.deviceType = 7;
    m_key.serial = serial;
    m_watcher.setKey(m_key);

    m_startPage = new UploadProjectStartPage(this, &m_watcher, engine->controllerPropertyModel(), m_cloud);
    m_startPage->setButtonMask(HelperButton::Next | HelperButton::Cancel);
    m_startPage->setNextHandler([this] { onStartNext(); });
    addPage(StartPage, m_startPage);

    m_module = new PrepareControllerHelperModule(this, m_controller);
    m_module->setChecklistButtonMask(HelperButton::Next | HelperButton::Cancel);
    // The checklist leads back to the start page and not straight to the upload, with the clock
    // warning in between when the clock is off.
    m_module->setChecklistNextHandler([this] {
        if (isClockRight())
            returnToPage(StartPage);
        else
            setCurrentPage(ClockWarningPage);
    });
    connect(m_module, &PrepareControllerHelperModule::validityChanged, this, &HelperWidget::validityChanged);

    m_clockPage = new IncorrectClockPage(this, &m_watcher);
    m_clockPage->setButtonMask(HelperButton::Cancel);
    connect(m_clockPage, &HelperMenuPage::activated, this, &UploadProjectHelper::onClockChoice);
    addPage(ClockWarningPage, m_clockPage);

    m_loginPage = new NodeLoginPage(this, m_controller);
    m_loginPage->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    m_loginPage->watcher()->setKey(m_key);
    connect(m_loginPage, &NodeLoginPage::authenticated, this, &UploadProjectHelper::onAuthenticated);
    addPage(LoginPage, m_loginPage);

    m_setClockPage = new SetNodeClockPage(this, &m_watcher);
    m_setClockPage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    // The reported clock is noted before the page is left, since leaving it for the wait page
    // sends the new time. The wait ends at the first report that differs: with 1000 noted, another
    // 1000 keeps it waiting and 4600 ends it. m_clockWaitPage is created further down, which works
    // because the handler reads the member only when it runs.
    m_setClockPage->setFinishHandler([this] {
        const int64_t reported = m_watcher.nodeInfo().config.clockSeconds;
        m_clockWaitPage->setPredicate(
            Predicate::wrap([this, reported] { return m_watcher.nodeInfo().config.clockSeconds != reported; }));
        setCurrentPage(ClockWaitPage);
        return false;
    });
    m_setClockPage->setCancelHandler([this] {
        backToClockWarning();
        return false;
    });
    addPage(SetClockPage, m_setClockPage);

    m_clockWaitPage = new WaitForPredicatePage(this);
    m_clockWaitPage->setButtonMask(HelperButton::Back | HelperButton::Cancel);
    // A changed clock is not yet a right one, so it is tested again, and one that is still off
    // leads back to the warning.
    connect(m_clockWaitPage, &AbstractHelperProgressPage::complete, this, [this] {
        if (isClockRight())
            returnToPage(StartPage);
        else
            backToClockWarning();
    });
    m_clockWaitPage->setCancelHandler([this] {
        backToClockWarning();
        return false;
    });
    addPage(ClockWaitPage, m_clockWaitPage);

    m_cloudPage = new CloudUploadSettingsPage(this, &m_watcher, m_cloud);
    m_cloudPage->setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Cancel);
    m_cloudPage->setNextHandler([this] { setCurrentPage(ProgressPage); });
    addPage(CloudSettingsPage, m_cloudPage);

    m_progressPage = new UploadProjectProgressPage(this, m_controller, m_cloud, m_key);
    m_progressPage->setButtonMask(HelperButton::Cancel);
    connect(m_progressPage, &AbstractHelperProgressPage::complete, this, [this] {
        m_finishedPage->setResult(m_progressPage->result());
        setCurrentPage(FinishedPage);
    });
    addPage(ProgressPage, m_progressPage);

    m_finishedPage = new UploadFinishedPage(this, &m_watcher);
    m_finishedPage->setButtonMask(HelperButton::Finish);
    // A retry enters the same progress page, which still holds its packed file if packing
    // succeeded.
    m_finishedPage->setNextHandler([this] { setCurrentPage(ProgressPage); });
    addPage(FinishedPage, m_finishedPage);

    // Set last, when the pages that the module's handlers lead to exist.
    m_module->setNodeKey(m_key);
}

UploadProjectHelper::~UploadProjectHelper() = default;

bool UploadProjectHelper::isDirect() const
{
    return m_watcher.hasDirectAddress();
}

// A dismissed warning counts as a right clock, so the user is not asked again. Otherwise the
// tolerance decides: 50 minutes off is 3000 seconds and passes, two hours off is 7200 and fails.
bool UploadProjectHelper::isClockRight() const
{
    return m_clockDismissed || m_watcher.isClockInSync(ClockTolerance);
}

// Preparation and the clock matter only on the direct road, so an unreachable or cloud-only
// controller goes to the start page at once.
bool UploadProjectHelper::start()
{
    if (!m_watcher.isReachable() || !isDirect()) {
        setCurrentPage(StartPage);
    } else if (m_module->isReady()) {
        // When the clock is off, the history is set whole so that the start page lies behind the
        // warning, ready to be returned to once the clock is settled.
        if (isClockRight())
            setCurrentPage(StartPage);
        else
            setPageHistory({StartPage, ClockWarningPage});
    } else {
        setCurrentPage(StartPage);
        m_module->showChecklist();
    }
    return true;
}

void UploadProjectHelper::onStartNext()
{
    if (!isDirect()) {
        setCurrentPage(CloudSettingsPage);
    } else if (m_watcher.isUnavailable()) {
        setCurrentPage(ProgressPage);
    } else {
        // The login page serves two errands, so its prompt is set each time. onAuthenticated()
        // tells them apart by the clock alone.
        m_loginPage->setPrompt(tr("You must log in to upload the project."));
        setCurrentPage(LoginPage);
    }
}

void UploadProjectHelper::onClockChoice(const QVariant &choice)
{
    // Choosing to set the clock also withdraws an earlier dismissal, so isClockRight() tests the
    // real clock again.
    m_clockDismissed = choice.value<IncorrectClockAction>() == UploadAnyway;
    if (m_clockDismissed) {
        returnToPage(StartPage);
    } else if (m_watcher.isUnavailable()) {
        setCurrentPage(SetClockPage);
    } else {
        m_loginPage->setPrompt(tr("You must log in to set the clock."));
        setCurrentPage(LoginPage);
    }
}

// The clock is tested anew here, so a user who logged in to upload can still land on the clock
// page.
void UploadProjectHelper::onAuthenticated()
{
    setCurrentPage(isClockRight() ? ProgressPage : SetClockPage);
}

// Handles both ways into clock setting. A history of start, warning, login, set clock returns to
// the warning already there; start, login, set clock has none, so one is opened on top of the
// start page.
void UploadProjectHelper::backToClockWarning()
{
    const auto &history = pageHistory();
    const bool warned = std::any_of(history.begin(), history.end(),
                                    [](const HistoryEntry &entry) { return entry.id == ClockWarningPage; });
    if (warned) {
        returnToPage(ClockWarningPage);
        return;
    }
    // Reached without the warning behind it (the controller came online
    // late): back to the start first, which leaves this page without sending
    // the clock, then the warning, so the wizard can always be left.
    returnToPage(StartPage);
    setCurrentPage(ClockWarningPage);
}

void UploadProjectHelper::retranslateUi()
{
    setHeaderText(tr("Upload Project"));
    m_module->retranslate();
    m_clockWaitPage->text = tr("Setting the clock...");
    m_cloudPage->setNextButtonText(tr("Upload Project"));
    HelperWidget::retranslateUi();
}
