/*
 * Provides two wizards that send a firmware image to a device, one for controllers and one for
 * other remote devices. Each start page follows a NodeWatcher and allows Next only while the
 * device can take the transfer and the image was found. The controller wizard may ask for a login,
 * sends the image, waits until the controller is seen again and then compares versions. The remote
 * device wizard goes straight from the transfer to its result page. In both, the transfer page
 * leaves a result code, zero for success, that the closing page turns into text, and a retry
 * returns to the transfer.
 */
#include "orbisk/helpers/firmware/reload_firmware_helpers.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/helpers/controller/reload_firmware_page.h"
#include "orbisk/helpers/controller/upload_finished_page.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lumek_style/lumek_style.h"

#include "hardware/controller_network/node_controller.h"

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/running_version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr quint8 CONTROLLER_DEVICE_TYPE = 7;

// The image is looked for where the transfer page will look for it.
bool firmwareFileExists(const QString &path)
{
    // An absolute path is tested as it is; a relative one is searched for among the installed
    // files, where an empty answer means not found.
    return QDir::isAbsolutePath(path) ? QFileInfo::exists(path) : !findInstalledFile(path).isEmpty();
}

// Creating the layout with the page as parent also installs it there, so a page may call this only
// once.
QVBoxLayout *firmwarePageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QString runningVersion(const NodeWatcher *watcher)
{
    return watcher->nodeInfo().version.toString(true);
}

} // namespace

// --- Controller start page ------------------------------------------------------

ReloadControllerFirmwareStartPage::ReloadControllerFirmwareStartPage(HelperWidget *wizard, NodeWatcher *watcher,
                                                                     const QString &firmwarePath)
    : HelperPage(wizard), m_watcher(watcher), m_header(new LumekHeaderLabel(this)), m_versionBox(new QWidget(this)),
      m_runningLine(new LumekSubtitleLabel(m_versionBox)), m_runningVersion(new LumekTitleLabel(m_versionBox)),
      m_installLine(new LumekSubtitleLabel(m_versionBox)), m_installVersion(new LumekTitleLabel(m_versionBox)),
      m_fileExists(firmwareFileExists(firmwarePath))
{
    auto *box = firmwarePageColumn(m_versionBox);
    // The labels are of two different classes, so the list names their common base explicitly; the
    // element type couldn't be deduced otherwise.
    for (QLabel *label : std::initializer_list<QLabel *>{m_runningLine, m_runningVersion, m_installLine, m_installVersion})
        box->addWidget(label);
    QVBoxLayout *layout = firmwarePageColumn(this);
    layout->addWidget(m_header);
    layout->addSpacerItem(createScaledSpacer());
    layout->addWidget(m_versionBox);
    layout->addStretch(1);
    // The texts are refreshed before validityChanged is emitted, so the page and its Next button
    // agree about the new state.
    connect(m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateStatus();
        emit validityChanged();
    });
}

// Every condition has a matching message in updateStatus(); a condition added here needs one
// there, or the title will say that it can't be done while the subtitle invites the user to go on.
// The file test dates from construction, so an image installed later isn't noticed by an open
// page.
bool ReloadControllerFirmwareStartPage::isComplete() const
{
    return m_fileExists && m_watcher->hasDirectAddress() && m_watcher->isPresent() && m_watcher->sameNetwork() &&
           !m_watcher->isTransferring();
}

void ReloadControllerFirmwareStartPage::retranslateUi()
{
    updateStatus();
    setNextButtonText(tr("Reload Firmware"));
}

// The title comes from isComplete(), the subtitle from a chain that reports only the first
// obstacle. A controller that is online without a direct address and also busy with a transfer is
// described as reachable only via cloud; the transfer is mentioned once that obstacle is gone. The
// missing file comes last, after everything about the device is in order.
void ReloadControllerFirmwareStartPage::updateStatus()
{
    m_header->setTitle(isComplete() ? tr("The firmware is ready to be reloaded.") : tr("The firmware cannot be reloaded."));
    const QString name = m_watcher->displayName();
    QString subtitle;
    // An empty serial means that no controller is set at all, so it is tested before any state of
    // the network.
    if (m_watcher->key().serial.isEmpty())
        subtitle = tr("An %1 has not been assigned to the project.").arg(m_watcher->modelName());
    else if (!m_watcher->isReachable())
        subtitle = tr("%1 is not online.").arg(name);
    else if (!m_watcher->hasDirectAddress())
        subtitle = tr("Firmware reload is not supported via cloud.");
    else if (!m_watcher->isPresent())
        subtitle = tr("The security settings of %1 need to be initialised before it can be used.").arg(name);
    else if (!m_watcher->sameNetwork())
        subtitle = tr("%1 is on the wrong network.").arg(name);
    else if (m_watcher->isTransferring())
        subtitle = tr("%1 is currently performing a file transfer.").arg(name);
    else if (m_fileExists)
        subtitle = tr("Press Reload Firmware to reload the firmware on %1.").arg(name);
    else
        subtitle = tr("The firmware file is not found.");
    m_header->setSubtitle(subtitle);
    updateVersionInfo();
}

void ReloadControllerFirmwareStartPage::updateVersionInfo()
{
    // An unreachable controller has no current version to show, so the whole box is hidden and its
    // texts are left alone.
    const bool reachable = m_watcher->isReachable();
    m_versionBox->setVisible(reachable);
    if (!reachable)
        return;
    m_runningLine->setText(tr("%1 is running version").arg(m_watcher->displayName()));
    m_runningVersion->setText(runningVersion(m_watcher));
    // The version to be installed is shown only when it differs. It is the version of this running
    // software, not one read from the image.
    const bool otherFirmware = !m_watcher->sameFirmware();
    m_installLine->setText(otherFirmware ? tr("Reloading firmware will install")
                                         : tr("This is the correct firmware version."));
    m_installVersion->setText(runningSoftwareVersion().toString(true));
    m_installVersion->setVisible(otherFirmware);
}

// --- Controller finish page -----------------------------------------------------

ReloadControllerFirmwareFinishPage::ReloadControllerFirmwareFinishPage(HelperWidget *wizard, NodeWatcher *watcher)
    : HelperPage(wizard), m_watcher(watcher), m_header(new LumekHeaderLabel(this)), m_comparison(new QWidget(this)),
      m_controllerVersion(new QLabel(m_comparison))
{
    auto *box = firmwarePageColumn(m_comparison);
    box->addSpacerItem(createScaledSpacer());
    // Adds one centred line to the comparison, in the title font when asked. The controller's
    // version label is built by hand instead, because it needs its own colour and is filled in
    // later by setResult().
    const auto line = [&](const QString &text, bool title) {
        auto *label = new QLabel(text, m_comparison);
        label->setAlignment(Qt::AlignCenter);
        if (title)
            label->setFont(LumekStyle::titleFont());
        box->addWidget(label);
        return label;
    };
    line(m_watcher->modelName(), false);
    m_controllerVersion->setAlignment(Qt::AlignCenter);
    m_controllerVersion->setFont(LumekStyle::titleFont());
    // The label's palette is copied, changed in one role and set again, so its other colours stay
    // as they were.
    QPalette negative = m_controllerVersion->palette();
    negative.setColor(QPalette::WindowText, LumekStyle::installedPalette().colour(LumekStyle::Negative));
    m_controllerVersion->setPalette(negative);
    box->addWidget(m_controllerVersion);
    line(ProductName, false);
    line(runningSoftwareVersion().toString(true), true);
    // Shown only when updateTexts() finds a successful upload with differing versions.
    m_comparison->hide();
    QVBoxLayout *layout = firmwarePageColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_comparison);
    layout->addStretch(1);
    // Later changes of the node only re-evaluate the buttons' validity; the texts and the version
    // stay as setResult() left them.
    connect(m_watcher, &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
}

// Takes the outcome of one attempt and must be called before the page is shown. Code 0 with equal
// firmware offers Finish alone. Code 0 with differing firmware, or any other code, offers Next as
// a retry along with Cancel.
void ReloadControllerFirmwareFinishPage::setResult(int code)
{
    m_result = code;
    // Read at this moment, so after a reboot it is the version the controller has just announced.
    m_controllerVersion->setText(runningVersion(m_watcher));
    const bool retry = code != 0 || !m_watcher->sameFirmware();
    setButtonMask(retry ? HelperButton::Next | HelperButton::Cancel : HelperButton::Finish);
    updateTexts();
    emit validityChanged();
}

// Also called on a language change, so it works from the stored code and can run repeatedly. The
// comparison is hidden again on failure because an earlier attempt may have shown it.
void ReloadControllerFirmwareFinishPage::updateTexts()
{
    if (m_result == 0) {
        const bool matches = m_watcher->sameFirmware();
        m_header->setTitle(tr("Upload Succeeded"));
        m_header->setSubtitle(matches ? QString() : tr("However, the firmware versions don't match."));
        m_comparison->setVisible(!matches);
        return;
    }
    m_comparison->hide();
    m_header->setTitle(tr("Upload Failed"));
    const QString text = UploadFinishedPage::failureText(m_result);
    if (!text.isEmpty())
        m_header->setSubtitle(text);
}

void ReloadControllerFirmwareFinishPage::retranslateUi()
{
    setNextButtonText(tr("Retry"));
    updateTexts();
}

// A success needs nothing more from the device. After a failure the button means retry, which
// makes sense only while the controller can be reached.
bool ReloadControllerFirmwareFinishPage::isComplete() const
{
    return m_result == 0 || m_watcher->isReachable();
}

// --- Station start page ---------------------------------------------------------

ReloadRemoteDeviceFirmwareStartPage::ReloadRemoteDeviceFirmwareStartPage(HelperWidget *wizard, NodeWatcher *watcher,
                                                                         const QString &firmwarePath)
    : HelperPage(wizard), m_watcher(watcher), m_header(new LumekHeaderLabel(this)),
      m_fileExists(firmwareFileExists(firmwarePath))
{
    QVBoxLayout *layout = firmwarePageColumn(this);
    layout->addWidget(m_header);
    layout->addStretch(1);
    connect(m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateStatus();
        emit validityChanged();
    });
}

// Less strict than the controller page: neither a direct address nor isPresent() is required here.
bool ReloadRemoteDeviceFirmwareStartPage::isComplete() const
{
    return m_fileExists && m_watcher->isReachable() && m_watcher->sameNetwork() && !m_watcher->isTransferring();
}

void ReloadRemoteDeviceFirmwareStartPage::retranslateUi()
{
    updateStatus();
    setNextButtonText(tr("Reload Firmware"));
}

void ReloadRemoteDeviceFirmwareStartPage::updateStatus()
{
    // The strings are looked up in the controller page's translation context, so both pages share
    // one translation of each title.
    m_header->setTitle(isComplete() ? ReloadControllerFirmwareStartPage::tr("The firmware is ready to be reloaded.")
                                    : ReloadControllerFirmwareStartPage::tr("The firmware cannot be reloaded."));
    const NodeKey &key = m_watcher->key();
    QString subtitle;
    // Either a device type of 255 or an empty serial is treated as nothing selected, and this is
    // tested before any network state.
    if (key.deviceType == 255 || key.serial.isEmpty())
        subtitle = tr("A device has not been selected.");
    else if (!m_watcher->isReachable())
        subtitle = tr("The device is not online.");
    else if (!m_watcher->sameNetwork())
        subtitle = tr("The device is on the wrong network.");
    else if (m_watcher->isTransferring())
        subtitle = tr("The device is currently performing a file transfer.");
    else if (m_fileExists)
        subtitle = tr("Press Reload Firmware to reload the firmware on %1.").arg(key.serial);
    else
        subtitle = tr("The firmware file is not found.");
    m_header->setSubtitle(subtitle);
}

// --- Controller wizard ----------------------------------------------------------

ReloadControllerFirmwareHelper::ReloadControllerFirmwareHelper(LumekAppEngine *engine, const QString &serial,
                                                               QWidget *parent, const QString &firmwarePath)
    : HelperWidget(parent), m_controller(engine->nodeController()), m_watcher(m_controller)
{
    NodeKey key;
    key.deviceType = CONTROLLER_DEVICE_TYPE;
    key.serial = serial;
    // The key is set before the pages are built, since they read names and state from this watcher
    // in their constructors and in retranslateUi().
    m_watcher.setKey(key);
    using namespace HelperButton;
    // One path serves both the start page's check and the transfer, so the file that was checked
    // is the one that is sent.
    const QString image = firmwarePath.isEmpty() ? ControllerFirmwarePath : firmwarePath;
    m_startPage = new ReloadControllerFirmwareStartPage(this, &m_watcher, image);
    m_startPage->setButtonMask(Next | Cancel);
    addPage(StartPage, m_startPage);

    m_loginPage = new NodeLoginPage(this, m_controller);
    // The login page has a watcher of its own, which needs the same key as the wizard's.
    m_loginPage->watcher()->setKey(key);
    m_loginPage->setButtonMask(Back | Next | Cancel);
    // Logging in moves directly to the transfer, so nextPage() needs no branch for the login page.
    connect(m_loginPage, &NodeLoginPage::authenticated, this, [this] { setCurrentPage(FirmwarePage); });
    addPage(LoginPage, m_loginPage);

    m_firmwarePage = new ReloadFirmwarePage(this, m_controller, image);
    m_firmwarePage->nodeKey = key;
    m_firmwarePage->setButtonMask(Cancel);
    connect(m_firmwarePage, &AbstractHelperProgressPage::complete, this, &ReloadControllerFirmwareHelper::onFirmwareSent);
    addPage(FirmwarePage, m_firmwarePage);

    m_rebootPage = new WaitForPredicatePage(this);
    // The wait has no fixed end, so the user may finish the wizard without seeing the controller
    // return.
    m_rebootPage->setButtonMask(Finish);
    connect(m_rebootPage, &AbstractHelperProgressPage::complete, this, &ReloadControllerFirmwareHelper::onRebootSeen);
    addPage(RebootPage, m_rebootPage);

    m_finishPage = new ReloadControllerFirmwareFinishPage(this, &m_watcher);
    m_finishPage->setButtonMask(Finish);
    addPage(FinishPage, m_finishPage);
    // Has to come last, because it uses the login and reboot pages created above.
    retranslateUi();
}

ReloadControllerFirmwareHelper::~ReloadControllerFirmwareHelper() = default;

void ReloadControllerFirmwareHelper::retranslateUi()
{
    setHeaderText(tr("Reload Firmware"));
    m_loginPage->setPrompt(tr("You must log in to reload the firmware."));
    m_rebootPage->text = tr("Waiting for %1 to reboot...").arg(m_watcher.key().serial);
    m_rebootPage->detailText = tr("This might take a little while. You can press Finish if you don't want to wait.");
    HelperWidget::retranslateUi();
}

// The login is skipped when the watcher reports isUnavailable(). On the finish page Next means
// retry: returnToPage() is tried first, and setCurrentPage() runs only if that returns false.
void ReloadControllerFirmwareHelper::nextPage(HelperPageId current)
{
    if (current == StartPage)
        setCurrentPage(m_watcher.isUnavailable() ? FirmwarePage : LoginPage);
    else if (current == FinishPage)
        returnToPage(FirmwarePage) || setCurrentPage(FirmwarePage);
}

// A failed transfer goes straight to the finish page, as no reboot is to be expected. After code 0
// the wizard first waits for a sign of life from the controller.
void ReloadControllerFirmwareHelper::onFirmwareSent()
{
    const int code = m_firmwarePage->result;
    if (code != 0) {
        m_finishPage->setResult(code);
        setCurrentPage(FinishPage);
        return;
    }
    // The controller network stamps announcements with this same clock.
    const int64_t t0 = m_controller->now();
    // Only an announcement later than the end of the transfer counts: with t0 at 1000, a lastSeen
    // of 990 or 1000 keeps waiting and 1001 ends it. The time is captured by value because the
    // predicate is evaluated after this method has returned.
    m_rebootPage->setPredicate(Predicate::wrap([this, t0] { return m_watcher.nodeInfo().lastSeen > t0; }));
    setCurrentPage(RebootPage);
}

// This page is reached only after a transfer with code 0, so what remains open is whether the
// versions now agree. Setting the result first gives the finish page its buttons and texts before
// it appears.
void ReloadControllerFirmwareHelper::onRebootSeen()
{
    m_finishPage->setResult(m_firmwarePage->result);
    setCurrentPage(FinishPage);
}

// --- Station wizard -------------------------------------------------------------

ReloadRemoteDeviceFirmwareHelper::ReloadRemoteDeviceFirmwareHelper(LumekAppEngine *engine, const NodeKey &key,
                                                                   QWidget *parent, const QString &firmwarePath)
    : HelperWidget(parent), m_controller(engine->nodeController()), m_watcher(m_controller)
{
    m_watcher.setKey(key);
    using namespace HelperButton;
    // An empty argument selects the touch panel image; as in the controller wizard, the start page
    // and the transfer get the same path.
    const QString image = firmwarePath.isEmpty() ? TouchPanelFirmwarePath : firmwarePath;
    m_startPage = new ReloadRemoteDeviceFirmwareStartPage(this, &m_watcher, image);
    m_startPage->setButtonMask(Next | Cancel);
    addPage(StartPage, m_startPage);

    m_firmwarePage = new ReloadFirmwarePage(this, m_controller, image);
    m_firmwarePage->nodeKey = key;
    m_firmwarePage->setButtonMask(Cancel);
    // The result page doesn't exist yet when this is connected. That works because the lambda
    // reads the member through this when the signal arrives, after the constructor has filled it
    // in.
    connect(m_firmwarePage, &AbstractHelperProgressPage::complete, this, [this] {
        // The code is handed over before the page change, so the result page already has it when
        // it is shown.
        m_resultPage->setResult(m_firmwarePage->result);
        setCurrentPage(ResultPage);
    });
    addPage(FirmwarePage, m_firmwarePage);

    m_resultPage = new UploadFinishedPage(this, &m_watcher);
    m_resultPage->setButtonMask(Finish);
    addPage(ResultPage, m_resultPage);
    retranslateUi();
}

ReloadRemoteDeviceFirmwareHelper::~ReloadRemoteDeviceFirmwareHelper() = default;

void ReloadRemoteDeviceFirmwareHelper::retranslateUi()
{
    setHeaderText(tr("Reload Firmware"));
    HelperWidget::retranslateUi();
}

// No login step lies between start and transfer here. A retry from the result page prefers
// returnToPage() and falls back to setCurrentPage() when it returns false.
void ReloadRemoteDeviceFirmwareHelper::nextPage(HelperPageId current)
{
    if (current == StartPage)
        setCurrentPage(FirmwarePage);
    else if (current == ResultPage)
        returnToPage(FirmwarePage) || setCurrentPage(FirmwarePage);
}
