/*
 * Checks how OnlineFixtureLibrary refreshes its list files and fetches single definitions, and how
 * OnlineFixtureLibraryModel shows the index beside the local fixtures. Some tests run against an
 * nginx peer that logs requests; the others use a closed port or a small listener in the test's
 * own thread. Making a library starts the list requests, so a test prepares files and ETags first,
 * makes the library, lets five replies settle and only then looks at the results. The files and
 * their ETags must change together or not at all, which most checks come back to.
 */
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"

#include "fixture_library_test_support.h"

#include "os/durable_file.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/progress_handler.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace LibraryTestSupport;

namespace {

// The ETags live in the process-wide settings and not in the test's temporary folders, so they are
// cleared on both sides of a test.
class OnlineLibraryTest : public LibraryTest
{
protected:
    void SetUp() override { clearEtags(); }
    void TearDown() override { clearEtags(); }
    static void clearEtags()
    {
        for (const QString &relative : OnlineFixtureLibrary::listFiles())
            VersionedSettings::instance().remove(relative, true);
    }
    // Gives an empty string when no ETag is stored, which the tests use to check that none was
    // kept.
    static QString etag(const QString &relative)
    {
        return VersionedSettings::instance().value(relative).toString();
    }
    static int settle(OnlineFixtureLibrary &library, int replies)
    {
        return onlineTestSettle(library, replies);
    }
    static QStringList indexNames(OnlineFixtureLibrary &library) { return onlineTestIndexNames(library); }
};

TEST_F(OnlineLibraryTest, ListFilesAreFetchedConditionallyAndStoredWhole)
{
    QTemporaryDir serverRoot;
    OnlineLibraryPeer peer(serverRoot.path());
    ASSERT_TRUE(peer.accepting()) << "nginx did not start";
    const QString local = downloads() + "/fixtures";
    // A local colours file whose ETag the server does not know, and an empty
    // colours file on the server.
    QDir().mkpath(local);
    // Old content with an ETag the server does not know brings a full answer, here with an empty
    // body. The file and the ETag "kept" must both survive it.
    OnlineLibraryPeer::put(local + "/colours.txt", "old colours");
    VersionedSettings::instance().setValue("/fixtures/colours.txt", "kept");
    // An ETag without its file must not be sent: a 304 would then leave the library with no file
    // at all. The log shows this as empty brackets.
    VersionedSettings::instance().setValue("/fixtures/functions.txt", "stale");
    QFile::remove(local + "/functions.txt");

    {
        OnlineFixtureLibrary library(peer.address(), system(), user(), downloads());
        // Attached right after the construction, before the event loop runs, so it sees the errors
        // of all five replies.
        QSignalSpy errors(&library, &OnlineFixtureLibrary::onlineFixtureLibraryError);
        EXPECT_EQ(settle(library, 5), 5);
        EXPECT_TRUE(QFileInfo(downloads() + "/gobos").isDir());
        EXPECT_EQ(errors.count(), 1) << "the redirect away from the server";
        EXPECT_EQ(indexNames(library), (QStringList{"Spot", "Evil", "Encoded"})) << "only rows with orbisk=1";
    }
    const QStringList first = peer.log();
    EXPECT_TRUE(first.contains("/fixture_library/v4/fixtures/functions.txt []"))
        << "no local file, no ETag: " << first.join('\n').toStdString();
    EXPECT_TRUE(first.contains("/fixture_library/v4/fixtures/colours.txt [kept]"));
    EXPECT_EQ(contents(local + "/functions.txt"), QByteArray("Intensity = i\n"));
    EXPECT_EQ(etag("/fixtures/functions.txt"), QStringLiteral("\"fn1\"")) << "-gzip is removed";
    EXPECT_EQ(contents(local + "/colours.txt"), QByteArray("old colours")) << "an empty body stores nothing";
    EXPECT_EQ(etag("/fixtures/colours.txt"), QStringLiteral("kept"));
    EXPECT_FALSE(QFileInfo::exists(local + "/huecomponents.txt")) << "redirected elsewhere";
    EXPECT_TRUE(etag("/fixtures/huecomponents.txt").isEmpty());
    // This ETag is not a fixed value, so it is read back here and compared with what the second
    // start sends.
    const QString manufacturersTag = etag("/fixtures/manufacturers.txt");
    EXPECT_FALSE(manufacturersTag.isEmpty());
    EXPECT_EQ(contents(local + "/fixture_index.sqlite"),
              contents(peer.file("/fixtures/fixture_index.sqlite")));

    // The next start sends what it holds; an unchanged file answers 304.
    OnlineLibraryPeer::put(local + "/manufacturers.txt", "edited locally");
    {
        OnlineFixtureLibrary library(peer.address(), system(), user(), downloads());
        EXPECT_EQ(settle(library, 5), 5);
    }
    // The log goes on from the first start, so its earlier entries are skipped to leave the
    // requests of the second.
    const QStringList second = peer.log().mid(first.size());
    EXPECT_TRUE(second.contains("/fixture_library/v4/fixtures/functions.txt [\"fn1\"]"))
        << second.join('\n').toStdString();
    EXPECT_TRUE(second.contains("/fixture_library/v4/fixtures/manufacturers.txt [" + manufacturersTag + "]"));
    EXPECT_EQ(contents(local + "/manufacturers.txt"), QByteArray("edited locally")) << "304 keeps the file";
    EXPECT_EQ(etag("/fixtures/manufacturers.txt"), manufacturersTag);
}

TEST_F(OnlineLibraryTest, DownloadFixtureStoresInsideTheDownloadsFolderOnly)
{
    QTemporaryDir serverRoot;
    OnlineLibraryPeer peer(serverRoot.path());
    ASSERT_TRUE(peer.accepting()) << "nginx did not start";
    // The second name is there to give a manufacturer folder with dots in it, which the last
    // refused case asks for.
    write(system() + "/fixtures/manufacturers.txt", "Acme Lighting = 42\nDotted.. = 43\n");
    write(system() + "/fixtures/functions.txt", FUNCTIONS);
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);

    OnlineFixtureLibrary online(peer.address(), system(), user(), downloads());
    QSignalSpy downloaded(&online, &OnlineFixtureLibrary::newFixtureDownloaded);
    // There is no local index in this test. It arrives with the list replies, and
    // downloadFixture() can't look up a key before that.
    settle(online, 5);

    QStringList texts;
    // The last argument is handed back to the callbacks as their user pointer, which is how the
    // lambda without captures reaches texts.
    ProgressHandler progress([](uint64_t, uint64_t, void *) {},
                             [](const QString &text, const QString &, void *user) {
                                 static_cast<QStringList *>(user)->append(text);
                             },
                             &texts);
    const QString path = online.downloadFixture(library, FixtureModelKey(42, 3, 0), &progress);
    EXPECT_EQ(path, downloads() + "/fixtures/acme_lighting/spot.txt");
    EXPECT_EQ(contents(path), definition("Spot", 42, 3));
    // An ASSERT, because the next line takes the first element of the list.
    ASSERT_EQ(downloaded.count(), 1);
    EXPECT_EQ(downloaded.first().first().toString(), path);
    EXPECT_TRUE(texts.contains("Downloading spot.txt"));
    EXPECT_TRUE(library.importFile(path));

    struct Case
    {
        FixtureModelKey key;
        const char *why;
    };
    const Case refused[] = {{FixtureModelKey(42, 4, 0), "a file name with .."},
                            {FixtureModelKey(42, 6, 0), "a file name with an encoded slash"},
                            {FixtureModelKey(42, 9, 0), "a key the index lacks"},
                            {FixtureModelKey(43, 1, 0), "a manufacturer folder with .."}};
    for (const Case &c : refused)
        EXPECT_EQ(online.downloadFixture(library, c.key), QString()) << c.why;
    // Seen from fixtures/acme_lighting, "../evil.txt" would land in fixtures and "../../evil.txt"
    // in the downloads folder itself, so both places are looked at.
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(downloads() + "/fixtures/evil.txt"));
}

TEST_F(OnlineLibraryTest, UnreachableServerKeepsTheLocalCopy)
{
    QDir().mkpath(downloads() + "/fixtures");
    ASSERT_TRUE(onlineTestBuildIndex(downloads() + "/fixtures/fixture_index.sqlite", false));
    VersionedSettings::instance().setValue("/fixtures/fixture_index.sqlite", "local");
    const QByteArray before = contents(downloads() + "/fixtures/fixture_index.sqlite");
    // Nothing listens on the free port, so each of the requests is refused at once and no server
    // is needed.
    OnlineFixtureLibrary library(QStringLiteral("http://127.0.0.1:%1").arg(onlineTestFreePort()), system(),
                                 user(), downloads());
    QSignalSpy errors(&library, &OnlineFixtureLibrary::onlineFixtureLibraryError);
    EXPECT_EQ(settle(library, 5), 5);
    EXPECT_EQ(errors.count(), 1) << "only the index raises the error";
    // The same four names as before the failed refresh show that the local index is open and in
    // use.
    EXPECT_EQ(indexNames(library), (QStringList{"Spot", "Evil", "Hidden", "Encoded"}))
        << "without the orbisk column every row is listed";
    EXPECT_EQ(contents(downloads() + "/fixtures/fixture_index.sqlite"), before);
    EXPECT_EQ(etag("/fixtures/fixture_index.sqlite"), QStringLiteral("local"));
}

// A secure server's five lists are asked for, also by the process's first
// secure library, which sets the TLS library up first; one that goes at once
// ends cleanly.
TEST_F(OnlineLibraryTest, ASecureServerIsAskedForEveryListAndALibraryGoneAtOnceEndsCleanly)
{
    // Takes each connection, notes whether it opens with a TLS handshake
    // record, and closes it.
    QTcpServer secure;
    ASSERT_TRUE(secure.listen(QHostAddress::LocalHost));
    int hellos = 0;
    QObject::connect(&secure, &QTcpServer::newConnection, &secure, [&] {
        while (QTcpSocket *socket = secure.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&hellos, socket] {
                // The first byte of a TLS connection is the record type, 0x16 for a handshake,
                // while plain http would start with the letter of its method. The rest is left
                // unread and the connection closed, so the handshake can't succeed.
                if (socket->read(1) == QByteArray(1, '\x16'))
                    ++hellos;
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QString address = QStringLiteral("https://127.0.0.1:%1").arg(secure.serverPort());
    OnlineFixtureLibrary library(address, system(), user(), downloads());
    EXPECT_EQ(settle(library, 5), 5) << "every list asked for and answered, here with a failed handshake";
    // At least one and not five, since how many connections the requests are spread over is up to
    // the client.
    EXPECT_GE(hellos, 1) << "asked for over TLS";

    {
        // Destroyed at the end of the block with its requests just started. The event loop then
        // runs for up to 100 ms, so that anything still queued for the gone library would be
        // delivered here.
        OnlineFixtureLibrary gone(address, system(), user(), downloads());
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

TEST_F(OnlineLibraryTest, ASilentServerEndsTheDownloadAndKeepsTheStoredFile)
{
    // Accepts every connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Holding the sockets keeps the connections open without an answer; a closed one would end the
    // download by an error instead of the timeout. They are declared after the listener and so
    // destroyed before it.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held.emplace_back(socket);
    });
    write(system() + "/fixtures/manufacturers.txt", "Acme Lighting = 42\n");
    write(system() + "/fixtures/functions.txt", FUNCTIONS);
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    QDir().mkpath(downloads() + "/fixtures/acme_lighting");
    // The server sends no index, so the key can only be found in a local one.
    ASSERT_TRUE(onlineTestBuildIndex(downloads() + "/fixtures/fixture_index.sqlite", false));
    const QString stored = downloads() + "/fixtures/acme_lighting/spot.txt";
    write(stored, "kept definition");

    OnlineFixtureLibrary online(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), system(),
                                user(), downloads());
    // Shortens the wait for this library alone; the constant checked at the end stays as it is.
    online.setDownloadTimeout(300);
    QSignalSpy downloaded(&online, &OnlineFixtureLibrary::newFixtureDownloaded);
    EXPECT_EQ(online.downloadFixture(library, FixtureModelKey(42, 3, 0)), QString());
    EXPECT_FALSE(held.empty()) << "the server took the request";
    EXPECT_EQ(downloaded.count(), 0);
    EXPECT_EQ(contents(stored), QByteArray("kept definition"));
    EXPECT_EQ(OnlineFixtureLibrary::DOWNLOAD_TIMEOUT, 20000);
}

TEST_F(OnlineLibraryTest, ModelShowsModesLocalCopiesAndTriStateChecks)
{
    write(system() + "/fixtures/manufacturers.txt", "Maker = 42\nOther = 43\n");
    write(system() + "/fixtures/functions.txt", FUNCTIONS);
    // Local copies of models 3 to 5 all have personality 3 and generator 1.2. Model 6 has neither
    // line, and model 7 of the index has no local copy.
    for (int model : {3, 4, 5})
        write(system() + QString("/fixtures/maker/m%1.txt").arg(model),
              definition("Local", 42, model, "personality = 3\ngenerator = 1.2\n"));
    write(system() + "/fixtures/maker/m6.txt", definition("Unversioned", 42, 6));
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);

    QDir().mkpath(downloads() + "/fixtures");
    // The sixth and seventh values are compared with the local personality and generator, the
    // generator first. Against 3 and 1.2, the row with 4 and 0x0102 is newer, 4 and 0x0101 is not
    // although 4 is above 3, and 3 and 0x0103 is newer again.
    ASSERT_TRUE(onlineTestBuildIndex(downloads() + "/fixtures/fixture_index.sqlite", false,
                                     "[(42, 3, 0, 'Newer Revision', 'a.txt', 4, 0x0102, 5, ''),"
                                     " (42, 4, 0, 'Older Generator', 'b.txt', 4, 0x0101, 5, ''),"
                                     " (42, 5, 0, 'Newer Generator', 'c.txt', 3, 0x0103, 5, ''),"
                                     " (42, 6, 0, 'Unversioned', 'd.txt', 1, 1, 5, ''),"
                                     " (42, 7, 0, 'Absent', 'e.txt', 1, 1, 5, ''),"
                                     " (43, 10, 0, 'Mover Basic', 'm0.txt', 1, 1, 6, 'Basic'),"
                                     " (43, 10, 1, 'Mover Extended', 'm1.txt', 1, 1, 6, 'Extended')]"));
    OnlineFixtureLibrary online(QStringLiteral("http://127.0.0.1:%1").arg(onlineTestFreePort()), system(),
                                user(), downloads());
    settle(online, 5);
    // The model works on pointers to both libraries, so it is declared after them and destroyed
    // first.
    OnlineFixtureLibraryModel model(&library, &online);
    // Checks the model's structure and signals along with everything below and, set to Fatal,
    // aborts the run at the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy allStates(&model, &OnlineFixtureLibraryModel::allItemsCheckedStateChanged);

    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Update Available"));
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex maker = model.index(0, 0);
    EXPECT_EQ(maker.data().toString(), QStringLiteral("Maker"));
    struct Status
    {
        const char *name;
        const char *status;
        bool update;
    };
    // The star stands for an available update. A local copy without version lines counts as older
    // than any listed one, and an absent fixture has no update, just an empty status.
    const Status statuses[] = {{"Newer Revision", "Local*", true},
                               {"Older Generator", "Local", false},
                               {"Newer Generator", "Local*", true},
                               {"Unversioned", "Local*", true},
                               {"Absent", "", false}};
    ASSERT_EQ(model.rowCount(maker), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(model.index(row, 0, maker).data().toString(), QString(statuses[row].name));
        EXPECT_EQ(model.index(row, 2, maker).data().toString(), QString(statuses[row].status))
            << statuses[row].name;
        // The roles are used here as plain numbers: 268 gives the update flag, 258 the key and 269
        // the mode name. Renumbering the roles in the model would break these checks.
        EXPECT_EQ(model.index(row, 0, maker).data(268).toBool(), statuses[row].update) << statuses[row].name;
    }
    EXPECT_EQ(model.index(4, 1, maker).data().toString(), QStringLiteral("e.txt"));
    EXPECT_EQ(model.index(4, 0, maker).data(258).value<FixtureModelKey>(), FixtureModelKey(42, 7, 0));
    EXPECT_EQ(model.flags(model.index(4, 0, maker)) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.flags(model.index(4, 1, maker)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    const QModelIndex other = model.index(1, 0);
    ASSERT_EQ(model.rowCount(other), 1);
    // A fixture with two modes becomes a row of its own with the modes beneath it. The file name
    // and key then belong to the mode rows, so the file column of the parent is empty. Fixtures
    // with one mode have no such level.
    const QModelIndex mover = model.index(0, 0, other);
    EXPECT_EQ(mover.data().toString(), QStringLiteral("Mover"));
    EXPECT_EQ(model.index(0, 1, other).data().toString(), QString());
    ASSERT_EQ(model.rowCount(mover), 2);
    EXPECT_EQ(model.index(0, 0, mover).data().toString(), QStringLiteral("Basic"));
    EXPECT_EQ(model.index(0, 1, mover).data().toString(), QStringLiteral("m0.txt"));
    EXPECT_EQ(model.index(1, 0, mover).data().toString(), QStringLiteral("Extended"));
    EXPECT_EQ(model.index(1, 0, mover).data(269).toString(), QStringLiteral("Extended"));
    EXPECT_EQ(model.index(1, 0, mover).data(258).value<FixtureModelKey>(), FixtureModelKey(43, 10, 1));

    auto state = [](const QModelIndex &index) { return index.data(Qt::CheckStateRole).toInt(); };
    // One of five rows is checked, so the manufacturer and the model as a whole are partly
    // checked; the 1 from allItemsChecked() equals Qt::PartiallyChecked.
    EXPECT_TRUE(model.setData(model.index(4, 0, maker), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(state(maker), Qt::PartiallyChecked);
    EXPECT_EQ(allStates.count(), 1);
    EXPECT_EQ(model.allItemsChecked(), 1);
    EXPECT_TRUE(model.setData(mover, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(state(model.index(1, 0, mover)), Qt::Checked) << "checks go down";
    EXPECT_EQ(state(other), Qt::Checked) << "and up to a manufacturer with one row";
    // Only the first column takes a check, and only through the check state role. Other attempts
    // must return false.
    EXPECT_FALSE(model.setData(model.index(0, 1, maker), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(maker, true, Qt::EditRole));

    // The numbers are those of Qt::CheckState: 2 checks every row, 0 further down clears them all.
    model.setAllChecked(2);
    EXPECT_EQ(state(model.index(0, 0, maker)), Qt::Checked);
    // Clearing one of the two modes turns both levels above it to partly checked, so a change has
    // to travel up through the whole chain and not just to the parent.
    EXPECT_TRUE(model.setData(model.index(0, 0, mover), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(state(mover), Qt::PartiallyChecked);
    EXPECT_EQ(state(other), Qt::PartiallyChecked);
    EXPECT_EQ(model.allItemsChecked(), 1);
    model.setAllChecked(0);
    for (const QModelIndex &index : {maker, other, mover, model.index(1, 0, mover), model.index(3, 0, maker)})
        EXPECT_EQ(state(index), Qt::Unchecked);
}

TEST_F(OnlineLibraryTest, FailedStoreKeepsTheOldFilesAndTheirEtags)
{
    QTemporaryDir serverRoot;
    OnlineLibraryPeer peer(serverRoot.path());
    ASSERT_TRUE(peer.accepting()) << "nginx did not start";
    const QString local = downloads() + "/fixtures";
    QDir().mkpath(local);
    OnlineLibraryPeer::put(local + "/functions.txt", "old functions");
    VersionedSettings::instance().setValue("/fixtures/functions.txt", "old");
    ASSERT_TRUE(onlineTestBuildIndex(local + "/fixture_index.sqlite", false));
    const QByteArray oldIndex = contents(local + "/fixture_index.sqlite");

    // Starts from the real file calls and replaces rename alone, so the new content is still
    // written and the store fails at its last step, with errno set as a real call would do.
    Os::DurableFileCalls failing = Os::systemFileCalls();
    failing.rename = [](const char *, const char *) {
        errno = EIO;
        return -1;
    };
    // The table is installed by pointer for the whole process and failing is a local, so it has to
    // be taken out again before the test returns. Use no ASSERT in between, as its early return
    // would skip the reset.
    Os::setDurableFileCalls(&failing);
    {
        OnlineFixtureLibrary library(peer.address(), system(), user(), downloads());
        EXPECT_EQ(settle(library, 5), 5);
        // The server's index would list three names, the old one lists four, so the count tells
        // which is open.
        EXPECT_EQ(indexNames(library).size(), 4) << "the old index stays open";
    }
    Os::setDurableFileCalls(nullptr);

    EXPECT_EQ(contents(local + "/functions.txt"), QByteArray("old functions"));
    EXPECT_EQ(etag("/fixtures/functions.txt"), QStringLiteral("old"));
    EXPECT_EQ(contents(local + "/fixture_index.sqlite"), oldIndex);
    // None was stored for the index before, and the one the server sent must not be kept. With it
    // the next start could be answered 304 and stay on the old index.
    EXPECT_TRUE(etag("/fixtures/fixture_index.sqlite").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(local + "/manufacturers.txt"));
    for (const QString &name : QDir(local).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(Os::isDurableTempName(name)) << name.toStdString();
}

} // namespace

// Two libraries at once (the engine's and a wizard's) each keep their own
// index, and neither touches a default connection someone else holds.
TEST_F(OnlineLibraryTest, TwoLibrariesAtOnceKeepTheirOwnIndexes)
{
    QTemporaryDir other;
    const QString otherDownloads = other.path() + "/downloads";
    QDir().mkpath(downloads() + "/fixtures");
    QDir().mkpath(otherDownloads + "/fixtures");
    // One index with the orbisk column and one without list three and four names, so a mix-up
    // between the two libraries would show at once.
    ASSERT_TRUE(onlineTestBuildIndex(downloads() + "/fixtures/fixture_index.sqlite", true));
    ASSERT_TRUE(onlineTestBuildIndex(otherDownloads + "/fixtures/fixture_index.sqlite", false));
    // Added without a name, this becomes Qt's default connection. A library that used the default
    // one for its index would replace or close it.
    QSqlDatabase held = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    held.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(held.open());

    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(onlineTestFreePort());
    OnlineFixtureLibrary first(closed, system(), user(), downloads());
    const QStringList firstNames{"Spot", "Evil", "Encoded"};
    EXPECT_EQ(indexNames(first), firstNames);
    {
        OnlineFixtureLibrary second(closed, system(), user(), otherDownloads);
        EXPECT_EQ(indexNames(second), (QStringList{"Spot", "Evil", "Hidden", "Encoded"}));
        EXPECT_EQ(indexNames(first), firstNames) << "the second did not take the first one's index";
        // Both libraries' list requests answered while both are open.
        settle(second, 5);
    }
    EXPECT_EQ(indexNames(first), firstNames) << "the second's end closed nothing of the first";
    // Runs the first library's query once more, which needs a connection that is still open and
    // not just names read earlier.
    EXPECT_TRUE(first.indexQuery().exec(first.indexQuery().lastQuery()));
    EXPECT_TRUE(held.isOpen()) << "the default connection is left to its owner";
    EXPECT_EQ(held.databaseName(), QStringLiteral(":memory:"));
    // The handle is closed and let go before the removal, because Qt expects no QSqlDatabase to
    // refer to a connection that is removed. Otherwise the default connection would stay behind
    // for later tests.
    held.close();
    held = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}
