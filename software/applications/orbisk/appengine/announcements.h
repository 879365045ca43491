#pragma once

#include "tarnix_core/util/software_version.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class AnnouncementDatabase;
class LumekAppEngine;
class OnlineNotificationMonitor;
class QAction;

// A notice for the user; announcements of one kind share a uuid and are told
// apart by their key bytes.
class Announcement
{
public:
    struct Key
    {
        QUuid uuid;
        QByteArray keyBytes;
        bool operator==(const Key &other) const { return uuid == other.uuid && keyBytes == other.keyBytes; }
    };

    virtual ~Announcement();
    virtual QUuid uuid() const = 0;
    virtual QByteArray keyBytes() const = 0;
    virtual QString title() const = 0;
    virtual QString text() const = 0;
    // How long a read announcement stays read; 0 for ever.
    virtual qint64 snoozeSeconds() const = 0;

    Key key() const { return Key{uuid(), keyBytes()}; }
};

Q_DECLARE_METATYPE(Announcement::Key)

// The release notes of the running version.
class ReleaseNotesAnnouncement : public Announcement
{
public:
    static const QUuid Uuid;
    explicit ReleaseNotesAnnouncement(const SoftwareVersion &running);
    QUuid uuid() const override { return Uuid; }
    QByteArray keyBytes() const override { return m_keyBytes; }
    QString title() const override;
    QString text() const override;
    qint64 snoozeSeconds() const override { return 0; }

    // The digest that identifies the release notes of one version.
    static QByteArray keyFor(const SoftwareVersion &running);

private:
    SoftwareVersion m_running;
    QByteArray m_keyBytes;
};

// Newer releases than the running one, as the release monitor lists them.
class SoftwareReleaseAnnouncement : public Announcement
{
public:
    static const QUuid Uuid;
    static constexpr qint64 SnoozeSeconds = 604800;
    explicit SoftwareReleaseAnnouncement(const OnlineNotificationMonitor *monitor);
    // The monitor's list is read again for the texts; tests give one directly.
    SoftwareReleaseAnnouncement(const SoftwareVersion &running, std::function<std::vector<SoftwareVersion>()> releases);
    QUuid uuid() const override { return Uuid; }
    QByteArray keyBytes() const override { return m_keyBytes; }
    QString title() const override;
    QString text() const override;
    qint64 snoozeSeconds() const override { return SnoozeSeconds; }

    // The digest of the running version followed by each release, ascending.
    static QByteArray keyFor(const SoftwareVersion &running, std::vector<SoftwareVersion> releases);

private:
    std::function<std::vector<SoftwareVersion>()> m_releases;
    QByteArray m_keyBytes;
};

class AnnouncementModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { KeyRole = 257, TextRole, TimestampRole, ReadRole };
    explicit AnnouncementModel(AnnouncementDatabase *database);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    friend class AnnouncementDatabase;
    AnnouncementDatabase *m_database;
};

// This run's announcements, with what the settings remember of each, and the
// notifications action that tells whether something is new.
class AnnouncementDatabase : public QObject
{
    Q_OBJECT
public:
    explicit AnnouncementDatabase(LumekAppEngine *engine);
    ~AnnouncementDatabase() override;

    void addAnnouncement(std::unique_ptr<Announcement> announcement);
    void markRead(const Announcement::Key &key);
    bool isRead(const Announcement::Key &key) const;
    QDateTime timestamp(const Announcement::Key &key) const;
    Announcement *announcement(const Announcement::Key &key) const;
    Announcement *announcementAt(int row) const;
    int count() const { return int(m_entries.size()); }

    AnnouncementModel *model() const { return m_model; }
    QAction *action() const { return m_action; }
    void updateActionIcon();
    void updateActionText();
    // The engine's theme and language fan-outs.
    void applyTheme();
    void retranslate();

    // The settings group of an announcement: "Announcements/{uuid}/<hex>".
    static QString groupFor(const Announcement::Key &key);

private:
    struct Entry
    {
        std::unique_ptr<Announcement> announcement;
        QDateTime timestamp;
        quint32 state = 0;
    };
    const Entry *find(const Announcement::Key &key) const;
    bool anyNew() const;
    void refreshAction();

    friend class AnnouncementModel;
    LumekAppEngine *m_engine;
    std::vector<Entry> m_entries;
    AnnouncementModel *m_model = nullptr;
    QAction *m_action = nullptr;
};
