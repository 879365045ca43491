#include "lx_gui/presets/templates_noise_mesh.h"
#include "lx_gui/presets/templates_rainbow.h"
#include "lx_gui/presets/templates_two_colour.h"

#include "templates_b_support.h"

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
    std::vector<std::pair<QPoint, QColor>> probes;
};

template <typename T> TemplatesBPreview templatesBPreview(std::vector<std::pair<QPoint, QColor>> probes = {})
{
    return {T::ClassName, [](PresetTemplates::Library &l) { return std::make_unique<T>(l); }, std::move(probes)};
}

QImage templatesBIcon(const AbstractPresetTemplate &t, const ContentParameters &content)
{
    const QIcon icon = t.preview(content, QSize(64, 64));
    return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The default previews at the library's icon size against the reference
// images; set TEMPLATES_B_WRITE_REFERENCES to a folder to write new ones.
TEST(TemplatesBPreviews, DefaultsMatchTheReferenceImages)
{
    TemplatesTest::ensureGuiApplication();
    const QColor red(255, 0, 0), yellow(255, 255, 0);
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
        // The linear gradient runs from the point at 0 to the point at 0xFFFF.
        templatesBPreview<GradientPresetTemplate>({{QPoint(0, 32), red}, {QPoint(63, 32), yellow}}),
        // The vignette's rim shows the point at 0xFFFF.
        templatesBPreview<VignettePresetTemplate>({{QPoint(0, 0), red}}),
    };
    const QString writeTo = qEnvironmentVariable("TEMPLATES_B_WRITE_REFERENCES");
    TemplatesBTest::Library library;
    for (const TemplatesBPreview &p : previews) {
        SCOPED_TRACE(p.className);
        const auto t = p.create(library);
        const ContentParameters content = TemplatesBTest::applied(*t);
        const QImage image = templatesBIcon(*t, content);
        ASSERT_EQ(image.size(), QSize(64, 64));
        const QString name = QStringLiteral("templates_b_%1.png").arg(QString::fromLatin1(p.className).toLower());
        if (!writeTo.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(writeTo).filePath(name)));
            continue;
        }
        const QImage reference =
            QImage(QDir(QStringLiteral(TIRNEL_TEST_DATA_DIR)).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(reference.isNull()) << name.toStdString();
        EXPECT_TRUE(image == reference) << name.toStdString();
        // Pixel centres sit half a pixel inside the ends.
        for (const auto &[at, colour] : p.probes) {
            const QColor c = image.pixelColor(at);
            EXPECT_LE(std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                          std::abs(c.blue() - colour.blue()),
                      8)
                << at.x() << "," << at.y() << " " << c.name().toStdString();
        }
        // The same block draws the same icon.
        EXPECT_TRUE(templatesBIcon(*t, content) == image);
    }
}

// A preview follows the block: another colour gives another icon.
TEST(TemplatesBPreviews, FollowTheBlock)
{
    TemplatesTest::ensureGuiApplication();
    TemplatesBTest::Library library;
    HaloPresetTemplate halo(library);
    ContentParameters content = TemplatesBTest::applied(halo);
    const QImage before = templatesBIcon(halo, content);
    halo.setValue(content, {Colour, 0}, fromColour(makeColour(255, 0, 0)));
    EXPECT_FALSE(templatesBIcon(halo, content) == before);

    // A gradient-noise block with an unknown noise kind draws no icon and does not fail.
    ColourStormPresetTemplate storm(library);
    content = TemplatesBTest::applied(storm);
    auto p = content.get<GradientNoiseParameters>();
    p.noiseFunction = 9;
    content.set(p);
    EXPECT_NO_THROW(storm.preview(content, QSize(64, 64)));
}
