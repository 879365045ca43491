#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/legacy_output_settings.h"

#include "old_stream_expectations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the independent writer of old streams into a fresh folder.
QStringList writeOldStreams(const QTemporaryDir &dir) {
  QProcess python;
  python.start("python3",
               {QStringLiteral(TIRNEL_TEST_DATA_DIR "/write_old_streams.py"),
                dir.path()});
  EXPECT_TRUE(python.waitForFinished(60000))
      << python.errorString().toStdString();
  EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(python.exitCode(), 0)
      << python.readAllStandardError().toStdString();
  return QDir(dir.path()).entryList({"*.wrel"}, QDir::Files, QDir::Name);
}

template <typename T> T readFile(const QString &path, quint16 version) {
  BinaryInStream in;
  in.open(path, CurrentStreamVersion);
  EXPECT_EQ(in.version(), version);
  T object;
  object.read(in);
  EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
  return object;
}

} // namespace

TEST(OldBinaryStreams, EveryVersionThresholdThroughTheBinaryStream) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList files = writeOldStreams(dir);
  ASSERT_EQ(size_t(files.size()),
            OldStreams::modelVersions().size() +
                OldStreams::controllerVersions().size() * 10);

  const QRegularExpression modelName(
      QStringLiteral("^fixture_model_v(\\d+)\\.wrel$"));
  const QRegularExpression controllerName(
      QStringLiteral("^controller_k(\\d+)_v(\\d+)\\.wrel$"));
  size_t models = 0, controllers = 0;
  for (const QString &name : files) {
    const QString path = dir.filePath(name);
    QRegularExpressionMatch m = modelName.match(name);
    if (m.hasMatch()) {
      const quint16 v = quint16(m.captured(1).toUInt());
      OldStreams::checkModel(readFile<FixtureModel>(path, v), v);
      ++models;
      continue;
    }
    m = controllerName.match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    const quint8 kind = quint8(m.captured(1).toUInt());
    const quint16 v = quint16(m.captured(2).toUInt());
    OldStreams::checkController(readFile<Controller>(path, v), v, kind);
    ++controllers;
  }
  EXPECT_EQ(models, OldStreams::modelVersions().size());
  EXPECT_EQ(controllers, OldStreams::controllerVersions().size() * 10);

  // The old DMX controllers left their output records behind, one per output.
  const auto parked = LegacyOutputTable::takeAll();
  EXPECT_EQ(parked.size(), 2);
  const LegacyOutputSettings &output =
      parked.value(qMakePair(0xFFFFFFFFu, quint8(2)));
  EXPECT_EQ(output.size, QSize(3, 4));
  EXPECT_EQ(output.values[2], 3.5f);
}
