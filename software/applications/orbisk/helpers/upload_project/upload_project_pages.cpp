/*
 * Implements the pages that show whether an upload can go ahead, warn of a wrong clock and ask
 * about the transfer after a cloud upload. Their texts are worked out from the watcher's current
 * state each time they are refreshed. The start page refreshes on the watcher's signal and the
 * clock page on a timer, while the cloud page loads its switch on entry and saves it on leaving.
 */
#include "orbisk/helpers/upload_project/upload_project_pages.h"

#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

UploadProjectStartPage::UploadProjectStartPage(HelperWidget *wizard, NodeWatcher *watcher,
                                               Tarnix::AbstractPropertyModel *controllerModel,
                                               LumekCloudFacade *cloud)
    : HelperPage(wizard), m_watcher(watcher), m_controllerModel(controllerModel), m_cloud(cloud),
      m_header(new LumekHeaderLabel(this)), m_state(new LumekSubtitleLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_state);
    layout->addStretch(1);
    // A change in the controller can alter both the texts and whether the page is complete, so
    // both are brought up to date.
    connect(m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        refresh();
        emit validityChanged();
    });
}

// A direct address is enough on its own. The cloud road needs both a cloud id and the right to add
// files.
bool UploadProjectStartPage::isComplete() const
{
    return m_watcher->hasDirectAddress() || (m_watcher->hasCloudId() && m_watcher->hasFileAddPermission());
}

void UploadProjectStartPage::refresh()
{
    const bool complete = isComplete();
    m_header->setTitle(complete ? tr("The project is ready to be uploaded") : tr("The project cannot be uploaded"));
    const bool direct = m_watcher->hasDirectAddress();
    const bool reachable = m_watcher->isReachable();
    const QString name = m_watcher->displayName();
    // The first case that fits wins, so their order matters: without a serial there is no
    // controller to call offline, and only a reachable one without a direct address gets as far as
    // the cloud texts.
    if (m_watcher->key().serial.isEmpty()) {
        m_header->setSubtitle(tr("An %1 has not been assigned to the project.").arg(m_watcher->modelName()));
    } else if (!reachable) {
        m_header->setSubtitle(tr("%1 is not online.").arg(name));
    } else if (direct) {
        m_header->setSubtitle(tr("Press Upload Project to upload the project to %1.").arg(name));
    } else {
        const QString site = m_cloud ? m_cloud->siteName(m_watcher->cloudSiteId()) : QString();
        m_header->setSubtitle(m_watcher->hasFileAddPermission()
                                  ? tr("The project will be uploaded to %1.").arg(site)
                                  : tr("You do not have permission to upload files to %1.").arg(site));
    }
    m_state->setVisible(direct);
    if (direct && m_controllerModel)
        m_state->setText(ControllerPropertyModel::projectStateText(*m_controllerModel, name));
    // Only a controller reachable through the cloud alone gets an empty text. Next then opens the
    // cloud settings first, and it is that page's button that reads Upload Project.
    setNextButtonText(!reachable || direct ? tr("Upload Project") : QString());
}

IncorrectClockPage::IncorrectClockPage(HelperWidget *wizard, NodeWatcher *watcher)
    : HelperMenuPage(wizard), m_watcher(watcher), m_timer(new QTimer(this))
{
    // The items start with nothing but their keys. retranslateUi() uses the same keys to fill in
    // the texts.
    setItems({HelperMenuItem{QString(), QString(), 0, QVariant::fromValue(SetTheClock)},
              HelperMenuItem{QString(), QString(), 0, QVariant::fromValue(UploadAnyway)}});
    // Half a second between refreshes keeps the controller's displayed time moving while the page
    // stands open.
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &IncorrectClockPage::refreshClockText);
}

void IncorrectClockPage::retranslateUi()
{
    setTitle(tr("The clock on %1 looks incorrect").arg(m_watcher->displayName()));
    setSubtitle(tr("If the clock is not correct, some features may not work."));
    setItemText(QVariant::fromValue(SetTheClock), tr("Set the clock"));
    setItemText(QVariant::fromValue(UploadAnyway), tr("Upload the project anyway"));
    refreshClockText();
}

void IncorrectClockPage::refreshClockText()
{
    setItemDescription(QVariant::fromValue(SetTheClock), m_watcher->nodeLocalTimeText());
}

void IncorrectClockPage::showEvent(QShowEvent *event)
{
    // The first tick comes only after 500 ms, so the time is brought up to date at once.
    refreshClockText();
    m_timer->start();
    HelperMenuPage::showEvent(event);
}

CloudUploadSettingsPage::CloudUploadSettingsPage(HelperWidget *wizard, NodeWatcher *watcher, LumekCloudFacade *cloud)
    : HelperPage(wizard), m_watcher(watcher), m_cloud(cloud), m_title(new LumekTitleLabel(this)),
      m_question(new QLabel(this)), m_switch(new SwitchControl(this))
{
    m_question->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_question);
    layout->addWidget(m_switch);
    layout->addStretch(1);
}

void CloudUploadSettingsPage::retranslateUi()
{
    const QString site = m_cloud ? m_cloud->siteName(m_watcher->cloudSiteId()) : QString();
    m_title->setText(tr("Upload the project to %1").arg(site));
    m_question->setText(tr("Do you want to immediately transfer the project to the Orbisk Control after upload?"));
}

void CloudUploadSettingsPage::entered()
{
    // Reloaded on entry so that the switch shows the stored choice. Without a cloud facade it is
    // off.
    m_switch->setChecked(m_cloud && m_cloud->transferProjectAfterUpload());
}

// The choice is stored whatever the reason for leaving, and leaving is never refused.
// UploadProjectProgressPage::uploadThroughCloud() reads it back when the transfer starts.
bool CloudUploadSettingsPage::canLeave(HelperLeaveReason)
{
    if (m_cloud)
        m_cloud->setTransferProjectAfterUpload(m_switch->isChecked());
    return true;
}
