/*
 * Keeps the list of announcements with their read state, shows it through a list model and signals
 * it by an action. An announcement enters through addAnnouncement, which looks up its remembered
 * state in QSettings by key; markRead changes that state in memory and in the settings. Both end
 * in refreshAction, so text, icon and visibility follow the entries. The model holds no data of
 * its own and reads the database's entries, so every change to them must be reported through it.
 */
#include "orbisk/appengine/announcements.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/appengine/online_notification_monitor.h"

#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>

#include <algorithm>

namespace {

const QString groupPrefix = QStringLiteral("Announcements/");
const QString snoozeUntilKey = QStringLiteral("SnoozeUntil");
const QString stateKey = QStringLiteral("State");
const QString timestampKey = QStringLiteral("Timestamp");

int keyMetaType()
{
    // A function-local static, so the type is registered once, however many times this is called.
    static const int id = qRegisterMetaType<Announcement::Key>("Announcement::Key");
    return id;
}

} // namespace

Announcement::~Announcement() = default;

const QUuid ReleaseNotesAnnouncement::Uuid(QStringLiteral("{9A4C5DDA-FF1C-4047-9522-BB5874A085C3}"));
const QUuid SoftwareReleaseAnnouncement::Uuid(QStringLiteral("{B0DF43F3-197B-4879-BC64-8EB365D535D0}"));

ReleaseNotesAnnouncement::ReleaseNotesAnnouncement(const SoftwareVersion &running)
    : m_running(running), m_keyBytes(keyFor(running))
{
}

// The key depends on the running version alone: after an update it is a new key, and the notes
// count as unseen again.
QByteArray ReleaseNotesAnnouncement::keyFor(const SoftwareVersion &running)
{
    return QCryptographicHash::hash(running.toByteArray(), QCryptographicHash::Sha1);
}

QString ReleaseNotesAnnouncement::title() const
{
    return QCoreApplication::translate("ReleaseNotesAnnouncement", "Release notes");
}

QString ReleaseNotesAnnouncement::text() const
{
    return QCoreApplication::translate("ReleaseNotesAnnouncement", "See the changelog for %1")
        .arg(m_running.toString(false));
}

// The lambda keeps the bare monitor pointer and uses it on each call, so the monitor must outlive
// this announcement.
SoftwareReleaseAnnouncement::SoftwareReleaseAnnouncement(const OnlineNotificationMonitor *monitor)
    : SoftwareReleaseAnnouncement(monitor->runningVersion(), [monitor] { return monitor->releases(); })
{
}

// The key is computed by calling m_releases, which therefore has to be declared before m_keyBytes.
// It is fixed from then on, while title() and text() ask for the releases anew each time.
SoftwareReleaseAnnouncement::SoftwareReleaseAnnouncement(const SoftwareVersion &running,
                                                         std::function<std::vector<SoftwareVersion>()> releases)
    : m_releases(std::move(releases)), m_keyBytes(keyFor(running, m_releases()))
{
}

// Takes the list by value so it can be sorted: the same releases in another order give the same
// key, and one more release gives a new one.
QByteArray SoftwareReleaseAnnouncement::keyFor(const SoftwareVersion &running, std::vector<SoftwareVersion> releases)
{
    if (!std::is_sorted(releases.begin(), releases.end()))
        std::sort(releases.begin(), releases.end());
    QByteArray bytes = running.toByteArray();
    // Room for the running version and all releases, assuming each takes about as many bytes as
    // the first.
    bytes.reserve(bytes.size() * int(releases.size() + 1));
    for (const SoftwareVersion &release : releases)
        bytes += release.toByteArray();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QString SoftwareReleaseAnnouncement::title() const
{
    // The macro only marks the texts for translation; the lookup happens below, in the language of
    // the moment. An empty list gets the singular text too.
    const char *const text = m_releases().size() < 2 ? QT_TRANSLATE_NOOP("SoftwareReleaseAnnouncement",
                                                                          "A new release of %1 is available")
                                                     : QT_TRANSLATE_NOOP("SoftwareReleaseAnnouncement",
                                                                          "New releases of %1 are available");
    return QCoreApplication::translate("SoftwareReleaseAnnouncement", text).arg(QStringLiteral("Orbisk"));
}

QString SoftwareReleaseAnnouncement::text() const
{
    QStringList texts;
    for (const SoftwareVersion &release : m_releases())
        texts << release.toString(false);
    return texts.join(QStringLiteral(", "));
}

AnnouncementModel::AnnouncementModel(AnnouncementDatabase *database) : QAbstractListModel(database), m_database(database)
{
}

int AnnouncementModel::rowCount(const QModelIndex &) const { return m_database->count(); }

QVariant AnnouncementModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index, one of another model and a row past the end before the vector is
    // accessed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.row() >= m_database->count())
        return QVariant();
    const auto &entry = m_database->m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return entry.announcement->title();
    case KeyRole: keyMetaType(); return QVariant::fromValue(entry.announcement->key());
    case TextRole: return entry.announcement->text();
    case TimestampRole: return entry.timestamp;
    case ReadRole: return entry.state == 1;
    default: return QVariant();
    }
}

AnnouncementDatabase::AnnouncementDatabase(LumekAppEngine *engine) : m_engine(engine)
{
    keyMetaType();
    m_action = new QAction(this);
    // Stays hidden until there is an entry to show; refreshAction decides from then on.
    m_action->setVisible(false);
    connect(m_action, &QAction::triggered, this,
            [this] { WizardLauncher::exec(m_engine, QStringLiteral("AnnouncementHelper")); });
    updateActionText();
    updateActionIcon();
    m_model = new AnnouncementModel(this);
}

AnnouncementDatabase::~AnnouncementDatabase() = default;

// One settings group per announcement: prefix, UUID in braces, then the key bytes. They are
// written in hex because raw bytes could contain a slash, which QSettings takes as a separator.
QString AnnouncementDatabase::groupFor(const Announcement::Key &key)
{
    return groupPrefix + key.uuid.toString(QUuid::WithBraces) + QLatin1Char('/') +
           QString::fromLatin1(key.keyBytes.toHex());
}

// Takes ownership and appends a row; null is ignored. The key decides whether this is a first
// sighting or one remembered from an earlier run.
void AnnouncementDatabase::addAnnouncement(std::unique_ptr<Announcement> announcement)
{
    if (!announcement)
        return;
    QSettings settings;
    settings.beginGroup(groupFor(announcement->key()));
    Entry entry;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime stored = settings.value(timestampKey).toDateTime();
    // No valid timestamp means a first sighting, so the time and the unread state are stored right
    // away, and later runs will show the same time.
    if (!stored.isValid()) {
        settings.setValue(timestampKey, now);
        settings.setValue(stateKey, 0u);
        entry.timestamp = now;
    } else {
        entry.timestamp = stored;
        bool ok = false;
        entry.state = settings.value(stateKey, 0u).toUInt(&ok);
        // Only 0 and 1 are states: anything else would count as neither new
        // nor read, hiding it from the action while the list shows it unread.
        if (!ok || entry.state > 1)
            entry.state = 0;
        const QDateTime snoozeUntil = settings.value(snoozeUntilKey).toDateTime();
        // A snooze that ends exactly now counts as over; while now is still earlier, the stored
        // state is left alone.
        if (snoozeUntil.isValid() && !(now < snoozeUntil)) {
            settings.remove(snoozeUntilKey);
            entry.state = 0;
        }
    }
    entry.announcement = std::move(announcement);
    // The new row's number is taken before the push, and the push has to lie between the begin and
    // end calls, or attached views would lose track of the rows.
    const int row = count();
    m_model->beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(std::move(entry));
    m_model->endInsertRows();
    refreshAction();
}

// An unknown key changes nothing. An entry already read is left alone as well, so reading it again
// does not push its snooze time further out.
void AnnouncementDatabase::markRead(const Announcement::Key &key)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry &entry) { return entry.announcement->key() == key; });
    if (found == m_entries.end() || found->state == 1)
        return;
    QSettings settings;
    settings.beginGroup(groupFor(key));
    found->state = 1;
    settings.setValue(stateKey, 1u);
    // With 86400 seconds the announcement is due as unread a day later, which addAnnouncement
    // checks when it is next added. Zero or less stores no time.
    const qint64 snooze = found->announcement->snoozeSeconds();
    if (snooze > 0)
        settings.setValue(snoozeUntilKey, QDateTime::currentDateTimeUtc().addSecs(snooze));
    const QModelIndex changed = m_model->index(int(found - m_entries.begin()));
    emit m_model->dataChanged(changed, changed, {AnnouncementModel::ReadRole});
    refreshAction();
}

// A linear search where the first match wins. The pointer leads into the vector, so it is valid
// only until the next entry is added.
const AnnouncementDatabase::Entry *AnnouncementDatabase::find(const Announcement::Key &key) const
{
    for (const Entry &entry : m_entries)
        if (entry.announcement->key() == key)
            return &entry;
    return nullptr;
}

bool AnnouncementDatabase::isRead(const Announcement::Key &key) const
{
    const Entry *entry = find(key);
    return entry && entry->state == 1;
}

QDateTime AnnouncementDatabase::timestamp(const Announcement::Key &key) const
{
    const Entry *entry = find(key);
    return entry ? entry->timestamp : QDateTime();
}

Announcement *AnnouncementDatabase::announcement(const Announcement::Key &key) const
{
    const Entry *entry = find(key);
    return entry ? entry->announcement.get() : nullptr;
}

Announcement *AnnouncementDatabase::announcementAt(int row) const
{
    return row >= 0 && row < count() ? m_entries[size_t(row)].announcement.get() : nullptr;
}

// False for an empty list, so the constructor can already use it for the plain text and icon.
bool AnnouncementDatabase::anyNew() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry &entry) { return entry.state == 0; });
}

void AnnouncementDatabase::updateActionIcon()
{
    m_action->setIcon(themeIcon(anyNew() ? QStringLiteral("notifications_new") : QStringLiteral("notifications")));
}

void AnnouncementDatabase::updateActionText()
{
    setActionTexts(m_action,
                   anyNew() ? tr("Notifications (New)") : tr("Notifications"), QString());
}

void AnnouncementDatabase::refreshAction()
{
    updateActionText();
    updateActionIcon();
    m_action->setVisible(!m_entries.empty());
}

// Only the icon depends on the theme, and only the text on the language, so this and retranslate
// each renew just their own half.
void AnnouncementDatabase::applyTheme()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("AnnouncementDatabase::applyTheme"));
    updateActionIcon();
}

void AnnouncementDatabase::retranslate()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("AnnouncementDatabase::retranslate"));
    updateActionText();
}
