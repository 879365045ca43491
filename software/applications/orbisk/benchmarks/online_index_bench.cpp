// The online library's index query over an index the size of the server's,
// against the same SELECT stepped through SQLite's own interface.

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// One row in ten is written with orbisk 0, so 18000 of these 20000 rows pass the orbisk=1 test of
// the reference SELECT.
constexpr int indexBenchRows = 20000;

// The order of the members matters. The folder must exist before its path goes into the
// environment, the environment must be set before the application and the libraries are built, and
// destruction in reverse order drops both libraries before the application and the folder.
struct IndexBenchSetup
{
    // The settings the library reads stay inside the temporary folder.
    QTemporaryDir root;
    // Done as a member initialiser so that it runs before app is constructed; a statement in the
    // constructor body would come after that.
    bool configured = qputenv("XDG_CONFIG_HOME", root.path().toLocal8Bit());
    // QCoreApplication keeps references to argc and argv, so they are members that live as long as
    // app.
    int argc = 1;
    char name[16] = "orbisk_bench";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<FixtureLibrary> library;
    std::unique_ptr<OnlineFixtureLibrary> online;

    // Lies below the same downloads folder that both libraries are given, so the file written here
    // is in their tree. The reader connection and the SQLite reference open it by this path too.
    QString indexPath() const { return root.path() + QStringLiteral("/downloads/fixtures/fixture_index.sqlite"); }

    IndexBenchSetup()
    {
        // SQLite creates a missing database file but not the folders above it.
        QDir().mkpath(root.path() + QStringLiteral("/downloads/fixtures"));
        {
            // The inner block destroys db and q before removeDatabase is called; Qt warns that a
            // connection is still in use while such objects exist.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_writer"));
            db.setDatabaseName(indexPath());
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, name TEXT, "
                                  "filename TEXT, revision INTEGER, generatorRev INTEGER, class INTEGER, "
                                  "modeName TEXT, orbisk INTEGER)"));
            // One transaction around all the inserts; otherwise each of the 20000 would be
            // committed to disk on its own.
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO fixtures VALUES (?,?,?,?,?,?,?,?,?,?)"));
            // Three rows in a row share a model and differ in mode, and 3000 rows share a manuId.
            // Row 3004, for example, gets manuId 2, modelId 1, modeId 1, the name "Fixture 1001
            // Mode 1", revision 2, class 1 and orbisk 1.
            for (int i = 0; i < indexBenchRows; ++i) {
                const int mode = i % 3;
                // The values are bound by position, so their order must stay that of the columns
                // in CREATE TABLE. Each exec starts the positions again from the first.
                for (const QVariant &v :
                     {QVariant(1 + i / 3000), QVariant((i / 3) % 1000), QVariant(mode),
                      QVariant(QStringLiteral("Fixture %1 Mode %2").arg(i / 3).arg(mode)),
                      QVariant(QStringLiteral("fixture_%1_%2.txt").arg(i / 3).arg(mode)), QVariant(1 + i % 7),
                      QVariant(0x0102), QVariant(i % 11), QVariant(QStringLiteral("Mode %1").arg(mode)),
                      QVariant(i % 10 ? 1 : 0)})
                    q.addBindValue(v);
                q.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_writer"));

        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        // Port 0 lets the system choose a free port. The number has to be read before close, as a
        // server that no longer listens reports 0. The address then has no listener, so the online
        // library gets no answer from a real server.
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        library = std::make_unique<FixtureLibrary>(root.path() + "/system", root.path() + "/user",
                                                   root.path() + "/downloads");
        library->load(nullptr);
        // Made only after the rows are committed and the writer's connection is gone, so the index
        // file is complete by now.
        online = std::make_unique<OnlineFixtureLibrary>(closed, root.path() + "/system", root.path() + "/user",
                                                        root.path() + "/downloads");
    }
};

IndexBenchSetup &indexBenchSetup()
{
    // Built at the first call and shared by the benchmarks in this group. Each of them calls this
    // before its timed loop, so filling the table is not part of a figure.
    static IndexBenchSetup setup;
    return setup;
}

// Walks a query that was executed beforehand, so neither preparing nor executing is timed. Going
// back with first needs a query that is not forward-only.
void BM_IndexQueryRows(benchmark::State &state)
{
    // This is the library's own query and not a copy, so the walk moves its current row.
    QSqlQuery &query = indexBenchSetup().online->indexQuery();
    int64_t rows = 0;
    for (auto _ : state) {
        for (bool valid = query.first(); valid; valid = query.next()) {
            for (int column = 0; column < 9; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
    }
    // The rows are summed over all iterations, which makes the items figure rows per second.
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_IndexQueryRows)->Unit(benchmark::kMillisecond);

// Executing the held query's text again, as a new index download does, and
// walking it once: the like-for-like figure for the reference below.
void BM_IndexQueryExecute(benchmark::State &state)
{
    // Taking the text from the library keeps this benchmark in step with the library's query. The
    // reference below has its own copy of the SELECT and must be changed by hand.
    const QString text = indexBenchSetup().online->indexQuery().lastQuery();
    // The library keeps its connection to itself: a reader of the same file
    // through the same driver.
    QSqlDatabase index = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_reader"));
    index.setDatabaseName(indexBenchSetup().indexPath());
    // Connection options take effect only when set before open.
    index.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    index.open();
    int64_t rows = 0;
    for (auto _ : state) {
        QSqlQuery query(index);
        // Must be set before exec. It spares Qt from keeping the rows already passed, which this
        // single walk does not need.
        query.setForwardOnly(true);
        query.exec(text);
        while (query.next()) {
            for (int column = 0; column < 9; ++column)
                benchmark::DoNotOptimize(query.value(column));
            ++rows;
        }
    }
    index.close();
    // The handle itself counts as a user of the connection, so it is replaced by an empty one
    // before the connection is removed by name.
    index = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_reader"));
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_IndexQueryExecute)->Unit(benchmark::kMillisecond);

// The reference: the same rows and columns read straight from SQLite.
void BM_IndexQueryRowsSqliteReference(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(indexBenchSetup().indexPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT manuId, modelId, modeId, name, filename, revision, generatorRev, class, modeName "
                       "FROM fixtures WHERE orbisk=1",
                       -1, &statement, nullptr);
    int64_t rows = 0;
    for (auto _ : state) {
        // Puts the statement back at its first row for every iteration. It is prepared once
        // outside the loop, so unlike the benchmark above this one does not time the preparing.
        sqlite3_reset(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Columns 0 to 2 and 5 to 7 hold integers. The texts at 3, 4 and 8 are made into
            // QStrings, so the cost of building strings is counted here as well.
            for (int column : {0, 1, 2, 5, 6, 7})
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
            for (int column : {3, 4, 8})
                benchmark::DoNotOptimize(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                    sqlite3_column_bytes(statement, column)));
            ++rows;
        }
    }
    state.SetItemsProcessed(rows);
    // The statement must go first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_IndexQueryRowsSqliteReference)->Unit(benchmark::kMillisecond);

void BM_OnlineModelRebuild(benchmark::State &state)
{
    IndexBenchSetup &setup = indexBenchSetup();
    OnlineFixtureLibraryModel model(setup.library.get(), setup.online.get());
    for (auto _ : state)
        model.rebuild();
    // Counts 20000 * 9 / 10 = 18000 rows for each rebuild, the rows with orbisk 1. The cast comes
    // first so that the product is formed in 64 bits.
    state.SetItemsProcessed(int64_t(state.iterations()) * indexBenchRows * 9 / 10);
}
BENCHMARK(BM_OnlineModelRebuild)->Unit(benchmark::kMillisecond);

} // namespace
