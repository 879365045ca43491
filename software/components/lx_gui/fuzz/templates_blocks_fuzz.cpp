// A preset's block as a project file holds it, read through the binary
// stream, then edited by every built-in template of its engine type: loaded,
// every property read, set with odd values and indices, randomised and
// previewed. A block that reads without an error must take all of that
// without a crash, a hang or a non-finite value turned into an integer.

#include "templates_fuzz_list.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace PresetTemplates;

// Each template with the engine type it applies, made once.
struct TemplatesFuzzEntry
{
    // Owned here for the life of the process, so a template is reused from input to input and
    // carries over any state it keeps.
    std::unique_ptr<AbstractPresetTemplate> preset;
    qint32 engineType;
};

std::vector<TemplatesFuzzEntry> &templatesFuzzEntries()
{
    // Must precede the entries: statics are destroyed in reverse order, so the library outlives
    // the templates built on it.
    static TemplatesFuzz::FuzzLibrary library;
    static std::vector<TemplatesFuzzEntry> entries = [] {
        std::vector<TemplatesFuzzEntry> list;
        for (const TemplatesFuzz::Maker &make : TemplatesFuzz::makers()) {
            auto preset = make(library);
            ContentParameters content;
            // The engine type is found by applying the template to a fresh block and reading
            // kind() back, so no separate table has to be kept in step.
            preset->apply(content);
            list.push_back({std::move(preset), content.kind()});
        }
        return list;
    }();
    return entries;
}

QString templatesFuzzPath()
{
    // Made on first use and kept until exit, when QTemporaryDir deletes it with the block inside.
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    return dir->path() + QStringLiteral("/block.wrel");
}

// The block arrives as a copy, so each template starts from what the file held.
void templatesFuzzEdit(AbstractPresetTemplate &preset, ContentParameters content)
{
    preset.load(content);
    // Runs from the first element to the largest quint16, so both ordinary and far out-of-range
    // indices are tried.
    const quint16 indices[] = {0, 1, 5, 11, 0xFFFF};
    for (PropertyId id = 0; id < PropertyIdCount; ++id)
        for (quint16 index : indices)
            (void)preset.value(content, {id, index});
    // 1e12 is past the 32-bit integer range and 1e300 past the 64-bit one; the string does not
    // convert to a number.
    const QVariant odd[] = {QVariant(),
                            QVariant(0),
                            QVariant(-1),
                            QVariant(7),
                            QVariant(1e12),
                            QVariant(1e300),
                            QVariant(std::numeric_limits<double>::quiet_NaN()),
                            QVariant(std::numeric_limits<double>::infinity()),
                            QVariant(QStringLiteral("x"))};
    for (const Property &p : preset.properties()) {
        const PropertyId id = propertyIdOf(p);
        for (quint16 index : indices)
            for (const QVariant &v : odd) {
                // A fresh copy for each pair of index and value keeps one set from hiding the
                // effect of another. With 5 indices and 9 values that makes 45 sets per property,
                // each read back at once.
                ContentParameters copy = content;
                preset.setValue(copy, {id, index}, v);
                (void)preset.value(copy, {id, index});
            }
    }
    (void)preset.preview(content, QSize(8, 8));
    // The sets above went to copies, so the preview before this line shows the block as loaded and
    // the one after it the randomised block.
    preset.randomise(content);
    (void)preset.preview(content, QSize(8, 8));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Read by Qt while the application is constructed, so setting it later would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "templates_blocks_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    // Builds the templates now, so the first input does not bear their cost.
    templatesFuzzEntries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The inner scope closes the file before the stream opens it; otherwise buffered bytes might
    // not be on disk yet.
    const QString path = templatesFuzzPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    // Declared outside the try block because the edits below still need it after the read.
    ContentParameters content;
    try {
        BinaryInStream in;
        in.open(path, CurrentStreamVersion);
        content.read(in);
    } catch (const std::exception &) {
        return 0;
    }
    // Several templates may share an engine type, and each of them gets the block; with no match
    // the input ends here.
    for (TemplatesFuzzEntry &entry : templatesFuzzEntries())
        if (entry.engineType == content.kind())
            templatesFuzzEdit(*entry.preset, content);
    return 0;
}
