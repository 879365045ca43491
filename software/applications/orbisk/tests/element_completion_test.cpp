#include "fixture_test_support.h"

#include <gtest/gtest.h>

namespace {

using E = FixtureModelElement;

QByteArray param(const char *function, const char *type)
{
    const bool wide = QByteArray(type).contains("16");
    return QByteArray("parameter = ") + function + "\ntype = " + type + "\nrange = 0, " + (wide ? "65535" : "255") +
           ", %\n";
}

class CompletionTest : public ::testing::Test
{
protected:
    TestFunctions f;

    std::pair<FixtureModel, QString> element(const QByteArray &body, const char *modelClass = "led")
    {
        return f.read(QByteArray("fixture = T\nmanuid = 1\nmodelid = 1\nclass = ") + modelClass +
                      "\npatchgroup = fixture\n" + body);
    }
    FixtureModelElement ok(const QByteArray &body, const char *modelClass = "led")
    {
        const auto [model, error] = element(body, modelClass);
        EXPECT_EQ(error, QString()) << body.constData();
        return model.elements.value(0);
    }
    qint32 typeOf(const E &e, const char *function) const { return e.parameters.value(f.id(function)).type; }
    bool isVirtual(const E &e, const char *function) const { return e.parameters.value(f.id(function)).isVirtual; }
};

TEST_F(CompletionTest, ColourRulesRejectIncompleteSets)
{
    const struct
    {
        QByteArray body;
        const char *error;
    } cases[] = {
        {param("Cyan", "ltp8bit") + param("Magenta", "ltp8bit"),
         "Line 11: Specifying Cyan, Magenta or Yellow requires all 3 functions in the same element"},
        {param("Amber", "ltp8bit"),
         "Line 8: Specifying Amber requires Cyan, Magenta and Yellow functions in the same element"},
        {"hueparams = 1\n" + param("Cyan", "ltp8bit") + param("Magenta", "ltp8bit") + param("Yellow", "ltp8bit"),
         "Line 15: Hue table fixtures cannot define Cyan, Magenta or Yellow"},
        {param("Warm White", "ltp8bit") + param("Cool White", "ltp8bit") + param("Colour Temperature", "ltp8bit"),
         "Line 14: Cannot specify warm/cold white with Colour Temperature function"},
        {param("Warm White", "ltp8bit"),
         "Line 8: Specifying Warm/Cold White without White function requires Warm White and Cool White functions"},
        {"constant = 1\npatchgroup = other\n", "Empty patch point specified"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(element(c.body).second, QString::fromUtf8(c.error)) << c.body.constData();
}

TEST_F(CompletionTest, WhiteOnlyBecomesIntensity)
{
    for (const auto &[whiteType, cmyType] : {std::pair{"htp8bit", Parameter::Ltp8}, {"htp16bit", Parameter::Ltp16}}) {
        const E e = ok(param("White", whiteType));
        EXPECT_FALSE(e.hasFunction(f.id("White")));
        EXPECT_FALSE(isVirtual(e, "Intensity"));
        EXPECT_FALSE(e.flags & E::HasWhite);
        EXPECT_EQ(typeOf(e, "Cyan"), cmyType) << whiteType;
        EXPECT_TRUE(isVirtual(e, "Yellow"));
    }
}

TEST_F(CompletionTest, MissingIntensityOrColourIsAddedVirtually)
{
    const struct
    {
        QByteArray body;
        const char *function;
        qint32 type;
    } cases[] = {
        {param("Cyan", "ltp16bit") + param("Magenta", "ltp16bit") + param("Yellow", "ltp16bit"), "Intensity",
         Parameter::Htp16},
        {param("Cyan", "ltp8bit") + param("Magenta", "ltp8bit") + param("Yellow", "ltp8bit"), "Intensity",
         Parameter::Htp8},
        {param("Intensity", "htp8bit"), "Magenta", Parameter::Ltp8},
        {param("Intensity", "htp16bit"), "Magenta", Parameter::Ltp16},
        {param("Intensity", "ltp16bit"), "Magenta", Parameter::Ltp8},
    };
    for (const auto &c : cases) {
        const E e = ok(c.body);
        EXPECT_TRUE(isVirtual(e, c.function)) << c.body.constData();
        EXPECT_EQ(typeOf(e, c.function), c.type) << c.body.constData();
    }
    // An added Intensity drives the element's own colour channels.
    const E cmy = ok(param("Cyan", "ltp8bit") + param("Magenta", "ltp8bit") + param("Yellow", "ltp8bit"));
    EXPECT_TRUE(cmy.parameters.value(f.id("Cyan")).linked);
    EXPECT_EQ(cmy.flags, E::ColourMixing);
    const E intensity = ok(param("Intensity", "htp8bit"));
    EXPECT_EQ(intensity.flags, E::GeneratedColour);
}

TEST_F(CompletionTest, HueSaturationBrightnessGetsCmyAndInvertedIntensity)
{
    const E e = ok(param("Hue", "ltp8bit") + param("Saturation", "ltp8bit") + param("Brightness", "ltp8bit"));
    EXPECT_EQ(e.flags & (E::HueSaturationBrightness | E::ColourMixing | E::GeneratedColour),
              E::HueSaturationBrightness | E::ColourMixing);
    EXPECT_EQ(typeOf(e, "Intensity"), Parameter::Htp8);
    EXPECT_TRUE(isVirtual(e, "Intensity"));
    EXPECT_EQ(typeOf(e, "Yellow"), Parameter::Ltp8);
    EXPECT_EQ(e.parameters.value(f.id("Brightness")).highlight, 0xFF);
    // Intensity has the lowest function index, so the added colour follows it inverted.
    EXPECT_TRUE(e.flags & E::InvertIntensity);
    EXPECT_TRUE(e.parameters.value(f.id("Cyan")).linked);

    const E wide = ok(param("Hue", "ltp16bit") + param("Saturation", "ltp8bit") + param("Brightness", "ltp8bit"));
    EXPECT_EQ(typeOf(wide, "Intensity"), Parameter::Htp16);
    EXPECT_EQ(typeOf(wide, "Cyan"), Parameter::Ltp16);
}

TEST_F(CompletionTest, WarmAndCoolWhiteGetColourTemperature)
{
    const E narrow = ok(param("Warm White", "ltp8bit") + param("Cool White", "ltp8bit"));
    EXPECT_TRUE(narrow.flags & E::WarmCoolWhite);
    EXPECT_EQ(typeOf(narrow, "Intensity"), Parameter::Htp8);
    EXPECT_EQ(typeOf(narrow, "Colour Temperature"), Parameter::Ltp8);
    EXPECT_EQ(narrow.parameters.value(f.id("Colour Temperature")).defaultValue, 0x80);

    const E wide = ok(param("Warm White", "ltp8bit") + param("Cool White", "ltp16bit"));
    EXPECT_EQ(typeOf(wide, "Intensity"), Parameter::Htp16);
    EXPECT_EQ(typeOf(wide, "Colour Temperature"), Parameter::Ltp16);
    EXPECT_EQ(wide.parameters.value(f.id("Colour Temperature")).defaultValue, 0x8000);
    EXPECT_EQ(wide.parameters.value(f.id("Warm White")).highlight, 0xFFFF);

    const E mixed = ok(param("Cyan", "ltp8bit") + param("Magenta", "ltp8bit") + param("Yellow", "ltp8bit") +
                       param("Warm White", "ltp8bit") + param("Cool White", "ltp8bit"));
    EXPECT_TRUE(mixed.hasFunction(f.id("White")));
    EXPECT_FALSE(mixed.hasFunction(f.id("Cool White")));
    EXPECT_TRUE(mixed.flags & E::HasWhite);
}

TEST_F(CompletionTest, HiddenDaliAndOtherFunctionFlags)
{
    const E hidden = ok("element = H\nhidden = 1\n" + param("Intensity", "htp8bit"));
    EXPECT_EQ(hidden.parameters.size(), 1);
    EXPECT_EQ(hidden.flags, E::Hidden);

    const E dali = ok(param("Intensity", "htp16bit") + param("Colour Temperature", "ltp16bit"), "dali");
    EXPECT_TRUE(dali.flags & E::Dali);
    EXPECT_EQ(dali.patchPoints.first().channelCount, 1);
    EXPECT_EQ(dali.parameters.value(f.id("Colour Temperature")).offset, 0);

    EXPECT_TRUE(ok(param("Intensity", "htp8bit") + param("Strobe", "ltp8bit")).flags & E::HasOtherFunctions);
    EXPECT_FALSE(ok(param("Intensity", "htp8bit") + param("Control", "ltp8bit")).flags & E::HasOtherFunctions);
}

TEST_F(CompletionTest, ElementCountMakesNumberedCopies)
{
    const auto [model, error] =
        element("element = H\nhidden = 1\n" + param("Intensity", "htp8bit") + "element = Cell\n" +
                param("Intensity", "htp8bit") + param("Strobe", "ltp8bit") + "elementcount = 3\n");
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.elements.size(), 4);
    EXPECT_EQ(model.elements[1].name, QStringLiteral("Cell 2"));
    EXPECT_EQ(model.elements[3].name, QStringLiteral("Cell 4"));
    EXPECT_EQ(model.elements[3].index, 3);
    EXPECT_EQ(model.elements[2].patchPoints, (QList<PatchPointData>{PatchPointData{1, 2}}));

    const auto none = element(param("Intensity", "htp8bit") + "element = Gone\n" + param("Strobe", "ltp8bit") +
                              "elementcount = 0\n");
    EXPECT_EQ(none.second, QString());
    EXPECT_EQ(none.first.elements.size(), 1);
    EXPECT_EQ(element(param("Intensity", "htp8bit") + "elementcount = 4000000000\n").second,
              QStringLiteral("Line 9: Element count is greater than allowed maximum (2000)"));
}

} // namespace
