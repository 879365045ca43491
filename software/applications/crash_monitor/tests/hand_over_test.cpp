#include "crash_monitor/crash_hand_over.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

namespace {

QByteArray handOverBytes(const CrashHandOver& handOver)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeCrashHandOver(buffer, handOver));
    return buffer.data();
}

CrashHandOver handOverFrom(QByteArray bytes, bool* ok = nullptr)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CrashHandOver handOver;
    const bool read = readCrashHandOver(buffer, handOver);
    if (ok)
        *ok = read;
    return handOver;
}

} // namespace

TEST(CrashHandOverFile, RoundTripsInTheStreamLayoutOfQt515)
{
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    const CrashHandOver written{QStringLiteral("/run/x/1-2-3.dmp"), time, {QStringLiteral("a"), QStringLiteral("é")}};
    const QByteArray bytes = handOverBytes(written);
    // The layout as a plain stream of the same version writes it: QString, QDateTime, QStringList.
    QByteArray expected;
    QDataStream reference(&expected, QIODevice::WriteOnly);
    reference.setVersion(QDataStream::Qt_5_15);
    reference << written.dumpPath << written.crashTime << written.outputLog;
    EXPECT_EQ(bytes, expected);

    bool ok = false;
    const CrashHandOver read = handOverFrom(bytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.dumpPath, written.dumpPath);
    EXPECT_EQ(read.crashTime, time);
    EXPECT_EQ(read.outputLog, written.outputLog);
}

TEST(CrashHandOverFile, DamagedFilesGiveWhatIsWholeAndNeverAHugeList)
{
    const CrashHandOver written{QStringLiteral("/d.dmp"), QDateTime::currentDateTime(), {QStringLiteral("one")}};
    const QByteArray whole = handOverBytes(written);
    const int listAt = whole.size() - 4 - 4 - 6; // count, then "one" as a 4-byte length and 6 bytes

    // A count of 2^31 with one entry behind it: the entry, then the end.
    QByteArray huge = whole;
    huge[listAt] = char(0x80);
    bool ok = false;
    CrashHandOver read = handOverFrom(huge, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.dumpPath, written.dumpPath);
    EXPECT_LE(read.outputLog.size(), 1);

    // Cut inside the list's entry: the list is dropped, the path kept.
    read = handOverFrom(whole.left(whole.size() - 3), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read.dumpPath, written.dumpPath);
    EXPECT_TRUE(read.outputLog.isEmpty());

    // Cut inside the path: nothing is taken.
    read = handOverFrom(whole.left(6), &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(read.dumpPath.isEmpty());
    read = handOverFrom(QByteArray(), &ok);
    EXPECT_FALSE(ok);
}
