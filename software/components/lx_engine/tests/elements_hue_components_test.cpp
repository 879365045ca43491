/*
 * Checks how named colour triples load from three folders on top of a built-in set, how a triple
 * becomes a display colour, and how hue tables turn RGB input into one level per function id. The
 * file tests write fixtures into a temporary directory, call load(), then look names up through
 * static functions. The loaded set therefore outlives a test, and each file test has to load
 * before it reads. The last two tests need no files.
 */
#include "lx_engine/playback/hue_components.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HueComponentFiles : public ::testing::Test
{
protected:
    void write(const QString &folder, const QByteArray &bytes)
    {
        QDir(dir.path()).mkpath(folder + "/fixtures");
        // Opened without the Text flag, so the CR LF pairs and the single byte 0xE9 reach the file
        // exactly as the test gives them.
        QFile file(dir.path() + "/" + folder + "/fixtures/huecomponents.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void load()
    {
        // The argument order is not the reading order: Lime stands in both downloads and user, and
        // the user's values win.
        HueComponents::load(dir.path() + "/system", dir.path() + "/user", dir.path() + "/downloads");
    }

    QTemporaryDir dir;
};

HueComponents::Values hueValuesOf(const QString &name)
{
    const HueComponents::Values *v = HueComponents::find(name);
    // -1 lies outside the component range, so a missing name fails the comparison instead of
    // dereferencing null.
    return v ? *v : HueComponents::Values{-1, -1, -1};
}

} // namespace

TEST_F(HueComponentFiles, WithoutFilesOnlyTheBuiltInsAreThere)
{
    load();
    EXPECT_EQ(HueComponents::all().size(), 15u);
    EXPECT_EQ(hueValuesOf("Amber"), (HueComponents::Values{0.56, 0.49, 0}));
    EXPECT_EQ(hueValuesOf("Deep-Red"), (HueComponents::Values{0.3, 0, 0.15}));
    EXPECT_EQ(HueComponents::find("amber"), nullptr) << "names are case-sensitive";
}

TEST_F(HueComponentFiles, LinesOverrideInFolderOrderAndBadLinesAreDropped)
{
    write("system", "Amber, 0.5, 0.4, 0.1\nAmber , 0.1, 0.1, 0.1\nRed,0.1,0.2,1.5\n"
                    "Green, 1, 0.2, 0.3\nBlue, 0.123, 0.2, 0.3\nnot a line\n  Violet ,0.2 , 0.0,0.45  \n");
    write("downloads", "Violet, 0.3, 0.0, 0.4\r\nLime, 0.1, 0.2, 0.3\r\n");
    write("user", "Lime, 0.9, 0.8, 0.7\nCaf\xe9, 0.2, 0.2, 0.2\n");
    load();

    // File values pass through float before they widen to double. 0.4f widened is not equal to
    // 0.4, so an exact comparison needs the casts; the built-in triples are plain doubles.
    EXPECT_EQ(hueValuesOf("Amber"), (HueComponents::Values{double(0.5f), double(0.4f), double(0.1f)}));
    EXPECT_EQ(hueValuesOf("Amber "), (HueComponents::Values{double(0.1f), double(0.1f), double(0.1f)}))
        << "a blank before the comma stays in the name";
    EXPECT_EQ(hueValuesOf("Red"), (HueComponents::Values{0.56, 0, 0})) << "1.5 drops the line";
    EXPECT_EQ(hueValuesOf("Green"), (HueComponents::Values{0, 0.58, 0}))
        << "1 without decimals does not match";
    EXPECT_EQ(hueValuesOf("Blue"), (HueComponents::Values{0, 0, 0.48})) << "three decimals do not match";
    EXPECT_EQ(hueValuesOf("Violet "), (HueComponents::Values{double(0.2f), 0, double(0.45f)}));
    EXPECT_EQ(hueValuesOf("Violet"), (HueComponents::Values{double(0.3f), 0, double(0.4f)})) << "CR LF lines";
    EXPECT_EQ(hueValuesOf("Lime"), (HueComponents::Values{double(0.9f), double(0.8f), double(0.7f)}))
        << "the user folder is read last";
    EXPECT_NE(HueComponents::find(QString::fromUtf8("Caf\xc3\xa9")), nullptr) << "Windows-1252 text";
    EXPECT_EQ(HueComponents::all().size(), 15u + 4u);

    load();
    EXPECT_EQ(HueComponents::all().size(), 19u) << "loading again starts from the built-ins";
}

TEST_F(HueComponentFiles, AnUnreadableFileIsSkipped)
{
    // A directory in the file's place makes opening it fail, whatever rights the test runs with.
    QDir(dir.path()).mkpath("user/fixtures/huecomponents.txt");
    write("system", "Mauve, 0.4, 0.1, 0.4\n");
    load();
    EXPECT_NE(HueComponents::find("Mauve"), nullptr);
    EXPECT_EQ(HueComponents::all().size(), 16u);
}

TEST(HueComponentColour, DisplayColourThroughTheMatrix)
{
    const QColor red = HueComponents::displayColour({0.56, 0, 0});
    EXPECT_DOUBLE_EQ(red.redF(), 1.0);
    EXPECT_DOUBLE_EQ(red.greenF(), 0.0);
    EXPECT_DOUBLE_EQ(red.blueF(), 0.0);
    const QColor blue = HueComponents::displayColour({0, 0, 0.48});
    EXPECT_DOUBLE_EQ(blue.blueF(), 1.0);
    EXPECT_DOUBLE_EQ(blue.redF(), 0.0) << "negative parts become 0";
    EXPECT_LT(blue.greenF(), 0.02);
    EXPECT_EQ(HueComponents::displayColour({0, 0, 0}).rgba(), qRgba(0, 0, 0, 255));
    const QColor amber = HueComponents::displayColour({0.56, 0.49, 0});
    // r is 0.753704 - 0.125244 = 0.62846 and g is 0.434042. The colour is scaled until its largest
    // part is 1, which leaves green at about 0.6906.
    const double r = 1.3459 * 0.56 - 0.2556 * 0.49, g = -0.5446 * 0.56 + 1.5082 * 0.49;
    EXPECT_NEAR(amber.greenF(), g / r, 1e-4);
    EXPECT_DOUBLE_EQ(amber.blueF(), 0.0);
}

TEST(HueTableEvaluation, StepsInterpolationSaturationAndFirstEntryWins)
{
    HueTable a;
    a.functionId = 1;
    a.whiteLevel = 200;
    for (int i = 0; i < HueTable::SIZE; ++i)
        a.levels[size_t(i)] = quint8(i & 0xFF);
    a.levels[2047] = 100;
    a.levels[0] = 0;
    HueTable b = a;
    b.functionId = 2;
    b.levels.fill(255);
    HueTable duplicate = b;
    // Shares id 1 with a but holds 255 everywhere, so the 0 expected for pure red shows that a,
    // the earlier entry, was used.
    duplicate.functionId = 1;

    const QVector<HueTable> tables{a, b, duplicate};
    const auto white = evaluateHueTable(0x10000, 0x10000, 0x10000, tables);
    EXPECT_EQ(white, (std::map<uint32_t, uint8_t>{{1, 200}, {2, 200}})) << "zero saturation";

    // Pure red has hue 0: step 0 exactly, full saturation and value.
    EXPECT_EQ(evaluateHueTable(0x10000, 0, 0, tables).at(1), 0);
    EXPECT_EQ(evaluateHueTable(0x10000, 0, 0, tables).at(2), 255);
    // Half value halves the level.
    EXPECT_EQ(evaluateHueTable(0x8000, 0, 0, tables).at(2), 127);
    EXPECT_EQ(evaluateHueTable(0x20000, 0, 0, tables).at(2), 255) << "components clamp at 1";

    // Just below the full circle (magenta towards red) mixes steps 2047 and 0.
    // Hue 0xFFF0: halfway between step 2047 (100) and step 0 (0).
    const auto nearRed = evaluateHueTable(0x10000, 0, 0x60, tables);
    // Blue 0x60 is 96/65536 of red, and a sixth of that puts the hue 16 below the full circle. One
    // of the 2048 steps spans 32, so the mix is even: (100 + 0) / 2 = 50.
    EXPECT_EQ(nearRed.at(1), 50);
}
