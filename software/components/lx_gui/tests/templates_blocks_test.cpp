#include "lx_objects/programming/content_records.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TemplatesEngineType
{
    qint32 type;
    const char *record;
    std::function<bool(qint32)> holds;
};

template <typename Record> std::function<bool(qint32)> templatesHolds()
{
    return [](qint32 kind) { return ContentRecords::holdsKind<Record>(kind); };
}

} // namespace

// Every engine type a template writes has a block, viewed through its record.
TEST(TemplatesBlocks, EngineTypesHaveTheirBlocks)
{
    const TemplatesEngineType table[] = {
        {2, "ColourSample", templatesHolds<ColourSampleParameters>()},
        {3, "Rainbow", templatesHolds<RainbowParameters>()},
        {4, "Strobe", templatesHolds<StrobeParameters>()},
        {5, "Shimmer", templatesHolds<ShimmerParameters>()},
        {6, "ColourSequence", templatesHolds<ColourSequenceParameters>()},
        {7, "Chase", templatesHolds<ChaseParameters>()},
        {8, "SolidColour", templatesHolds<SolidColourParameters>()},
        {9, "Flicker", templatesHolds<FlickerParameters>()},
        {11, "SolidColour", templatesHolds<SolidColourParameters>()},
        {12, "SingleChase", templatesHolds<SingleChaseParameters>()},
        {200, "Media", templatesHolds<MediaParameters>()},
        {201, "RainbowHalo", templatesHolds<RainbowHaloParameters>()},
        {202, "GradientPreset", templatesHolds<GradientPresetParameters>()},
        {203, "EscapeVelocity", templatesHolds<EscapeVelocityParameters>()},
        {204, "Halo", templatesHolds<HaloParameters>()},
        {207, "GradientNoise", templatesHolds<GradientNoiseParameters>()},
        {209, "AcidSymmetry", templatesHolds<AcidSymmetryParameters>()},
        {211, "Outbreak", templatesHolds<OutbreakParameters>()},
        {214, "Benthorel", templatesHolds<BenthorelParameters>()},
        {217, "Raindrops", templatesHolds<RaindropsParameters>()},
        {218, "SingleHalo", templatesHolds<SingleHaloParameters>()},
        {219, "Aurora", templatesHolds<AuroraParameters>()},
    };
    for (const TemplatesEngineType &row : table) {
        EXPECT_TRUE(ContentParameters::isSupportedKind(row.type)) << row.type;
        EXPECT_TRUE(row.holds(row.type)) << row.type << " " << row.record;
        ContentParameters content;
        content.setKind(row.type);
        EXPECT_EQ(content.kind(), row.type);
        EXPECT_EQ(content.templateIndex(), 0xFFFF);
        EXPECT_GT(content.fieldCount(), 0) << row.type;
    }
}

TEST(TemplatesBlocks, MediaBlockDefaultsAndKindChanges)
{
    ContentParameters content;
    content.setKind(200);
    const auto media = content.get<MediaParameters>();
    EXPECT_EQ(media.mediaClipId, 0xFFFFFFFFu);
    EXPECT_EQ(media.timeMs, 1u);

    // A new kind drops the old block and the template index with it; the same
    // kind again keeps both.
    content.setTemplateIndex(5);
    content.setKind(200);
    EXPECT_EQ(content.templateIndex(), 5);
    content.setKind(207);
    EXPECT_EQ(content.templateIndex(), 0xFFFF);
    EXPECT_EQ(content.get<GradientNoiseParameters>().timeMs, 0u);
}
