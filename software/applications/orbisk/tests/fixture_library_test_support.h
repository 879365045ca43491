#pragma once

// A fixture library over real folders in a temporary directory.

#include "orbisk/fixture_library/fixture_library.h"

#include "qt_test_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace LibraryTestSupport {


const char FUNCTIONS[] = "Intensity = i\nCyan = c\nMagenta = c\nYellow = c\nColour Temperature = c\nWhite = c\n"
                         "Strobe = b\nPan = p\nTilt = p\n";

inline QByteArray definition(const char *name, int manufacturer, int model, const char *extra = "")
{
    return QByteArray("fixture = ") + name + "\nmanuid = " + QByteArray::number(manufacturer) +
           "\nmodelid = " + QByteArray::number(model) + "\nclass = led\n" + extra +
           "patchgroup = fixture\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
}

const char WHITE_MIXER[] = "patchgroup = fixture\nparameter = Cyan\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = Magenta\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = Yellow\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = White\ntype = ltp8bit\nrange = 0, 255, %\n";

class LibraryTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString system() const { return root.path() + QStringLiteral("/system"); }
    QString user() const { return root.path() + QStringLiteral("/user"); }
    QString downloads() const { return root.path() + QStringLiteral("/downloads"); }

    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeLists()
    {
        write(system() + "/fixtures/manufacturers.txt", "Maker = 42 ; ESTAId = 4A50\nOther = 7\nCustom = 100\n");
        write(system() + "/fixtures/functions.txt", FUNCTIONS);
        write(user() + "/Fixtures/manufacturers.txt", "Maker Renamed = 42 ; ESTAId = 4A50\n");
    }
    static QStringList texts(const MultipleAnnotatedMessageHandler &messages)
    {
        QStringList out;
        for (const auto &m : messages.messages())
            out << m.text;
        return out;
    }
};

inline int onlineTestFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline const char onlineTestDefaultRows[] =
    "[(42, 3, 0, 'Spot', 'spot.txt', 1, 1, 5, '', 1), (42, 4, 0, 'Evil', '../evil.txt', 1, 1, 5, '', 1),"
    " (42, 5, 0, 'Hidden', 'hidden.txt', 1, 1, 5, '', 0), (42, 6, 0, 'Encoded', 'a%2Fb.txt', 1, 1, 5, '', 1)]";

// Builds an index with Python's own SQLite module, so the reader is checked
// against files it did not write itself. Rows carry the orbisk column last.
inline bool onlineTestBuildIndex(const QString &path, bool withOrbiskColumn, const char *rows = onlineTestDefaultRows)
{
    const QString script = QStringLiteral(R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
extra = ", orbisk INTEGER" if sys.argv[2] == "1" else ""
db.execute("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, name TEXT, filename TEXT, "
           "revision INTEGER, generatorRev INTEGER, class INTEGER, modeName TEXT" + extra + ")")
for row in eval(sys.argv[3]):
    db.execute("INSERT INTO fixtures VALUES (?,?,?,?,?,?,?,?,?" + (",?" if extra else "") + ")",
               row if extra else row[:9])
db.commit()
)py");
    return QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, path,
                                                         withOrbiskColumn ? "1" : "0", QString::fromLatin1(rows)}) == 0;
}

// Runs events until the network manager owned by the given object has seen
// the given number of replies, or a bounded time has passed.
inline int onlineTestSettle(QObject &library, int replies)
{
    auto *manager = library.findChild<QNetworkAccessManager *>();
    int seen = 0;
    QObject scope;
    QObject::connect(manager, &QNetworkAccessManager::finished, &scope, [&seen] { ++seen; });
    QDeadlineTimer deadline(10000);
    while (seen < replies && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

// The display names of the rows the online library's index query lists.
template <typename Online>
QStringList onlineTestIndexNames(Online &online)
{
    QStringList names;
    auto &query = online.indexQuery();
    for (bool row = query.first(); row; row = query.next())
        names << query.value(3).toString();
    return names;
}

} // namespace LibraryTestSupport
