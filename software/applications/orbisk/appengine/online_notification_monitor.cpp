#include "orbisk/appengine/online_notification_monitor.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/helpers/wizard_launcher.h"

#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/controller.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/network/version_checker.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>

const char *const OnlineNotificationMonitor::FeedServerSetting = "UpdateSoftware/FeedServer";

QUrl OnlineNotificationMonitor::configuredFeedUrl()
{
    // Which server publishes the feed is installation configuration: with
    // none set nothing is contacted. A bare host name is reached over https.
    const QString text = VersionedSettings::instance().value(QLatin1String(FeedServerSetting)).toString().trimmed();
    if (text.isEmpty())
        return QUrl();
    QUrl server = QUrl::fromUserInput(text);
    if (!text.contains(QLatin1String("://")))
        server.setScheme(QStringLiteral("https"));
    const bool web = server.scheme() == QLatin1String("https") || server.scheme() == QLatin1String("http");
    return web && server.isValid() && !server.host().isEmpty() ? VersionChecker::feedUrl(server) : QUrl();
}

OnlineNotificationMonitor::OnlineNotificationMonitor(LumekAppEngine *engine)
    : OnlineNotificationMonitor(engine, engine ? engine->announcementDatabase() : nullptr, runningSoftwareVersion(),
                                configuredFeedUrl(), [engine] {
                                    LumekPreferences *preferences = engine ? engine->preferences() : nullptr;
                                    return preferences &&
                                           preferences->value(LumekPreferences::NotifyBetaReleases).toBool();
                                })
{
}

OnlineNotificationMonitor::OnlineNotificationMonitor(LumekAppEngine *engine, AnnouncementDatabase *announcements,
                                                     const SoftwareVersion &running, const QUrl &feedUrl,
                                                     std::function<bool()> notifyBetaReleases)
    : m_engine(engine), m_announcements(announcements), m_running(running),
      m_notifyBetaReleases(std::move(notifyBetaReleases))
{
    m_action = new QAction(this);
    m_action->setVisible(false);
    connect(m_action, &QAction::triggered, QCoreApplication::instance(),
            [this] { WizardLauncher::exec(m_engine, QStringLiteral("UpdateSoftwareHelper")); }, Qt::QueuedConnection);
    if (feedUrl.isValid() && !feedUrl.isEmpty()) {
        m_checker = new VersionChecker(running, feedUrl, nullptr, this);
        connect(m_checker, &VersionChecker::releaseDataAvailable, this, &OnlineNotificationMonitor::onReleaseData);
    }
    setTexts();
}

OnlineNotificationMonitor::~OnlineNotificationMonitor() = default;

void OnlineNotificationMonitor::retranslate()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("OnlineNotificationMonitor::retranslate"));
    setTexts();
}

void OnlineNotificationMonitor::setTexts()
{
    setActionTexts(m_action, tr("New Release Available..."),
                   tr("View software release notes and receive important updates"));
}

QUrl OnlineNotificationMonitor::downloadUrl(const SoftwareVersion &version) const
{
    return m_checker ? m_checker->downloadPage(version) : QUrl();
}

QString OnlineNotificationMonitor::releaseNotes(const SoftwareVersion &version) const
{
    return m_checker ? m_checker->releaseNotes(version) : QString();
}

void OnlineNotificationMonitor::refreshReleases()
{
    m_releases.clear();
    const auto take = [this](int kind) {
        const SoftwareVersion version = m_checker->availableVersion(kind);
        if (!version.isNull())
            m_releases.push_back(version);
    };
    take(VersionChecker::Upgrade);
    take(VersionChecker::Update);
    if (m_notifyBetaReleases && m_notifyBetaReleases())
        take(VersionChecker::PreRelease);
    std::sort(m_releases.begin(), m_releases.end());
    m_action->setVisible(!m_releases.empty());
}

void OnlineNotificationMonitor::onReleaseData()
{
    refreshReleases();
    if (!m_releases.empty() && m_announcements)
        m_announcements->addAnnouncement(std::make_unique<SoftwareReleaseAnnouncement>(this));
}

QSvgRenderer *StationSvgRenderers::rendererFor(quint8 deviceType)
{
    switch (deviceType) {
    case 111: return &m_zun5;
    case 113: return &m_zuna;
    default: return nullptr;
    }
}

void StationSvgRenderers::reload()
{
    m_zun5.load(QStringLiteral("tnrl:/images/zun5.svg"));
    m_zuna.load(QStringLiteral("tnrl:/images/zuna.svg"));
}

void StationSvgRenderers::applyTheme()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("StationSvgRenderers::applyTheme"));
    reload();
}

PatchUsage::PatchUsage(LumekAppEngine *)
{
    // Queued: the recount waits for the event loop, after the patch change has settled.
    if (PatchCache *cache = LumekAppEngine::patchCache())
        connect(cache, &PatchCache::patchChanged, this, &PatchUsage::onPatchChanged, Qt::QueuedConnection);
}

qint32 PatchUsage::controllerCapacity()
{
    const Archive::ObjectPtr<Controller> controller = Archive::getObject<Controller>(0, 0);
    return controller.isValid() ? qint32(controller->channelCapacity()) : 0;
}

void PatchUsage::refresh()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("PatchUsage::refresh"));
    m_used = UsageTracker::controllerPatchTotal(0);
    m_total = controllerCapacity();
    m_counting = true;
    emit usageChanged(m_used, m_total);
}

void PatchUsage::onPatchChanged()
{
    if (!m_counting)
        return;
    const qint32 used = UsageTracker::controllerPatchTotal(0);
    if (used == m_used)
        return;
    m_used = used;
    emit usageChanged(m_used, m_total);
}

void PatchUsage::onControllerChanged()
{
    if (!m_counting)
        return;
    const qint32 total = controllerCapacity();
    if (total == m_total)
        return;
    m_total = total;
    emit usageChanged(m_used, m_total);
}

void PatchUsage::reset()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("PatchUsage::reset"));
    m_used = 0;
    m_total = 0;
    m_counting = false;
    emit usageChanged(0, 0);
}
