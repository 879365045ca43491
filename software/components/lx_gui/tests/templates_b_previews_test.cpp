#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_two_colour.h"

#include "templates_common_support.h"

#include "lx_objects/programming/content_records.h"

#include <QDir>
#include <QPixmap>

#include <cstdlib>
#include <functional>

using namespace PresetTemplates;

namespace {

struct TemplatesBPreview
{
    const char *className;
    std::function<std::unique_ptr<AbstractPresetTemplate>(PresetTemplates::Library &)> create;
    // Pixels named for what the icon shows there.
    std::vector<TemplatesTest::PixelProbe> probes;
};

template <typename T> TemplatesBPreview templatesBPreview(std::vector<TemplatesTest::PixelProbe> probes = {})
{
    return {T::ClassName, [](PresetTemplates::Library &l) { return std::make_unique<T>(l); },
            std::move(probes)};
}

ContentParameters templatesBPreviewApplied(AbstractPresetTemplate &t)
{
    ContentParameters content;
    EXPECT_TRUE(t.apply(content));
    return content;
}

QImage templatesBIcon(const AbstractPresetTemplate &t, const ContentParameters &content)
{
    const QIcon icon = t.preview(content, QSize(64, 64));
    return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The default previews at the library's icon size against the reference images.
TEST(TemplatesBPreviews, DefaultsMatchTheReferenceImages)
{
    TemplatesTest::ensureGuiApplication();
    const std::vector<TemplatesBPreview> previews{
        templatesBPreview<ColourStormPresetTemplate>(),
        templatesBPreview<MagmaFlowPresetTemplate>(),
        templatesBPreview<NeoPresetTemplate>(),
        templatesBPreview<PlasmaWebPresetTemplate>(),
        templatesBPreview<CurtainsInTheBreezePresetTemplate>(),
        templatesBPreview<FluctuationPresetTemplate>(),
        templatesBPreview<HaloPresetTemplate>(),
        templatesBPreview<RadarPresetTemplate>(),
        templatesBPreview<RadioactiveDecayPresetTemplate>(),
        templatesBPreview<WipePresetTemplate>(),
        templatesBPreview<YinYangPresetTemplate>(),
        templatesBPreview<SingleHaloPresetTemplate>(),
        templatesBPreview<SingleWipePresetTemplate>(),
        templatesBPreview<RainbowPresetTemplate>(),
        templatesBPreview<RainbowChasePresetTemplate>(),
        templatesBPreview<RainbowHaloPresetTemplate>(),
        templatesBPreview<RainbowWipePresetTemplate>(),
        // The linear gradient runs from red at 0 to yellow at 0xFFFF, sampled at pixel centres.
        templatesBPreview<GradientPresetTemplate>({{0, 32, qRgb(255, 1, 0)}, {63, 32, qRgb(255, 253, 0)}}),
        // The vignette's corner pixel centre lies just inside the rim, at nearly the red of 0xFFFF.
        templatesBPreview<VignettePresetTemplate>({{0, 0, qRgb(255, 8, 0)}}),
    };
    TemplatesTest::EmptyLibrary library;
    for (const TemplatesBPreview &p : previews) {
        SCOPED_TRACE(p.className);
        const auto t = p.create(library);
        const ContentParameters content = templatesBPreviewApplied(*t);
        const std::string name = "templates_b_" + QString::fromLatin1(p.className).toLower().toStdString();
        TemplatesTest::expectPreview(t->preview(content, QSize(64, 64)), QSize(64, 64), name.c_str(),
                                     p.probes);
        // The same block draws the same icon.
        EXPECT_TRUE(templatesBIcon(*t, content) == templatesBIcon(*t, content));
    }
}

// A preview follows the block: another colour gives another icon.
TEST(TemplatesBPreviews, FollowTheBlock)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesTest::EmptyLibrary library;
    HaloPresetTemplate halo(library);
    ContentParameters content = templatesBPreviewApplied(halo);
    const QImage before = templatesBIcon(halo, content);
    halo.setValue(content, {Colour, 0}, fromColour(makeColour(255, 0, 0)));
    EXPECT_FALSE(templatesBIcon(halo, content) == before);

    // A gradient-noise block with an unknown noise kind draws no icon and does not fail.
    ColourStormPresetTemplate storm(library);
    content = templatesBPreviewApplied(storm);
    auto p = content.get<GradientNoiseParameters>();
    p.noiseFunction = 9;
    content.set(p);
    EXPECT_NO_THROW(storm.preview(content, QSize(64, 64)));
}
