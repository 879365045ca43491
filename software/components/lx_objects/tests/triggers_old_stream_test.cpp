#include "triggers_describe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

namespace {

template <typename T> QString readAndDescribe(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    T object;
    object.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return TriggerDescribe::describe(object);
}

} // namespace

TEST(TriggerOldStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess python;
    python.start("python3", {QStringLiteral(TIRNEL_TEST_DATA_DIR "/write_trigger_streams.py"), dir.path()});
    ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QFile expectations(dir.filePath("expectations.txt"));
    ASSERT_TRUE(expectations.open(QIODevice::ReadOnly | QIODevice::Text));

    const std::vector<std::pair<QString, std::function<QString(const QString &)>>> readers = {
        {"trigger_", readAndDescribe<Trigger>},
        {"condition_", readAndDescribe<TriggerCondition>},
        {"action_", readAndDescribe<TriggerAction>},
        {"script_", readAndDescribe<TriggerScript>},
    };
    int checked = 0;
    QTextStream lines(&expectations);
    while (!lines.atEnd()) {
        const QStringList parts = lines.readLine().split('\t');
        ASSERT_EQ(parts.size(), 2);
        for (const auto &reader : readers) {
            if (!parts[0].startsWith(reader.first))
                continue;
            ++checked;
            EXPECT_EQ(reader.second(dir.filePath(parts[0])).toStdString(), parts[1].toStdString())
                << parts[0].toStdString();
        }
    }
    EXPECT_GT(checked, 90);
}
