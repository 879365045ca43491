/*
 * Runs a script that fills a temporary directory with trigger stream files, then gives checkAll a
 * table from name prefix to reader, where each reader turns a file into a textual description.
 */
#include "triggers_describe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

template <typename T> QString readAndDescribeTrigger(const QString &path)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    T object;
    object.read(in);
    // Leftover bytes show that the reader stopped early, even if the description matches.
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return TriggerDescribe::describe(object);
}

} // namespace

TEST(TriggerOldStreams, VersionMatrixThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run("write_trigger_streams.py", dir.path()));

    const StreamWriterScript::Readers readers = {
        {"trigger_", readAndDescribeTrigger<Trigger>},
        {"condition_", readAndDescribeTrigger<TriggerCondition>},
        {"action_", readAndDescribeTrigger<TriggerAction>},
        {"script_", readAndDescribeTrigger<TriggerScript>},
    };
    const int checked = StreamWriterScript::checkAll(dir.path(), readers);
    // Keeps a run that found hardly any files from passing.
    EXPECT_GT(checked, 90);
}
