/*
 * Reads files that a script wrote in many old stream versions through BinaryInStream and checks
 * the resulting objects with the OldStreams helpers. The file name carries the version, and for
 * controllers the kind, and decides which type is read. Some old records do not stay in the object
 * but land in shared legacy tables, so the test empties those first and inspects them after the
 * last file.
 */
#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"
#include "lx_objects/layout.h"
#include "lx_objects/legacy_output_settings.h"

#include "old_stream_expectations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

namespace {

// Runs the independent writer of old streams into a fresh folder.
QStringList writeOldStreams(const QTemporaryDir &dir)
{
    // An ASSERT cannot be used in a function that returns a value, so a failed script is recorded
    // here and the file count in the test then stops the run.
    EXPECT_TRUE(StreamWriterScript::run("write_old_streams.py", dir.path()));
    return QDir(dir.path()).entryList({"*.wrel"}, QDir::Files, QDir::Name);
}

template <typename T> T readFile(const QString &path, quint16 version, const QVariant &objectId = QVariant())
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // The context value must be set before read(), as the object id is not part of what the file
    // supplies.
    in.setContextValue(0, objectId);
    EXPECT_EQ(in.version(), version);
    T object;
    object.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return object;
}

quint16 versionOf(const QRegularExpressionMatch &m, int group)
{
    return quint16(m.captured(group).toUInt());
}

} // namespace

TEST(OldBinaryStreams, EveryVersionThresholdThroughTheBinaryStream)
{
    using namespace OldStreams;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList files = writeOldStreams(dir);
    // Checked before the loop, which sees only files that exist. Controllers have ten files per
    // version, so 3 versions would need 30.
    ASSERT_EQ(size_t(files.size()), modelVersions().size() + controllerVersions().size() * 10 +
                                        layoutVersions().size() + functionVersions().size());
    // Drops whatever earlier tests in this process parked, which would otherwise disturb the sizes
    // expected at the end.
    LegacyBackgrounds::takeAll();
    LegacyOutputTable::takeAll();

    const QRegularExpression modelName(QStringLiteral("^fixture_model_v(\\d+)\\.wrel$"));
    const QRegularExpression layoutName(QStringLiteral("^layout_v(\\d+)\\.wrel$"));
    const QRegularExpression functionName(QStringLiteral("^function_v(\\d+)\\.wrel$"));
    const QRegularExpression controllerName(QStringLiteral("^controller_k(\\d+)_v(\\d+)\\.wrel$"));
    size_t models = 0, controllers = 0, layouts = 0, functions = 0;
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        QRegularExpressionMatch m;
        if ((m = modelName.match(name)).hasMatch()) {
            checkModel(readFile<FixtureModel>(path, versionOf(m, 1)), versionOf(m, 1));
            ++models;
        } else if ((m = layoutName.match(name)).hasMatch()) {
            // Every layout is read as object 40, the id that reappears in the background key
            // below.
            checkLayout(readFile<Layout>(path, versionOf(m, 1), 40u), versionOf(m, 1));
            ++layouts;
        } else if ((m = functionName.match(name)).hasMatch()) {
            const quint16 v = versionOf(m, 1);
            // The same file is read under four object ids, because the expected categories depend
            // on the id as well as on the version.
            for (quint32 id : {0u, 5u, 6u, 7u}) {
                EXPECT_EQ(readFile<Function>(path, v, id).categories(), expectedCategories(id, v))
                    << "function " << id << " version " << v;
            }
            ++functions;
        } else if ((m = controllerName.match(name)).hasMatch()) {
            const quint8 kind = quint8(m.captured(1).toUInt());
            checkController(readFile<Controller>(path, versionOf(m, 2)), versionOf(m, 2), kind);
            ++controllers;
        } else {
            ADD_FAILURE() << "unexpected file " << name.toStdString();
        }
    }
    // Counts per type catch a swap that the total hides, such as one layout too many and one model
    // too few.
    EXPECT_EQ(models, modelVersions().size());
    EXPECT_EQ(controllers, controllerVersions().size() * 10);
    EXPECT_EQ(layouts, layoutVersions().size());
    EXPECT_EQ(functions, functionVersions().size());

    // The old DMX controllers left their output records behind, one per output.
    const auto parked = LegacyOutputTable::takeAll();
    EXPECT_EQ(parked.size(), 2);
    // value() gives a default record for a missing key, so a wrong key shows up as failed
    // comparisons below.
    const LegacyOutputSettings &output = parked.value(qMakePair(0xFFFFFFFFu, quint8(2)));
    EXPECT_EQ(output.size, QSize(3, 4));
    EXPECT_EQ(output.values[2], 3.5f);

    // Layouts of versions 13-61 parked their background image by array and object.
    const auto backgrounds = LegacyBackgrounds::takeAll();
    // An ASSERT, since first() and firstKey() need a non-empty map. The layouts share one key, so
    // their backgrounds collapse into a single entry.
    ASSERT_EQ(backgrounds.size(), 1);
    EXPECT_EQ(backgrounds.firstKey(), qMakePair(0xFFFFFFFFu, 40u));
    EXPECT_EQ(backgrounds.first().resourceId, 0x55u);
}
