#pragma once

// Shared pieces of the built-in template tests: blocks through the model's
// binary stream, preview images against tests/data, and randomisation checks.

#include "templates_test_support.h"

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/preset_property.h"
#include "lx_gui/presets/preset_template.h"

#include "lx_objects/programming/content_records.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace TemplatesTest {

// A library with no entries: templates made directly get index 0xFFFF.
class EmptyLibrary : public PresetTemplates::Library
{
public:
    QUuid defaultTemplateUuid() const override { return {}; }
};

// The bytes the model writes for a block (stream header included).
inline QByteArray streamedBytes(const ContentParameters &block)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("block.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        block.write(out);
        out.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A block written to a file and read back.
inline ContentParameters streamedCopy(const ContentParameters &block)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("block.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        block.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    ContentParameters copy;
    copy.read(in);
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return copy;
}

// apply gives a block that survives the stream byte for byte, and applying
// again gives the same bytes.
inline void expectAppliedBlockStreams(PresetTemplates::AbstractPresetTemplate &preset, const char *name)
{
    ContentParameters content;
    ASSERT_TRUE(preset.apply(content)) << name;
    const QByteArray bytes = streamedBytes(content);
    ASSERT_FALSE(bytes.isEmpty()) << name;
    const ContentParameters copy = streamedCopy(content);
    EXPECT_TRUE(copy == content) << name;
    EXPECT_EQ(streamedBytes(copy), bytes) << name;
    ASSERT_TRUE(preset.apply(content)) << name;
    EXPECT_EQ(streamedBytes(content), bytes) << name;
}

// Randomises n times from the applied defaults. Each time, restore(after,
// before) puts back the fields the template names; the block must then stream
// to the defaults' bytes, so nothing else changed. check sees each result.
template <typename Record>
void expectRandomiseTouchesOnly(PresetTemplates::AbstractPresetTemplate &preset, int n,
                                const std::function<void(Record &after, const Record &before)> &restore,
                                const std::function<void(const ContentParameters &)> &check = {})
{
    ContentParameters content;
    ASSERT_TRUE(preset.apply(content));
    const ContentParameters defaults = content;
    const QByteArray bytes = streamedBytes(defaults);
    const Record before = defaults.get<Record>();
    for (int i = 0; i < n; ++i) {
        ContentParameters randomised = defaults;
        preset.load(randomised);
        preset.randomise(randomised);
        if (check)
            check(randomised);
        Record after = randomised.get<Record>();
        restore(after, before);
        randomised.set(after);
        if (i < 3)
            EXPECT_EQ(streamedBytes(randomised), bytes) << "run " << i;
        else if (!(randomised == defaults)) {
            ADD_FAILURE() << "run " << i << " changed an unnamed field";
            return;
        }
    }
}

inline QString templatesDataPath(const QString &name)
{
    return QStringLiteral(TIRNEL_TEST_DATA_DIR "/") + name;
}

struct PixelProbe
{
    int x, y;
    QRgb rgb;
};

// The icon's pixmap at the size, compared with tests/data/<name>.png; with
// TIRNEL_WRITE_REFERENCES set it becomes the new reference. The probes name
// what the picture must show.
inline void expectPreview(const QIcon &icon, QSize size, const char *name,
                          const std::vector<PixelProbe> &probes = {})
{
    ensureGuiApplication();
    ASSERT_FALSE(icon.isNull()) << name;
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), size) << name;
    const QString path = templatesDataPath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (qEnvironmentVariableIsSet("TIRNEL_WRITE_REFERENCES")) {
        ASSERT_TRUE(image.save(path, "PNG")) << name;
    }
    for (const PixelProbe &p : probes)
        EXPECT_EQ(image.pixel(p.x, p.y) | 0xFF000000u, p.rgb | 0xFF000000u)
            << name << " at " << p.x << "," << p.y << std::hex << ": " << image.pixel(p.x, p.y);
    const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull()) << name;
    ASSERT_EQ(reference.size(), image.size()) << name;
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != reference.pixel(x, y) && differing++ < 3) {
                ADD_FAILURE() << name << " differs at " << x << "," << y << std::hex << ": "
                              << image.pixel(x, y) << " against " << reference.pixel(x, y);
            }
    EXPECT_EQ(differing, 0) << name;
}

// A template applied to a fresh block, its values read and set by key.
template <typename T> struct AppliedTemplate
{
    EmptyLibrary library;
    T preset{library};
    ContentParameters content;
    AppliedTemplate()
    {
        ensureGuiApplication();
        EXPECT_TRUE(preset.apply(content));
    }
    QVariant get(PresetTemplates::PropertyId id, quint16 index = 0) const
    {
        return preset.value(content, {id, index});
    }
    void set(PresetTemplates::PropertyId id, const QVariant &v, quint16 index = 0)
    {
        preset.setValue(content, {id, index}, v);
    }
};

// A built-in template's identity as its table gives it, with its makers.
struct TemplateKind
{
    const char *className;
    const char *displayName;
    const char *uuid;
    qint32 engineType;
    QStringList tags;
    std::function<std::unique_ptr<PresetTemplates::AbstractPresetTemplate>(PresetTemplates::Library &)>
        create;
    std::function<QString()> name;
    std::function<QStringList()> tagList;
};

template <typename T>
TemplateKind templateKind(const char *display, const char *uuid, qint32 type, QStringList tags)
{
    return {T::ClassName,
            display,
            uuid,
            type,
            std::move(tags),
            [](PresetTemplates::Library &library) { return std::make_unique<T>(library); },
            [] { return T::displayName(); },
            [] { return T::tags(); }};
}

// A time value as the templates' properties take it.
inline QVariant milliseconds(qint64 ms)
{
    return PresetTemplates::fromMilliseconds(std::chrono::milliseconds(ms));
}

} // namespace TemplatesTest
