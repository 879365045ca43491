#include "orbisk/helpers/cloud/add_to_cloud_site_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/helpers/controller/node_login_page.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_info.h"

#include "lx_objects/device_model_tables.h"

#include "tarnix_core/util/progress_handler.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr quint8 ControllerDeviceType = 7;
// How often a waiting run looks whether it was cancelled.
constexpr int CancelPollMs = 50;

} // namespace

// --- Engine ----------------------------------------------------------------------

AddToCloudSiteHelperEngine::AddToCloudSiteHelperEngine(NodeController *controller, LumekCloudFacade *cloud,
                                                       const NodeKey &key)
    : m_controller(controller), m_cloud(cloud), m_watcher(controller)
{
    m_watcher.setKey(key);
}

QString AddToCloudSiteHelperEngine::modelName()
{
    return deviceModelName(ControllerDeviceType, 0, false);
}

QString AddToCloudSiteHelperEngine::siteName() const
{
    const CloudConnection *connection = m_cloud ? m_cloud->connection() : nullptr;
    return connection ? connection->siteName() : QString();
}

void AddToCloudSiteHelperEngine::run(ProgressHandler &progress)
{
    if (m_deviceName.isEmpty())
        return;
    const QString model = modelName();
    CloudConnection *connection = m_cloud ? m_cloud->connection() : nullptr;
    const QString site = siteName();
    progress.setText(tr("Adding %1 to %2...").arg(model, site));
    progress.setDetailText(tr("Creating device %1 in %2...").arg(m_deviceName, site));
    m_errorText.clear();
    // Without a site there is nothing to create the device on: no request.
    if (!connection || connection->userId().isEmpty() || connection->siteId().isEmpty()) {
        m_errorText = tr("Failed to provision device.");
        return;
    }

    progress.beginIndeterminateStage();
    QEventLoop loop;
    // The reply is wanted only while this run waits: with the context gone, a
    // late reply provisions nothing.
    QObject context;
    bool replied = false;
    auto request = connection->fetchConnectionData(m_deviceName);
    request->then(&context, [&](const QString &key, const QString &error) {
        replied = true;
        m_errorText = error;
        if (m_errorText.isEmpty()) {
            if (progress.isCancelled()) {
                loop.quit();
                return;
            }
            progress.setDetailText(tr("Sending device key to %1...").arg(model));
            if (m_controller->sendProvisioning(m_watcher.key(), key.toLocal8Bit()) != 0)
                m_errorText = tr("Failed to provision device.");
        }
        loop.quit();
    });
    request.reset();
    QTimer poll;
    poll.setInterval(CancelPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.isCancelled())
            loop.quit();
    });
    poll.start();
    if (!replied && !progress.isCancelled())
        loop.exec();
    progress.endStage();
}

// --- Start -------------------------------------------------------------------------

AddToCloudSiteStartPage::AddToCloudSiteStartPage(QWidget *wizard, AddToCloudSiteHelperEngine *engine)
    : HelperInfoPage(wizard), m_engine(engine)
{
    connect(engine->watcher(), &NodeWatcher::nodeChanged, this, [this] {
        retranslateUi();
        emit validityChanged();
    });
}

bool AddToCloudSiteStartPage::isConnectedToSite() const
{
    const CloudConnection *connection = m_engine->cloudFacade() ? m_engine->cloudFacade()->connection() : nullptr;
    return connection && !connection->userId().isEmpty() && !connection->siteId().isEmpty();
}

bool AddToCloudSiteStartPage::isComplete() const
{
    const NodeWatcher *watcher = m_engine->watcher();
    return watcher->isReachable() && !watcher->hasCloudId() && watcher->nodeInfo().cloud.cloudStatus == 0 &&
           watcher->isPresent() && watcher->sameNetwork() && watcher->sameFirmware() && isConnectedToSite();
}

void AddToCloudSiteStartPage::retranslateUi()
{
    const NodeWatcher *watcher = m_engine->watcher();
    const QString model = watcher->modelName();
    setTitle(isComplete() ? tr("%1 is ready to be added to a Remote Site").arg(model)
                          : tr("%1 cannot be added to a Remote Site").arg(model));
    const QString name = watcher->displayName();
    QString subtitle;
    if (watcher->key().serial.isEmpty())
        subtitle = tr("An %1 has not been assigned to the project.").arg(model);
    else if (!watcher->isReachable())
        subtitle = tr("%1 is not online.").arg(name);
    else if (watcher->hasCloudId() || watcher->nodeInfo().cloud.cloudStatus != 0)
        subtitle = tr("%1 has already been added to a Remote Site.").arg(name);
    else if (!watcher->sameNetwork())
        subtitle = tr("%1 is on the wrong network.").arg(name);
    else if (!watcher->sameFirmware())
        subtitle = tr("%1 is running a different firmware version.").arg(name);
    else if (!isConnectedToSite())
        subtitle = tr("%1 is not connected to a Remote Site.").arg(QStringLiteral("Orbisk"));
    setSubtitle(subtitle);
}

// --- Device name ---------------------------------------------------------------------

AddToCloudSiteDeviceNamePage::AddToCloudSiteDeviceNamePage(QWidget *wizard, AddToCloudSiteHelperEngine *engine)
    : HelperPage(wizard), m_engine(engine), m_title(new LumekTitleLabel(this)), m_question(new QLabel(this)),
      m_edit(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_question);
    layout->addWidget(m_edit);
    layout->addStretch(1);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &HelperPage::validityChanged);
}

bool AddToCloudSiteDeviceNamePage::isComplete() const
{
    return !m_edit->text().isEmpty();
}

bool AddToCloudSiteDeviceNamePage::canLeave(HelperLeaveReason)
{
    m_engine->setDeviceName(m_edit->text());
    return true;
}

void AddToCloudSiteDeviceNamePage::retranslateUi()
{
    m_title->setText(tr("Set the device name"));
    m_question->setText(tr("What is the device's name?"));
}

// --- Wizard ----------------------------------------------------------------------------

AddToCloudSiteHelper::AddToCloudSiteHelper(LumekAppEngine *engine, const NodeKey &key, QWidget *parent)
    : HelperWidget(parent),
      m_engine(std::make_unique<AddToCloudSiteHelperEngine>(engine->nodeController(), engine->cloudFacade(), key))
{
    using namespace HelperButton;
    AddToCloudSiteHelperEngine *state = m_engine.get();

    auto *start = new AddToCloudSiteStartPage(this, state);
    start->setNextHandler([this] { setCurrentPage(DeviceNamePage); });
    m_pages[StartPage] = start;
    addPage(StartPage, start);
    start->setButtonMask(Next | Cancel);

    auto *name = new AddToCloudSiteDeviceNamePage(this, state);
    name->setNextHandler([this] {
        setCurrentPage(m_engine->watcher()->isUnavailable() ? ProgressPage : LoginPage);
    });
    m_pages[DeviceNamePage] = name;
    addPage(DeviceNamePage, name);
    name->setButtonMask(Next | Cancel);

    m_loginPage = new NodeLoginPage(this, engine->nodeController());
    m_loginPage->watcher()->setKey(key);
    connect(m_loginPage, &NodeLoginPage::authenticated, this, [this] { setCurrentPage(ProgressPage); });
    m_pages[LoginPage] = m_loginPage;
    addPage(LoginPage, m_loginPage);
    m_loginPage->setButtonMask(Next | Cancel);

    auto *progress = new HelperProgressPage(this);
    progress->setFlags(progress->flags() | HelperPage::NoBackTarget);
    progress->setTask([state](ProgressHandler &handler) { state->run(handler); });
    connect(progress, &AbstractHelperProgressPage::complete, this, [this] {
        updateResultTitle();
        setCurrentPage(ResultPage);
    });
    m_pages[ProgressPage] = progress;
    addPage(ProgressPage, progress);
    progress->setButtonMask(Cancel);

    m_resultPage = new HelperInfoPage(this);
    m_pages[ResultPage] = m_resultPage;
    addPage(ResultPage, m_resultPage);
    m_resultPage->setButtonMask(Finish);

    retranslateUi();
}

AddToCloudSiteHelper::~AddToCloudSiteHelper() = default;

void AddToCloudSiteHelper::updateResultTitle()
{
    const QString model = AddToCloudSiteHelperEngine::modelName();
    const QString site = m_engine->siteName();
    m_resultPage->setTitle(m_engine->errorText().isEmpty() ? tr("%1 was added to %2").arg(model, site)
                                                           : tr("Failed to add %1 to %2").arg(model, site));
}

void AddToCloudSiteHelper::retranslateUi()
{
    setHeaderText(tr("Add to Remote Site"));
    m_loginPage->setPrompt(tr("Enter your credentials to add %1 to %2.")
                               .arg(AddToCloudSiteHelperEngine::modelName(), m_engine->siteName()));
    updateResultTitle();
    HelperWidget::retranslateUi();
}
