#include "lx_objects/util/fixture_library_constants.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FixtureLibrary, LastTwoPathPartsGiveFolderAndFile)
{
    const struct {
        const char *path;
        const char *folder; // null: no match
        const char *file;
    } cases[] = {
        {"/fixtures/abc.txt", "fixtures", "abc.txt"},
        {"/library/v2/fixtures/abc.txt", "fixtures", "abc.txt"},
        {"gobos/g1.png", "gobos", "g1.png"},
        {"abc.txt", nullptr, nullptr},
        {"/abc.txt", nullptr, nullptr},
        {"fixtures/", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const QRegularExpressionMatch m = LastTwoPathPartsPattern.match(QString::fromLatin1(c.path));
        ASSERT_EQ(m.hasMatch(), c.folder != nullptr) << c.path;
        if (c.folder) {
            EXPECT_EQ(m.captured(1), QLatin1String(c.folder)) << c.path;
            EXPECT_EQ(m.captured(2), QLatin1String(c.file)) << c.path;
        }
    }
}

TEST(FixtureLibrary, DownloadKinds)
{
    using namespace FixtureDownloads;
    EXPECT_TRUE(replacesIndex(QStringLiteral("/fixtures/fixture_index.sqlite")));
    EXPECT_FALSE(isFixtureDefinition(QStringLiteral("/fixtures/fixture_index.sqlite")));
    EXPECT_FALSE(replacesIndex(QStringLiteral("/fixtures/colours.txt")));
    for (const QString *table : {&ColoursFilePath, &FunctionsFilePath, &HueComponentsFilePath, &ManufacturersFilePath})
        EXPECT_FALSE(isFixtureDefinition(*table)) << table->toStdString();
    EXPECT_TRUE(isFixtureDefinition(QStringLiteral("/fixtures/acme/spot.xml")));
    EXPECT_EQ(storedETag(QStringLiteral("\"abc\"-gzip")), QStringLiteral("\"abc\""));
    EXPECT_EQ(storedETag(QStringLiteral("\"abc\"")), QStringLiteral("\"abc\""));
}

TEST(FixtureLibrary, DownloadTargetsStayInsideTheLibrary)
{
    using namespace FixtureDownloads;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = QDir(root.path()).absolutePath();

    const Target ok = targetPath(root.path(), QStringLiteral("/fixtures/spot.xml"));
    EXPECT_TRUE(ok.error.isEmpty());
    EXPECT_EQ(ok.folder, QStringLiteral("fixtures"));
    EXPECT_EQ(ok.filePath, base + QStringLiteral("/fixtures/spot.xml"));

    for (const char *bad : {"/fixtures/..", "/../passwd", "/..\\..\\x/spot.xml", "/fixtures/..\\..\\spot.xml",
                            "/fixtures/a\\b.xml", "/a/..b", "spot.xml", ""}) {
        const Target t = targetPath(root.path(), QString::fromLatin1(bad));
        EXPECT_FALSE(t.error.isEmpty()) << bad;
        EXPECT_TRUE(t.filePath.isEmpty()) << bad;
    }
    EXPECT_FALSE(targetPath(QString(), QStringLiteral("/fixtures/spot.xml")).error.isEmpty());
}

// The index is built by Python's own sqlite3 module and read through Qt's driver.
TEST(FixtureLibrary, FixtureFileQueryRunsOnTheIndex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString indexPath = dir.path() + FixtureIndexPath;
    ASSERT_TRUE(QDir().mkpath(dir.path() + QLatin1Char('/') + FixturesFolderName));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys\n"
                                 "db = sqlite3.connect(sys.argv[1])\n"
                                 "db.execute('CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId "
                                 "INTEGER, filename TEXT)')\n"
                                 "db.executemany('INSERT INTO fixtures VALUES (?, ?, ?, ?)', [(1, 2, 3, "
                                 "'acme/spot.xml'), (1, 2, 4, 'acme/spot_16bit.xml'), (3, 2, 1, 'other/wash.xml')])\n"
                                 "db.commit()\n"),
                  indexPath});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture_index_test"));
        db.setDatabaseName(indexPath);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        const auto fileOf = [&db](int manu, int model, int mode) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.prepare(FixtureFileQuery)) << q.lastError().text().toStdString();
            q.addBindValue(manu);
            q.addBindValue(model);
            q.addBindValue(mode);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            return q.next() ? q.value(0).toString() : QString();
        };
        EXPECT_EQ(fileOf(1, 2, 3), QStringLiteral("acme/spot.xml"));
        EXPECT_EQ(fileOf(1, 2, 4), QStringLiteral("acme/spot_16bit.xml"));
        // The order of the bound ids matters: (2, 3, 1) is not (3, 2, 1).
        EXPECT_EQ(fileOf(3, 2, 1), QStringLiteral("other/wash.xml"));
        EXPECT_TRUE(fileOf(2, 3, 1).isEmpty());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture_index_test"));
}

} // namespace
