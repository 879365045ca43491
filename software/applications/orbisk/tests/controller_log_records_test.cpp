// The controller log reader against streams made by a Python script that
// computes the expected text from the record layout, under two system time
// zones: records split across chunks stay whole, bad records are skipped,
// the newest comes first, and the buffer stays under its cap.

#include "orbisk/devices/controller_log_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <ctime>

#include <gtest/gtest.h>

namespace {

QJsonArray scriptCases()
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(TIRNEL_PYTHON), {QStringLiteral(TIRNEL_CONTROLLER_LOG_CASES)});
    if (!script.waitForFinished(60000) || script.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(script.readAllStandardOutput()).array();
}

class SystemZone
{
public:
    explicit SystemZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~SystemZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

QByteArray record(int offsetMinutes, qint64 seconds, const QByteArray &message)
{
    return QByteArray("\x07xy") + QByteArray::number(offsetMinutes + 1440, 16).rightJustified(3, '0') +
           QByteArray::number(seconds, 16).rightJustified(9, '0') + message;
}

} // namespace

TEST(ControllerLogRecords, RenderAsThePythonReferenceSaysInAnyZone)
{
    const QJsonArray cases = scriptCases();
    ASSERT_GE(cases.size(), 8);
    for (const char *zone : {"UTC", "Europe/Berlin"}) {
        const SystemZone system(zone);
        for (const QJsonValue &value : cases) {
            const QJsonObject c = value.toObject();
            SCOPED_TRACE(std::string(zone) + ": " + c.value("name").toString().toStdString());
            ControllerLogBuffer buffer;
            for (const QJsonValue &chunk : c.value("chunks").toArray())
                buffer.append(QByteArray::fromHex(chunk.toString().toLatin1()));
            EXPECT_EQ(buffer.render(QLocale::c()).toStdString(), c.value("expected").toString().toStdString());
        }
    }
}

TEST(ControllerLogRecords, OffsetFieldsNameTheirZone)
{
    const struct
    {
        QByteArray bytes;
        int offset;
        const char *shown;
    } cases[] = {
        {"\x07xy5A006553F100Up", 0, "14 Nov 2023 22:13:20 UTC Up"},
        {"\x07xy5DC06553F100Up", 60, "14 Nov 2023 23:13:20 UTC+01:00 Up"},
        {"\x07xy5dc06553f100Up", 60, "14 Nov 2023 23:13:20 UTC+01:00 Up"},
    };
    for (const auto &c : cases) {
        const std::vector<ControllerLogRecord> records = parseControllerLog(c.bytes);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].utcOffsetMinutes, c.offset);
        EXPECT_EQ(records[0].secondsSinceEpoch, 1700000000);
        EXPECT_EQ(formatControllerLogRecord(records[0], QLocale::c()).toStdString(), c.shown);
    }
}

// Ten megabytes of records through a 4 MB buffer: the oldest go, whole.
TEST(ControllerLogRecords, TheBufferKeepsTheNewestWholeRecordsUnderItsCap)
{
    ControllerLogBuffer buffer;
    const QByteArray message(1000, 'm');
    int written = 0;
    for (; written < 10 * 1024 * 1024 / 1015; ++written)
        buffer.append(record(0, 1700000000 + written, message + '\n'));
    EXPECT_LE(buffer.bytes().size(), ControllerLogBuffer::DefaultCap);
    EXPECT_EQ(buffer.bytes().at(0), '\x07') << "cut at a record's start";
    const std::vector<ControllerLogRecord> records = parseControllerLog(buffer.bytes());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().secondsSinceEpoch, 1700000000 + written - 1) << "the newest is kept";
    EXPECT_GT(records.size(), 4000u);

    // One record larger than the cap keeps its beginning and no more.
    ControllerLogBuffer small(100);
    small.append(record(0, 1, QByteArray(300, 'x')));
    EXPECT_EQ(small.bytes().size(), 100);
    EXPECT_EQ(parseControllerLog(small.bytes()).size(), 1u);
    small.append(QByteArray(50, 'y'));
    EXPECT_LE(small.bytes().size(), 100);
}
