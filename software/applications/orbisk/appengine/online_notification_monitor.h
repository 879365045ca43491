#pragma once

#include "tarnix_core/util/software_version.h"

#include <QObject>
#include <QSvgRenderer>
#include <QUrl>

#include <functional>
#include <vector>

class AnnouncementDatabase;
class LumekAppEngine;
class QAction;
class VersionChecker;

// Keeps the newer releases the release feed offers and files an announcement
// each time the feed has been read.
class OnlineNotificationMonitor : public QObject
{
    Q_OBJECT
public:
    static const char *const FeedServerSetting;

    explicit OnlineNotificationMonitor(LumekAppEngine *engine);
    // The parts the engine gives, named: where announcements go, the running
    // version, the feed's address (empty: the feed is not read) and the beta
    // preference.
    OnlineNotificationMonitor(LumekAppEngine *engine, AnnouncementDatabase *announcements, const SoftwareVersion &running,
                              const QUrl &feedUrl, std::function<bool()> notifyBetaReleases);
    ~OnlineNotificationMonitor() override;

    void retranslate();
    const std::vector<SoftwareVersion> &releases() const { return m_releases; }
    const SoftwareVersion &runningVersion() const { return m_running; }
    QUrl downloadUrl(const SoftwareVersion &version) const;
    QString releaseNotes(const SoftwareVersion &version) const;
    QAction *action() const { return m_action; }
    VersionChecker *versionChecker() const { return m_checker; }
    // The feed's address from the settings.
    static QUrl configuredFeedUrl();

private:
    void onReleaseData();
    void refreshReleases();
    void setTexts();

    LumekAppEngine *m_engine;
    AnnouncementDatabase *m_announcements;
    SoftwareVersion m_running;
    std::function<bool()> m_notifyBetaReleases;
    VersionChecker *m_checker = nullptr;
    std::vector<SoftwareVersion> m_releases;
    QAction *m_action = nullptr;
};

// The images of the touch-panel stations on the plan.
class StationSvgRenderers
{
public:
    QSvgRenderer *rendererFor(quint8 deviceType);
    void reload();
    // The engine's theme fan-out.
    void applyTheme();

private:
    QSvgRenderer m_zun5;
    QSvgRenderer m_zuna;
};

// Patched channels of the project's controller against what it offers.
class PatchUsage : public QObject
{
    Q_OBJECT
public:
    explicit PatchUsage(LumekAppEngine *engine);
    void refresh();
    void onPatchChanged();
    void onControllerChanged();
    void reset();
    qint32 used() const { return m_used; }
    qint32 total() const { return m_total; }

signals:
    void usageChanged(int used, int total);

private:
    static qint32 controllerCapacity();
    qint32 m_used = 0;
    qint32 m_total = 0;
    // Between refresh (project open) and reset (close); a recount queued
    // before the close has no project left to count.
    bool m_counting = false;
};
