/*
 * Exercises the announcement database, the release monitor, the help center, the about documents
 * and the station images. GuidanceSettings points QSettings at a temporary folder before a test
 * body runs, so what one AnnouncementDatabase stores is found by the next one made over the same
 * folder, which is how a restart is played. Stored text is read back by a python process and
 * digests come from the openssl program, so those expectations do not rest on the code under test.
 * The monitor reads its feeds from a local peer while spinUntil keeps events moving, and the help
 * center's window is replaced by a runner that records the pages asked for.
 */
#include "release_feed_peer.h"
#include "shell_test_support.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/shell/about_documents.h"
#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/action_helpers.h"

#include "tarnix_core/network/version_checker.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Polls done() while handling events and returns its last answer. The predicate runs at least
// twice, so it must have no side effects, and what it waits for must arrive through this thread's
// event loop.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition comes first: when it already holds, no event is processed. processEvents
    // returns as soon as nothing is pending, so 20 ms is the cap for one pass and not a pause.
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more instead of returning "timed out", so a condition met in the very last pass
    // still counts as success.
    return done();
}

SoftwareVersion version(const char *text) { return SoftwareVersion::fromString(QString::fromLatin1(text)); }

// Each test its own settings file.
class GuidanceSettings : public ::testing::Test
{
protected:
    // The folder member is built before this body, so its path is ready here. QSettings::setPath
    // does not touch QSettings objects that exist already, which is why the redirect sits in the
    // constructor, ahead of the test body. Both formats are redirected, so neither kind of user
    // settings lands in the shared folder.
    GuidanceSettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    }
    // Puts the shared test configuration back. Members are destroyed after this body, so the paths
    // stop pointing at the temporary folder before QTemporaryDir deletes it.
    ~GuidanceSettings() override
    {
        const QString config = ShellTest::root() + QStringLiteral("/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
    // Where QSettings keeps its native user file on Unix: the folder set above, then the
    // organisation, then the application name with ".conf". The path matches a default QSettings()
    // while the application carries these two names.
    QString file() const { return folder.path() + QStringLiteral("/Tirnel Controls/Orbisk.conf"); }

    // The file's keys, percent-decoded, with their raw texts, as python reads them.
    QJsonObject storedByPython()
    {
        // Another process sees the file and not the cache QSettings keeps in memory. Instances for
        // the same file share that cache within the process, so syncing a temporary object flushes
        // what the database wrote.
        QSettings().sync();
        QProcess python;
        // QSettings writes nested groups as one key with backslashes and percent-escapes, so the
        // script undoes both. In section Announcements, a key "%7Bid%7D\digest\State" comes out as
        // "Announcements/{id}/digest/State". Setting optionxform to str keeps the case of the
        // keys, which configparser would otherwise lower.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import configparser, json, sys, urllib.parse\n"
                                     "p = configparser.RawConfigParser(strict=False)\n"
                                     "p.optionxform = str\n"
                                     "p.read(sys.argv[1])\n"
                                     "out = {}\n"
                                     "for s in p.sections():\n"
                                     "    for k, v in p.items(s):\n"
                                     "        out[s + '/' + urllib.parse.unquote(k).replace(chr(92), '/')] = v\n"
                                     "print(json.dumps(out))\n"),
                      file()});
        // When python cannot start or finish, the object returned is empty and a later check that
        // a key is absent would hold for the wrong reason. This expectation is what makes such a
        // run fail.
        EXPECT_TRUE(python.waitForFinished(30000));
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
    // Hex SHA-1 of the bytes, worked out by the openssl program. With -r the digest comes first on
    // the line, and its 20 bytes are 40 hex digits, so left(40) drops the file name and newline
    // that follow.
    static QByteArray opensslSha1(const QByteArray &bytes)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-r")});
        openssl.waitForStarted(30000);
        openssl.write(bytes);
        // The program hashes until end of input. Without closing the channel it would go on
        // waiting for more, and waitForFinished would run into its 30 seconds.
        openssl.closeWriteChannel();
        EXPECT_TRUE(openssl.waitForFinished(30000));
        return openssl.readAllStandardOutput().left(40);
    }

    // One folder per test object. Databases made one after another in the same test share it,
    // which lets them stand for successive starts of the program.
    QTemporaryDir folder;
};

using AnnouncementsTest = GuidanceSettings;

TEST_F(AnnouncementsTest, KeyBytesAreTheDigestOfTheSerialisedVersions)
{
    const SoftwareVersion running = version("2.1.0");
    // For release notes the digest covers the running version alone, so another running version
    // gives another key and its notes are announced afresh.
    EXPECT_EQ(ReleaseNotesAnnouncement(running).keyBytes().toHex(), opensslSha1(running.toByteArray()));
    // The releases go in ascending order whatever order the list has.
    const std::vector<SoftwareVersion> releases = {version("3.1.0 RC2"), version("2.1.3"), version("3.0.0")};
    SoftwareReleaseAnnouncement release(running, [&] { return releases; });
    // The list holds 3.1.0 RC2, 2.1.3, 3.0.0, yet the digest runs over 2.1.0, 2.1.3, 3.0.0, 3.1.0
    // RC2. The same releases listed in another order therefore keep their key and their stored
    // state, while text() keeps the order of the list.
    EXPECT_EQ(release.keyBytes().toHex(),
              opensslSha1(running.toByteArray() + version("2.1.3").toByteArray() + version("3.0.0").toByteArray() +
                          version("3.1.0 RC2").toByteArray()));
    EXPECT_EQ(release.title(), QStringLiteral("New releases of Orbisk are available"));
    EXPECT_EQ(release.text(), QStringLiteral("3.1.0 RC2, 2.1.3, 3.0.0"));
    const std::vector<SoftwareVersion> one = {version("2.1.3")};
    EXPECT_EQ(SoftwareReleaseAnnouncement(running, [&] { return one; }).title(),
              QStringLiteral("A new release of Orbisk is available"));
    EXPECT_EQ(ReleaseNotesAnnouncement(running).text(), QStringLiteral("See the changelog for 2.1.0"));
}

TEST_F(AnnouncementsTest, ReadStateSnoozeAndActionFollowTheSettings)
{
    const SoftwareVersion running = version("2.1.0");
    const std::vector<SoftwareVersion> releases = {version("2.1.3")};
    // The database takes each announcement over as a unique_ptr, so every start needs a new
    // object. Its key is worked out from the versions, so objects made separately here find the
    // same stored state.
    const auto releaseAnnouncement = [&] { return std::make_unique<SoftwareReleaseAnnouncement>(running, [&] { return releases; }); };
    const Announcement::Key notesKey = ReleaseNotesAnnouncement(running).key();
    const Announcement::Key releaseKey = releaseAnnouncement()->key();
    QDateTime firstSeen;
    {
        AnnouncementDatabase database(nullptr);
        EXPECT_FALSE(database.action()->isVisible()) << "no announcement: hidden";
        database.addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(running));
        database.addAnnouncement(releaseAnnouncement());
        EXPECT_TRUE(database.action()->isVisible());
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications (New)"));
        EXPECT_EQ(database.model()->rowCount(), 2);
        EXPECT_EQ(database.model()->index(0).data().toString(), QStringLiteral("Release notes"));
        // Rows follow the order of adding: the notes are row 0 and the release row 1. No sorting
        // happens in this model, which is why the list test further down puts a proxy on top.
        EXPECT_EQ(database.model()->index(1).data(AnnouncementModel::KeyRole).value<Announcement::Key>(), releaseKey);
        EXPECT_FALSE(database.model()->index(1).data(AnnouncementModel::ReadRole).toBool());
        // Kept outside the block so that the next start can show that the time of the first
        // sighting was stored and not taken anew.
        firstSeen = database.timestamp(releaseKey);
        ASSERT_TRUE(firstSeen.isValid());

        QSignalSpy changed(database.model(), &QAbstractItemModel::dataChanged);
        database.markRead(notesKey);
        database.markRead(notesKey);
        EXPECT_EQ(changed.count(), 1) << "a second mark changes nothing";
        // One of the two announcements is still unread, and that is enough for "(New)". The suffix
        // goes when the last unread one is marked.
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications (New)"));
        database.markRead(releaseKey);
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications"));
        // A key the database does not hold is ignored, and the announcements it does hold keep
        // their state.
        database.markRead(Announcement::Key{QUuid::createUuid(), "x"});
        EXPECT_TRUE(database.isRead(releaseKey));
        // The model has two rows, so row 5 yields an invalid index and an empty value. Position 2
        // is the first one past the end, and announcementAt answers it with null instead of
        // reading beyond the list.
        EXPECT_EQ(database.model()->data(database.model()->index(5), Qt::DisplayRole), QVariant());
        EXPECT_EQ(database.announcementAt(2), nullptr);
    }

    const QString notesGroup = AnnouncementDatabase::groupFor(notesKey);
    const QString releaseGroup = AnnouncementDatabase::groupFor(releaseKey);
    // The group is "Announcements/", the announcement type's id in braces, "/" and the hex digest.
    // It is written out here because stored states are found by this path: with another layout,
    // announcements already read would show as new.
    EXPECT_EQ(notesGroup, QStringLiteral("Announcements/{9a4c5dda-ff1c-4047-9522-bb5874a085c3}/") +
                              QString::fromLatin1(opensslSha1(running.toByteArray())));
    const QJsonObject stored = storedByPython();
    EXPECT_EQ(stored.value(notesGroup + QStringLiteral("/State")).toString(), QStringLiteral("1"));
    EXPECT_FALSE(stored.contains(notesGroup + QStringLiteral("/SnoozeUntil"))) << "release notes never snooze";
    EXPECT_EQ(stored.value(releaseGroup + QStringLiteral("/State")).toString(), QStringLiteral("1"));
    // An ASSERT, since the lines after it read the value and have nothing to compare without it.
    ASSERT_TRUE(stored.contains(releaseGroup + QStringLiteral("/SnoozeUntil")));
    const QDateTime until = QSettings().value(releaseGroup + QStringLiteral("/SnoozeUntil")).toDateTime();
    // 604800 seconds are 7 × 24 × 3600, a snooze of seven days counted from the marking. The 60
    // seconds of slack cover the time spent since then, including the python run.
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(until), 604800, 60);

    {
        // A later start inside the snooze: both stay read, the first time is kept.
        AnnouncementDatabase database(nullptr);
        database.addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(running));
        database.addAnnouncement(releaseAnnouncement());
        EXPECT_TRUE(database.isRead(notesKey));
        EXPECT_TRUE(database.isRead(releaseKey));
        EXPECT_EQ(database.timestamp(releaseKey), firstSeen);
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications"));
    }
    // Ends the snooze by moving its stored end one second into the past. It has to be written
    // before the next database takes up the announcement.
    QSettings().setValue(releaseGroup + QStringLiteral("/SnoozeUntil"), QDateTime::currentDateTimeUtc().addSecs(-1));
    {
        // After the snooze: new again, "SnoozeUntil" gone, "State" kept until read again.
        AnnouncementDatabase database(nullptr);
        database.addAnnouncement(releaseAnnouncement());
        EXPECT_FALSE(database.isRead(releaseKey));
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications (New)"));
    }
    const QJsonObject after = storedByPython();
    // The stored State is still 1 although isRead was false a moment ago. For a snoozed
    // announcement, then, State alone does not tell whether it counts as read.
    EXPECT_FALSE(after.contains(releaseGroup + QStringLiteral("/SnoozeUntil")));
    EXPECT_EQ(after.value(releaseGroup + QStringLiteral("/State")).toString(), QStringLiteral("1"));
}

// The inbox's cards over the real model: an arrow and the text below the
// title, unread titles bold.
class InboxCards : public LumekItemDelegate
{
public:
    // Adds to the flags instead of replacing them, so whatever the base delegate switched on
    // stays. The subtitle flag needs the role set beside it, which names where the second line
    // comes from.
    explicit InboxCards(QObject *parent) : LumekItemDelegate(parent)
    {
        cardTemplate().flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
        setSubtitleRole(AnnouncementModel::TextRole);
    }
    // Changes nothing but the title's weight, and only for unread rows; a read row keeps the font
    // the card came with. 75 is the weight that QFont::bold() reports as bold in the list test.
    // Because the state is asked from the index each time, marking a row read needs no call to the
    // delegate.
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override
    {
        if (!index.data(AnnouncementModel::ReadRole).toBool())
            card.titleFont.setWeight(75);
    }
};

// The notifications list as a user meets it after a new release came in:
// the release on top, newest first, bold until read, and the action that
// says something is new.
TEST_F(AnnouncementsTest, TheListShowsANewReleaseAboveTheReadReleaseNotes)
{
    const SoftwareVersion running = version("2.1.0");
    const std::vector<SoftwareVersion> releases = {version("2.1.3"), version("3.0.0")};
    const Announcement::Key notesKey = ReleaseNotesAnnouncement(running).key();
    // Stored before the database is made, so the notes count as first seen two days ago. Without
    // it both announcements would be first seen within moments of each other, and the order by
    // time would hang on the clock.
    QSettings().setValue(AnnouncementDatabase::groupFor(notesKey) + QStringLiteral("/Timestamp"),
                         QDateTime::currentDateTimeUtc().addDays(-2));
    AnnouncementDatabase database(nullptr);
    database.addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(running));
    // Marked before the release is added, so the action is seen going from plain back to "(New)"
    // through the new release alone.
    database.markRead(notesKey);
    EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications"));
    database.addAnnouncement(std::make_unique<SoftwareReleaseAnnouncement>(running, [&] { return releases; }));
    EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications (New)"));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QToolButton(&window);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setDefaultAction(database.action());
    layout->addWidget(button);
    QSortFilterProxyModel newestFirst;
    newestFirst.setSourceModel(database.model());
    // The source order is notes, then release, the reverse of what is asserted below. It takes
    // both the role and the call to sort() to turn it round, since a proxy without a sort column
    // keeps the order of its source.
    newestFirst.setSortRole(AnnouncementModel::TimestampRole);
    newestFirst.setDynamicSortFilter(true);
    newestFirst.sort(0, Qt::DescendingOrder);
    auto *view = new QListView(&window);
    // setItemDelegate does not take ownership, so the view is given as parent and deletes the
    // delegate.
    auto *cards = new InboxCards(view);
    view->setItemDelegate(cards);
    view->setModel(&newestFirst);
    layout->addWidget(view);
    window.resize(420, 260);
    window.show();
    QCoreApplication::processEvents();

    ASSERT_EQ(newestFirst.rowCount(), 2);
    const QModelIndex top = newestFirst.index(0, 0), below = newestFirst.index(1, 0);
    EXPECT_EQ(top.data().toString(), QStringLiteral("New releases of Orbisk are available"));
    EXPECT_EQ(top.data(AnnouncementModel::TextRole).toString(), QStringLiteral("2.1.3, 3.0.0"));
    EXPECT_EQ(below.data().toString(), QStringLiteral("Release notes"));
    EXPECT_EQ(below.data(AnnouncementModel::TextRole).toString(), QStringLiteral("See the changelog for 2.1.0"));
    // The option carries what a paint would use: the view's palette, font and state, and the
    // rectangle of the row in question. The rectangle is set again before each layout is asked
    // for.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(top);
    EXPECT_TRUE(cards->cardLayout(option, top).titleFont.bold());
    option.rect = view->visualRect(below);
    EXPECT_FALSE(cards->cardLayout(option, below).titleFont.bold());
    EXPECT_EQ(button->text(), QStringLiteral("Notifications (New)"));
    // QIcon has no equality operator, so icons are compared by the pixels they give at one size.
    auto picture = [](const QIcon &icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    EXPECT_EQ(picture(button->icon()), picture(themeIcon(QStringLiteral("notifications_new"))));
    // Shows that the two theme icons really differ. If both came out as the same or as blank
    // pictures, the equality above would prove nothing.
    EXPECT_NE(picture(button->icon()), picture(themeIcon(QStringLiteral("notifications"))));
    const QString shots = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(shots);
    window.grab().save(shots + QStringLiteral("/announcements_new_release.png"));

    // Read, the release is drawn as the notes are and nothing is new.
    database.markRead(top.data(AnnouncementModel::KeyRole).value<Announcement::Key>());
    // The row is looked up again after the change, as a plain QModelIndex is not kept up to date
    // when a proxy moves its rows.
    option.rect = view->visualRect(newestFirst.index(0, 0));
    EXPECT_FALSE(cards->cardLayout(option, newestFirst.index(0, 0)).titleFont.bold());
    EXPECT_EQ(button->text(), QStringLiteral("Notifications"));
    EXPECT_EQ(picture(button->icon()), picture(themeIcon(QStringLiteral("notifications"))));
    window.grab().save(shots + QStringLiteral("/announcements_all_read.png"));
}

TEST_F(AnnouncementsTest, UnreadableStoredValuesCountAsDefaults)
{
    const Announcement::Key key = ReleaseNotesAnnouncement(version("2.1.0")).key();
    const QString group = AnnouncementDatabase::groupFor(key);
    {
        QSettings settings;
        // Text that is neither a time nor a number, stored under the keys the database reads. It
        // is in place before the announcement is added, which is when it has to be coped with.
        settings.setValue(group + QStringLiteral("/Timestamp"), QStringLiteral("not a time"));
        settings.setValue(group + QStringLiteral("/State"), QStringLiteral("many"));
    }
    AnnouncementDatabase database(nullptr);
    database.addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(version("2.1.0")));
    EXPECT_FALSE(database.isRead(key));
    EXPECT_TRUE(database.timestamp(key).isValid()) << "an unreadable time counts as the first time";
}

// What a settings file may hold for an announcement that was seen before:
// only 0 and 1 are states, so anything else lists it as new, in the list and
// on the action alike.
TEST_F(AnnouncementsTest, StoredStatesOtherThanNewOrReadCountAsNew)
{
    const Announcement::Key key = ReleaseNotesAnnouncement(version("2.1.0")).key();
    const QString group = AnnouncementDatabase::groupFor(key);
    // A plain test for "not zero" would take 2, 7 and -1 as read. 4294967295 is the largest 32-bit
    // unsigned value, the same bits as -1, so both spellings of that pattern are tried.
    const struct
    {
        const char *stored;
        bool read;
    } cases[] = {{"0", false}, {"1", true}, {"2", false}, {"7", false}, {"4294967295", false}, {"-1", false}};
    // The rounds share one settings file, and the markRead at the end of a round leaves State at
    // 1. Seeding both values again is what makes the next case start from its own text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        {
            QSettings settings;
            settings.setValue(group + QStringLiteral("/Timestamp"), QDateTime::currentDateTimeUtc().addDays(-1));
            settings.setValue(group + QStringLiteral("/State"), QString::fromLatin1(c.stored));
        }
        AnnouncementDatabase database(nullptr);
        database.addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(version("2.1.0")));
        EXPECT_EQ(database.isRead(key), c.read);
        // The state is asked three ways: from the database, through the model's role as a view
        // would, and from the action's text. They have to agree for each stored value.
        EXPECT_EQ(database.model()->index(0).data(AnnouncementModel::ReadRole).toBool(), c.read);
        EXPECT_EQ(database.action()->text().toStdString(), c.read ? "Notifications" : "Notifications (New)");
        database.markRead(key);
        EXPECT_TRUE(database.isRead(key));
        EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications"));
        // Marking replaces the odd value with a plain 1, so the file is in order again for the
        // next start. QSettings in the same process sees the write without a sync.
        EXPECT_EQ(QSettings().value(group + QStringLiteral("/State")).toString(), QStringLiteral("1"));
    }
}

// A settings file that is no settings file at all: the announcement is new
// as on a first start, and the program carries on.
TEST_F(AnnouncementsTest, AnUnreadableSettingsFileCountsAsAFirstStart)
{
    // QFile::open creates a file but no folders, so the organisation folder has to be made first.
    QDir().mkpath(QFileInfo(file()).path());
    {
        // The block closes the file, and so writes it out, before the database is made.
        QFile garbage(file());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // A fixed pattern, the same on each run: 7, 138, 13 and so on. 131 is odd, so 256 steps
        // pass through every byte value once and the 4096 bytes hold each of them 16 times, NUL,
        // line ends and brackets included.
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 131 + 7) % 256));
        // A section header that is never closed and a line with nothing before its equals sign,
        // followed by the pattern bytes.
        garbage.write("[Announcements\n=\x01\x02State=\n");
        garbage.write(bytes);
    }
    const Announcement::Key key = ReleaseNotesAnnouncement(version("2.1.0")).key();
    AnnouncementDatabase database(nullptr);
    database.addAnnouncement(std::make_unique<ReleaseNotesAnnouncement>(version("2.1.0")));
    ASSERT_EQ(database.count(), 1);
    EXPECT_FALSE(database.isRead(key));
    EXPECT_TRUE(database.timestamp(key).isValid());
    EXPECT_TRUE(database.action()->isVisible());
    EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications (New)"));
    database.markRead(key);
    EXPECT_EQ(database.action()->text(), QStringLiteral("Notifications"));
}

// The release notes are announced for a page with something in it, not for
// an empty file or a folder of that name.
TEST(ReleaseNotesPage, OnlyAPageWithContentIsAnnounced)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.html"));
    const QString page = folder.filePath(QStringLiteral("page.html"));
    const QString named = folder.filePath(QStringLiteral("new_features.html"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, which leaves a page of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile written(page);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("<html><body><h1>New in this release</h1></body></html>");
    }
    ASSERT_TRUE(QDir().mkpath(named));
    // No path, a path to nothing, a file of zero bytes, a folder and a written page. The folder
    // exists and bears the name of a real page, so a check that asks merely whether the path
    // exists would let it through.
    const struct
    {
        QString path;
        bool announced;
    } cases[] = {
        {QString(), false}, {folder.filePath(QStringLiteral("missing.html")), false}, {empty, false},
        {named, false},     {page, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AboutDocuments::hasContent(c.path), c.announced);
    }
    // The build lays the shipped release notes beside the test program.
    AnnouncementDatabase database(nullptr);
    // Given the database, the documents file the release notes there themselves: count() is 1
    // below without any addAnnouncement in this test. Declared in this order, the database also
    // outlives them.
    AboutDocuments documents(&database);
    // Canonical paths, so links or ".." parts on either side make no difference.
    EXPECT_EQ(QFileInfo(documents.newFeaturesPath()).canonicalFilePath(),
              QFileInfo(ShellTest::binaryFolder() + QStringLiteral("/new_features/new_features.html")).canonicalFilePath());
    EXPECT_EQ(QFileInfo(documents.readMePath()).canonicalFilePath(),
              QFileInfo(ShellTest::binaryFolder() + QStringLiteral("/readme.html")).canonicalFilePath());
    EXPECT_EQ(database.count(), 1);
    EXPECT_TRUE(database.action()->isVisible());
}

using FeedServer = ShellTest::ReleaseFeedPeer;

// One release entry with a win32 download page. For "2.1.3" it gives version="2.1.3" and the notes
// "Notes of 2.1.3". The texts go in unescaped, so callers must pass none that XML would read as
// markup.
QByteArray feedRelease(const char *text, const char *page = "https://127.0.0.1/dl")
{
    return QByteArray("<release version=\"") + text + "\"><notes>Notes of " + text +
           "</notes><platform os=\"win32\"><downloadpage>" + page + "</downloadpage></platform></release>";
}

using ReleaseMonitorTest = GuidanceSettings;

TEST_F(ReleaseMonitorTest, ListsTheCheckersReleasesAndFilesOneAnnouncement)
{
    FeedServer server;
    ASSERT_NE(server.port(), 0) << "python3 comes from scripts/install-deps.sh";
    // Three feeds set apart by one trait each: finished releases together with a candidate, a
    // candidate alone, and a release whose download page is no web address.
    server.addFeed(QStringLiteral("feed.xml"), "<releases>" + feedRelease("2.1.3") + feedRelease("3.0.0") +
                                                   feedRelease("3.1.0 RC2") + "</releases>");
    server.addFeed(QStringLiteral("beta.xml"), "<releases>" + feedRelease("3.1.0 RC2") + "</releases>");
    server.addFeed(QStringLiteral("links.xml"), "<releases>" + feedRelease("2.1.4", "file:///bin/sh") + "</releases>");
    struct Case
    {
        QString path;
        bool beta;
        std::vector<SoftwareVersion> releases;
    };
    // The same feed stands in two rows that differ in the beta flag: false gives 2.1.3 and 3.0.0,
    // true adds 3.1.0 RC2. A feed that is missing ends like one with nothing to offer, with an
    // empty list.
    const std::vector<Case> cases = {
        {QStringLiteral("/feeds/feed.xml"), false, {version("2.1.3"), version("3.0.0")}},
        {QStringLiteral("/feeds/feed.xml"), true, {version("2.1.3"), version("3.0.0"), version("3.1.0 RC2")}},
        {QStringLiteral("/feeds/beta.xml"), false, {}},
        {QStringLiteral("/feeds/links.xml"), false, {version("2.1.4")}},
        {QStringLiteral("/feeds/missing.xml"), false, {}},
        {QStringLiteral("/short"), false, {}},
        {QStringLiteral("/big"), false, {version("2.1.5")}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.path.toStdString() + (row.beta ? " with betas" : ""));
        AnnouncementDatabase announcements(nullptr);
        // The last argument is asked for the beta choice. It refers to the row, which outlives the
        // monitor made inside the loop body.
        OnlineNotificationMonitor monitor(nullptr, &announcements, version("2.1.0"), server.url(row.path),
                                          [&] { return row.beta; });
        ASSERT_NE(monitor.versionChecker(), nullptr);
        // Connected before any event is processed, so an answer that arrives through the event
        // loop is counted. The wait ends with the first one or after 20 seconds.
        QSignalSpy read(monitor.versionChecker(), &VersionChecker::releaseDataAvailable);
        spinUntil([&] { return read.count() > 0; }, 20000);
        EXPECT_EQ(monitor.releases(), row.releases);
        EXPECT_EQ(monitor.action()->isVisible(), !row.releases.empty());
        EXPECT_EQ(monitor.action()->text(), QStringLiteral("New Release Available..."));
        // Three releases still make one announcement, whose key covers the whole list.
        EXPECT_EQ(announcements.count(), row.releases.empty() ? 0 : 1);
        if (!row.releases.empty()) {
            EXPECT_EQ(announcements.announcementAt(0)->uuid(), SoftwareReleaseAnnouncement::Uuid);
            EXPECT_EQ(announcements.announcementAt(0)->keyBytes(),
                      SoftwareReleaseAnnouncement::keyFor(version("2.1.0"), row.releases));
        }
        // The release itself stays in the list and is announced; what is held back is its file:
        // address, which the caller sees as an empty URL.
        if (row.path.endsWith(QLatin1String("links.xml"))) {
            EXPECT_TRUE(monitor.downloadUrl(version("2.1.4")).isEmpty()) << "only http and https are offered";
        } else if (!row.releases.empty() && row.path.startsWith(QLatin1String("/feeds"))) {
            EXPECT_EQ(monitor.downloadUrl(row.releases.front()), QUrl(QStringLiteral("https://127.0.0.1/dl")));
        }
    }
}

TEST_F(ReleaseMonitorTest, FeedAddressComesFromTheSettings)
{
    // An address that names http is kept as it is and gets the feed's file name. Further down a
    // bare host name is given https, and a file: address is turned down with an empty URL.
    VersionedSettings::instance().setValue(QLatin1String(OnlineNotificationMonitor::FeedServerSetting),
                                           QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(OnlineNotificationMonitor::configuredFeedUrl(),
              QUrl(QStringLiteral("http://127.0.0.1:9/orbisk_notifications.xml")));
    VersionedSettings::instance().setValue(QLatin1String(OnlineNotificationMonitor::FeedServerSetting), QString());
    EXPECT_TRUE(OnlineNotificationMonitor::configuredFeedUrl().isEmpty()) << "no server: the feed is not read";
    VersionedSettings::instance().setValue(QLatin1String(OnlineNotificationMonitor::FeedServerSetting),
                                           QStringLiteral("updates.example"));
    EXPECT_EQ(OnlineNotificationMonitor::configuredFeedUrl(),
              QUrl(QStringLiteral("https://updates.example/orbisk_notifications.xml")));
    VersionedSettings::instance().setValue(QLatin1String(OnlineNotificationMonitor::FeedServerSetting),
                                           QStringLiteral("file:///etc"));
    EXPECT_TRUE(OnlineNotificationMonitor::configuredFeedUrl().isEmpty());
    // The settings object is one shared instance, so removing the value at the end also keeps the
    // address from reaching whatever uses that instance next.
    VersionedSettings::instance().remove(QLatin1String(OnlineNotificationMonitor::FeedServerSetting), true);
    EXPECT_TRUE(OnlineNotificationMonitor::configuredFeedUrl().isEmpty());
}

TEST(StationSvgRenderersTest, OnlyTheTwoStationTypesHaveImages)
{
    StationSvgRenderers renderers;
    // A renderer exists for a known type from the start, but it is blank until reload(). Callers
    // therefore learn from the pointer whether a type has an image and from isValid() whether it
    // has been loaded. 112 lies between the two types and still gets null, so this is no range.
    EXPECT_NE(renderers.rendererFor(111), nullptr);
    EXPECT_NE(renderers.rendererFor(113), nullptr);
    EXPECT_NE(renderers.rendererFor(111), renderers.rendererFor(113));
    EXPECT_EQ(renderers.rendererFor(112), nullptr);
    EXPECT_FALSE(renderers.rendererFor(111)->isValid()) << "empty until reloaded";
    // The theme's search paths find the two images.
    renderers.reload();
    EXPECT_TRUE(renderers.rendererFor(111)->isValid());
    EXPECT_TRUE(renderers.rendererFor(113)->isValid());
}

// Help folders made beside a fake program folder, found through the working folder.
class HelpCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Takes the place of the help window and notes the page it would have opened, or the home
        // page when there is none. The runner holds this fixture's pointer, so TearDown has to
        // take it out before the fixture is gone.
        HelpCenter::setWindowRunner([this](const QUrl &page, const QUrl &home) {
            shown.push_back(page.isEmpty() ? home : page);
            if (nested)
                nested();
        });
    }
    void TearDown() override { HelpCenter::setWindowRunner(nullptr); }
    std::vector<QUrl> shown;
    // Run while the runner is active, which is the time the help center regards its window as
    // open.
    std::function<void()> nested;
};

TEST_F(HelpCenterTest, TopicsOpenTheirPagesAndTheStackGivesTheDefault)
{
    HelpCenter help;
    EXPECT_FALSE(help.action()->isEnabled());
    EXPECT_FALSE(help.action()->isVisible());
    EXPECT_EQ(help.action()->shortcut(), QKeySequence(QKeySequence::HelpContents));
    EXPECT_EQ(help.action()->text(), QStringLiteral("Help Center"));

    const QUrl home = HelpCenter::defaultPageUrl();
    EXPECT_TRUE(home.toLocalFile().endsWith(QLatin1String("/Default.htm")));
    // Four calls lead to a page and the others open nothing. In turn: the tagging page; home,
    // since "configure_tags" has no page; the scene editor page, since an empty topic takes the
    // top of the stack; and home again from the action once the stack is empty. The second
    // popTopic finds nothing to pop and does no harm.
    help.showTopic(QStringLiteral("scene_tagging"));
    help.showTopic(QStringLiteral("configure_tags"));
    help.pushTopic(QStringLiteral("scene_editor"));
    help.showTopic(QString());
    help.popTopic();
    help.popTopic();
    help.action()->setEnabled(true);
    help.action()->trigger();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].toLocalFile().endsWith(QLatin1String("/Topics/Scene Tagging.htm")));
    EXPECT_EQ(shown[1], home) << "a topic without a page opens the home page";
    EXPECT_TRUE(shown[2].toLocalFile().endsWith(QLatin1String("/Topics/Scene Editor.htm")));
    EXPECT_EQ(shown[3], home);

    // A request while the window shows does nothing.
    nested = [&] { help.showTopic(QStringLiteral("scene_editor")); };
    // The runner calls nested, which asks for another topic from inside this call. That request
    // must return without reaching the runner, so the count goes from 4 to 5. Were it let through,
    // nested would call itself without end.
    help.showTopic(QStringLiteral("scene_tagging"));
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_FALSE(help.busy());
}

TEST_F(HelpCenterTest, PagesResolveBesideTheProgramAboveItOrInTheWorkingFolder)
{
    // The build lays the shipped help beside the test programs: this runs
    // from a program folder of its own, with nothing beside it or above it.
    if (!ShellTest::inFolderChild()) {
        // The body runs in two processes. This half makes root/above/bin and starts the same test
        // from there; the child passes the check above and does the real work. The extra "above"
        // level keeps the parent folder inside the temporary root as well.
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("above/bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QString output;
        EXPECT_EQ(ShellTest::runTestFromFolder(bin, QStringLiteral("HelpCenterTest.PagesResolve*"), &output), 0)
            << output.toStdString();
        // GoogleTest also exits with 0 when a filter matches no test, so the summary line has to
        // show that one test ran. The filter carries the beginning of this test's name and must
        // change with it.
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    const QString program = QCoreApplication::applicationDirPath();
    const QString above = QDir(program).absoluteFilePath(QStringLiteral(".."));
    // Preconditions as well as checks: the end of the test deletes both help folders, so it must
    // not begin where one exists.
    ASSERT_FALSE(QDir(program).exists(QStringLiteral("help")));
    ASSERT_FALSE(QDir(above).exists(QStringLiteral("help")));
    // Neither folder: the working folder.
    EXPECT_EQ(HelpCenter::topicUrl(QStringLiteral("scene_tagging")).toLocalFile(),
              QDir::current().absoluteFilePath(QStringLiteral("Topics/Scene Tagging.htm")));
    // The order matters. With help in the folder above alone, that one is found; then the
    // program's own folder is added while the other is still there, and the expected path moves to
    // it, which shows that it comes first.
    for (const QString &base : {above, program}) {
        SCOPED_TRACE(base.toStdString());
        ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("help/Topics")));
        QFile(base + QStringLiteral("/help/Default.htm")).open(QIODevice::WriteOnly);
        // The page itself is never created, as topicUrl names the path without looking for the
        // file. "above" is spelled with "..", hence the canonical form on the expected side.
        EXPECT_EQ(HelpCenter::topicUrl(QStringLiteral("scene_tagging")).toLocalFile(),
                  QDir(base).canonicalPath() + QStringLiteral("/help/Topics/Scene Tagging.htm"));
        EXPECT_TRUE(QFileInfo::exists(HelpCenter::defaultPageUrl().toLocalFile()));
    }
    QDir(program + QStringLiteral("/help")).removeRecursively();
    QDir(above + QStringLiteral("/help")).removeRecursively();
    // topicUrl answers an unknown topic with an empty URL. Going to the home page instead is left
    // to showTopic.
    EXPECT_TRUE(HelpCenter::topicUrl(QStringLiteral("nothing")).isEmpty());
}

} // namespace
