// A preset's block as a project file holds it, edited by every noise, mesh,
// two-colour and rainbow template of its engine type: loaded, every property
// read, set with odd values, randomised and previewed. A block that reads
// without an error must take all of that without a crash or a non-finite
// value turned into an integer.

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_two_colour.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace PresetTemplates;

// Gives the template constructors a Library to refer to; its default template is the null uuid.
class TemplatesBFuzzLibrary : public Library
{
public:
    QUuid defaultTemplateUuid() const override { return {}; }
};

using TemplatesBFuzzCreate = std::function<std::unique_ptr<AbstractPresetTemplate>(Library &)>;

// The lambda returns a unique_ptr to T and std::function converts it to the base pointer, so T
// must derive from AbstractPresetTemplate and be constructible from a Library reference.
template <typename T> TemplatesBFuzzCreate templatesBFuzzMaker()
{
    return [](Library &library) { return std::make_unique<T>(library); };
}

// The entries are built from this list alone, so a template left out of it is never edited by this
// target.
const std::vector<TemplatesBFuzzCreate> &templatesBFuzzMakers()
{
    static const std::vector<TemplatesBFuzzCreate> makers{
        templatesBFuzzMaker<ColourStormPresetTemplate>(),      templatesBFuzzMaker<MagmaFlowPresetTemplate>(),
        templatesBFuzzMaker<NeoPresetTemplate>(),              templatesBFuzzMaker<PlasmaWebPresetTemplate>(),
        templatesBFuzzMaker<CurtainsInTheBreezePresetTemplate>(), templatesBFuzzMaker<FluctuationPresetTemplate>(),
        templatesBFuzzMaker<HaloPresetTemplate>(),             templatesBFuzzMaker<RadarPresetTemplate>(),
        templatesBFuzzMaker<RadioactiveDecayPresetTemplate>(), templatesBFuzzMaker<WipePresetTemplate>(),
        templatesBFuzzMaker<YinYangPresetTemplate>(),          templatesBFuzzMaker<SingleHaloPresetTemplate>(),
        templatesBFuzzMaker<SingleWipePresetTemplate>(),       templatesBFuzzMaker<RainbowPresetTemplate>(),
        templatesBFuzzMaker<RainbowChasePresetTemplate>(),     templatesBFuzzMaker<RainbowHaloPresetTemplate>(),
        templatesBFuzzMaker<RainbowWipePresetTemplate>(),      templatesBFuzzMaker<GradientPresetTemplate>(),
        templatesBFuzzMaker<VignettePresetTemplate>(),
    };
    return makers;
}

// Each template with the engine type it applies, made once.
struct TemplatesBFuzzEntry
{
    std::unique_ptr<AbstractPresetTemplate> preset;
    // Taken from a block the template was applied to, and compared with kind() of each parsed
    // block.
    qint32 engineType;
};

std::vector<TemplatesBFuzzEntry> &templatesBFuzzEntries()
{
    // Declared before the entries, so it is built first and destroyed after them: each template is
    // constructed with a reference to it.
    static TemplatesBFuzzLibrary library;
    static std::vector<TemplatesBFuzzEntry> entries = [] {
        std::vector<TemplatesBFuzzEntry> list;
        for (const TemplatesBFuzzCreate &make : templatesBFuzzMakers()) {
            auto preset = make(library);
            ContentParameters content;
            preset->apply(content);
            list.push_back({std::move(preset), content.kind()});
        }
        return list;
    }();
    return entries;
}

QString templatesBFuzzPath()
{
    // The directory is made once per process under a unique name, so parallel runs do not
    // overwrite each other's block, and it is removed at exit. /dev/shm is held in memory on
    // Linux, which spares the disk a write for each input.
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    return dir->path() + QStringLiteral("/block.wrel");
}

// Takes the block by value, so the edits of one template do not reach the next. Within one call
// the edits add up: each set works on what the sets before it left.
void templatesBFuzzEdit(AbstractPresetTemplate &preset, ContentParameters content)
{
    preset.load(content);
    // Goes through all ids, not just those the template lists, so value() must also cope with a
    // property it does not have.
    for (PropertyId id = 0; id < PropertyIdCount; ++id)
        for (quint16 index = 0; index < 12; ++index)
            preset.value(content, {id, index});
    const QVariant odd[] = {QVariant(), QVariant(-1), QVariant(std::numeric_limits<double>::quiet_NaN()),
                            QVariant(std::numeric_limits<double>::infinity()), QVariant(1e300), QVariant(7)};
    // The index comes from the value itself: an empty variant gives 0, 7 gives 7, and -1 gives 15,
    // which is past the 0 to 11 read above.
    for (const Property &p : preset.properties())
        for (const QVariant &v : odd)
            preset.setValue(content, {propertyIdOf(p), quint16(v.toInt() & 0xF)}, v);
    preset.randomise(content);
    preset.preview(content, QSize(8, 8));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Must come before the application is constructed, since Qt picks its platform plugin there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "templates_b_blocks_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    templatesBFuzzEntries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input overwrites the same file, so inputs must run one after another within a process.
    const QString path = templatesBFuzzPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        // An empty input skips the write and leaves an empty file. A short write aborts, so that a
        // full disk is not mistaken for a rejected block.
        if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    ContentParameters content;
    try {
        BinaryInStream in;
        in.open(path, CurrentStreamVersion);
        content.read(in);
    } catch (const std::exception &) {
        // A block the reader refuses is an expected outcome and ends the run normally.
        return 0;
    }
    for (TemplatesBFuzzEntry &entry : templatesBFuzzEntries())
        if (entry.engineType == content.kind())
            templatesBFuzzEdit(*entry.preset, content);
    return 0;
}
