// A stored block as a project file may hold it, edited through a built-in
// template: byte 0 picks the template, whose defaults are applied; the
// following bytes overwrite the block's fields in order (numbers, colours,
// the colour list, gradient and pattern). The template then loads it, reads
// and sets every property, randomises and draws its preview.

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/presets/templates_patterns.h"
#include "lx_gui/presets/templates_sequences.h"
#include "lx_gui/presets/templates_steps.h"

#include "lx_objects/programming/colour_gradient.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace PresetTemplates;

// Drives fifteen built-in templates with blocks whose fields come from the fuzzer's bytes. A
// bounded reader hands out the bytes, a table of factories turns the first one into a template,
// and the overwrite step replaces the applied defaults field by field until the input runs out.
// The order matters: apply fills the block, the bytes change it, and only then does the template
// load it and have its properties exercised. The application is created once, in the initialise
// hook, while the library, template and block are new for each input.
class TemplatesFuzzLibrary : public Library
{
public:
    QUuid defaultTemplateUuid() const override { return {}; }
};

// A forward-only reader over memory it does not own. Reading past the end yields zeros instead of
// failing, so callers need no length checks and a short input still gives a complete value.
class TemplatesFuzzBytes
{
public:
    TemplatesFuzzBytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Most significant byte first: 01 02 03 04 gives 0x01020304. With only 01 02 left, the missing
    // bytes read as zero and the result is 0x01020000.
    quint32 word()
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    // Takes six bytes. The separate statements fix which byte goes to which channel, and saved
    // inputs depend on that order.
    RGBData colour()
    {
        RGBData c;
        c.red = byte();
        c.green = byte();
        c.blue = byte();
        c.alpha = byte();
        c.temperature = byte();
        c.mask = byte();
        return c;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    // Index of the next byte; byte() stops advancing it at m_size, so it never passes the end.
    size_t m_at = 0;
};

// Picks how many bytes to take from the field's type code. Once the input is used up the loop
// stops and the remaining fields keep the template's defaults; a field already begun is completed
// with zeros.
void templatesFuzzOverwrite(ContentParameters &block, TemplatesFuzzBytes &in)
{
    for (int i = 0; i < block.fieldCount() && !in.empty(); ++i) {
        switch (block.fieldType(i)) {
        case 'c':
            block.setColour(i, in.colour());
            break;
        case 'L': {
            // The count is 0 to 47, so a byte of 100 gives 4 colours and a byte of 48 gives an
            // empty list.
            QVector<RGBData> colours(in.byte() % 48);
            for (RGBData &c : colours)
                c = in.colour();
            block.setColourList(colours);
            break;
        }
        case 'g': {
            ColourGradient gradient;
            // Between 0 and 7 points; at 0 the block gets a default-constructed gradient.
            for (int n = in.byte() % 8; n > 0; --n)
                gradient.setPoint(quint16(in.word()), in.colour());
            block.setGradient(gradient);
            break;
        }
        case 'k': {
            ContourParameters contour;
            // Reduced to 0 to 9, so a byte of 13 selects kind 3.
            contour.contourKind = quint16(in.byte() % 10);
            // A word uses up four bytes but only its low 16 bits are kept: 00 01 23 45 becomes
            // 0x2345. paramC below keeps all 32.
            contour.angle = quint16(in.word());
            contour.paramB = quint16(in.word());
            contour.paramC = in.word();
            contour.paramD = quint16(in.word());
            contour.scratch = quint16(in.word());
            block.setContour(contour);
            break;
        }
        default:
            block.setField(i, in.word());
            break;
        }
    }
}

using TemplatesFuzzMaker = std::function<std::unique_ptr<AbstractPresetTemplate>(Library &)>;

// Wraps the constructor of T in a factory so that unrelated template types fit in one table. The
// template is given the library by reference, so the caller's library has to outlive it.
template <typename T> TemplatesFuzzMaker templatesFuzzMaker()
{
    return [](Library &library) { return std::make_unique<T>(library); };
}

const std::vector<TemplatesFuzzMaker> &templatesFuzzMakers()
{
    // The position decides which template a first byte selects: 17 % 15 is 2, ColdWater.
    // Inserting, removing or reordering entries changes what saved inputs exercise.
    static const std::vector<TemplatesFuzzMaker> makers{
        templatesFuzzMaker<AcidSymmetryPresetTemplate>(),
        templatesFuzzMaker<AmorphousPresetTemplate>(),
        templatesFuzzMaker<ColdWaterPresetTemplate>(),
        templatesFuzzMaker<AuroraPresetTemplate>(),
        templatesFuzzMaker<BarcodePresetTemplate>(),
        templatesFuzzMaker<BrimstonePresetTemplate>(),
        templatesFuzzMaker<ChasePresetTemplate>(),
        templatesFuzzMaker<ColourSamplePresetTemplate>(),
        templatesFuzzMaker<ColourSequenceChasePresetTemplate>(),
        templatesFuzzMaker<ColourSequencePresetTemplate>(),
        templatesFuzzMaker<ColourSequenceHaloPresetTemplate>(),
        templatesFuzzMaker<ColourSequenceWipePresetTemplate>(),
        templatesFuzzMaker<DreamingCityPresetTemplate>(),
        templatesFuzzMaker<RevolutionPresetTemplate>(),
        templatesFuzzMaker<ShowTheWayPresetTemplate>(),
    };
    return makers;
}

} // namespace

// The font configuration that the GUI application loads stays for the
// process's life.
extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    // LeakSanitizer calls this function by name and ignores leaks whose stack matches the pattern.
    // Nothing here refers to it, hence the attribute that keeps it in the binary.
    return "leak:libfontconfig.so\n";
}

// libFuzzer calls this once before the first input. Qt is given its own argument list, so the
// fuzzer's options are neither read nor altered by it.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "templates_a_blocks_fuzz";
    static char *argv[] = {name, nullptr};
    // Never deleted, because later inputs need it for drawing; the static pointer keeps it
    // reachable, so it is not reported as a leak.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no byte to choose a template with, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    TemplatesFuzzBytes in(data + 1, size - 1);
    // Declared before the template so that it is destroyed after it.
    TemplatesFuzzLibrary library;
    const auto &makers = templatesFuzzMakers();
    auto preset = makers[data[0] % makers.size()](library);
    ContentParameters content;
    preset->apply(content);
    templatesFuzzOverwrite(content, in);

    preset->load(content);
    // Seven values, from ordinary numbers to a negative, a very large one, NaN, infinity and text
    // that is not a number.
    const QVariant values[] = {QVariant(0),
                               QVariant(-1),
                               QVariant(7),
                               QVariant(1e12),
                               QVariant(std::numeric_limits<double>::quiet_NaN()),
                               QVariant(std::numeric_limits<double>::infinity()),
                               QVariant(QStringLiteral("x"))};
    for (const Property &property : preset->properties()) {
        const PropertyId id = propertyIdOf(property);
        // 65535 lies far beyond the 47 colours an overwritten list can hold, so out-of-range
        // indexes are tried as well.
        for (quint16 index : {quint16(0), quint16(1), quint16(5), quint16(0xFFFF)}) {
            (void)preset->value(content, {id, index});
            for (const QVariant &v : values) {
                // A fresh copy for each value, so one setValue cannot influence the next and a
                // failure depends on a single set.
                ContentParameters copy = content;
                preset->setValue(copy, {id, index}, v);
                (void)preset->value(copy, {id, index});
            }
        }
    }
    // Randomising works on a copy too, so the preview that follows still draws the block built
    // from the input.
    ContentParameters randomised = content;
    preset->randomise(randomised);
    (void)preset->preview(content, QSize(8, 8));
    return 0;
}
