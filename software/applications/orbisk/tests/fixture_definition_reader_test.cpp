#include "fixture_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray header(const char *extra = "")
{
    return QByteArray("fixture = Box\nmanuid = 42\nmodelid = 5\nclass = led\n") + extra;
}

QByteArray intensityElement(const char *type = "htp8bit")
{
    return QByteArray("patchgroup = fixture\nparameter = Intensity\ntype = ") + type + "\nrange = 0, 255, %\n";
}

const FixtureModelElement &only(const FixtureModel &model)
{
    static const FixtureModelElement none;
    return model.elements.isEmpty() ? none : model.elements.first();
}

class ReaderTest : public ::testing::Test
{
protected:
    TestFunctions f;
};

TEST_F(ReaderTest, CorpusFilesReadToTheirModelsOrErrors)
{
    const QString dir = QStringLiteral(TIRNEL_TEST_DATA_DIR "/fixtures/");
    const auto readFile = [&](const char *name) {
        QFile file(dir + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return readFixtureDefinition(file, f.services());
    };

    {
        const auto [model, error] = readFile("rgbw_spot.txt");
        ASSERT_EQ(error, QString());
        EXPECT_EQ(model.spec.name, QStringLiteral("Test Spot 250"));
        EXPECT_EQ(model.spec.key, FixtureModelKey(42, 17, 2));
        EXPECT_EQ(model.spec.uuid, QUuid(QStringLiteral("{6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f}")));
        EXPECT_EQ(model.spec.modelClass, 5);
        EXPECT_EQ(model.spec.elementWidth, 600);
        EXPECT_EQ(model.spec.elementHeight, 600);
        EXPECT_EQ(model.spec.rdmKeys, (std::set<RdmKey>{RdmKey{0x4A50, 0x12, 1}}));
        const FixtureModelElement &e = only(model);
        EXPECT_EQ(e.name, QStringLiteral("default element"));
        ASSERT_EQ(e.patchPoints.size(), 1);
        EXPECT_EQ(e.patchPoints[0].patchGroup, 1);
        EXPECT_EQ(e.patchPoints[0].channelCount, 10);
        EXPECT_EQ(e.panDeflection, 540);
        EXPECT_EQ(e.panOffset, 12);
        EXPECT_EQ(e.tiltDeflection, 270);
        EXPECT_EQ(e.parameters.value(f.id("Intensity")).dimmerCurve, 7);
        EXPECT_EQ(e.parameters.value(f.id("Intensity")).offset, 4);
        const Parameter gobo = e.parameters.value(f.id("Gobo"));
        EXPECT_EQ(gobo.offset, 8);
        EXPECT_EQ(gobo.highlight, 10) << "highlight defaults to the default value";
        ASSERT_EQ(gobo.ranges.size(), 3);
        EXPECT_EQ(gobo.ranges[1].mode, 1u << 2);
        EXPECT_EQ(gobo.ranges[1].name, QStringLiteral("Spin> fast spin>"));
        EXPECT_EQ(gobo.ranges[2].low, 20);
        EXPECT_EQ(gobo.ranges[2].high, 30);
        EXPECT_EQ(gobo.ranges[2].flags, ParamRange::Inverted);
        ASSERT_EQ(e.constantChannels.size(), 1);
        EXPECT_EQ(e.constantChannels[0].offset, 9);
        EXPECT_EQ(e.flags, FixtureModelElement::ColourMixing | FixtureModelElement::HasOtherFunctions);
    }
    {
        const auto [model, error] = readFile("pixel_bar.txt");
        ASSERT_EQ(error, QString());
        ASSERT_EQ(model.elements.size(), 4);
        EXPECT_EQ(model.elements[3].name, QStringLiteral("Cell 4"));
        EXPECT_EQ(model.elements[3].index, 3);
        EXPECT_EQ(model.spec.elementWidth, 1000);
        const QVector<QPair<qint32, qint32>> expected{{0, 0}, {16384, 0}, {32768, 0}, {49152, 0}};
        EXPECT_EQ(model.spec.geometry, expected);
        EXPECT_TRUE(model.elements[0].parameters.value(f.id("Intensity")).isVirtual);
    }
    {
        const auto [model, error] = readFile("rdm_wash.txt");
        ASSERT_EQ(error, QString());
        EXPECT_EQ(model.spec.key, FixtureModelKey(42, 300, 1));
        EXPECT_EQ(model.spec.elementWidth, 600);
        EXPECT_EQ(model.spec.rdmKeys, (std::set<RdmKey>{{0x4A50, 0x0C01, 2}, {0x4A50, 0x0C02, 0}}));
        ASSERT_EQ(model.elements.size(), 3);
        EXPECT_EQ(model.elements[0].name, QStringLiteral("Cell 1"));
        EXPECT_EQ(model.patchMap[0].index, 2);
        const quint16 expected = FixtureModelElement::ColourMixing | FixtureModelElement::HasWhite |
                                 FixtureModelElement::WhiteAdditive | FixtureModelElement::HasOtherFunctions;
        EXPECT_EQ(model.elements[2].flags, expected);
        EXPECT_TRUE(model.needsHueConversion());
    }
    {
        const auto [model, error] = readFile("dali_downlight.txt");
        ASSERT_EQ(error, QString());
        const FixtureModelElement &e = only(model);
        EXPECT_TRUE(e.flags & FixtureModelElement::Dali);
        EXPECT_EQ(e.patchPoints.first().channelCount, 1);
        EXPECT_EQ(e.parameters.value(f.id("Colour Temperature")).offset, 0);
        EXPECT_EQ(e.parameters.value(f.id("Colour Temperature")).highlight, 32768);
        EXPECT_EQ(e.parameters.value(f.id("Intensity")).highlight, 0xFFFF);
    }
    EXPECT_EQ(readFile("bad_patchmap.txt").second, QStringLiteral("Patchmap contains duplicate or invalid entries"));
    EXPECT_EQ(readFile("bad_cmy.txt").second,
              QStringLiteral("Line 12: Specifying Cyan, Magenta or Yellow requires all 3 functions in the same element"));
    EXPECT_EQ(readFile("bad_range.txt").second, QStringLiteral("Line 9: Invalid parameter range"));
}

TEST_F(ReaderTest, KeywordErrorsCarryTheirLineNumbers)
{
    const struct
    {
        QByteArray text;
        const char *error;
    } cases[] = {
        {"// only\n\n  // comments\n", ""},
        {"fixture = A\nfixture = B\n", "Line 2: Duplicate fixture keyword found"},
        {"\nmanuid = 4\n", "Line 2: manuid keyword found before fixture keyword"},
        {"version = 4\nversion = 5\n", "Line 2: Unsupported syntax version: 5"},
        {"version = four\n", "Line 1: Unsupported syntax version: four"},
        {"fixture = A\nmodelid = 1024\n", "Line 2: Model id is greater than allowed maximum (1023)"},
        {"fixture = A\nmodeid = 64\n", "Line 2: Mode id is greater than allowed maximum (63)"},
        {"no equals sign\n", "Unrecognised keyword at line 1"},
        {"fixture = A\nstandard = 1\n", "Unrecognised keyword at line 2"},
        {"colour = red\n", "Unrecognised keyword at line 1"},
        {"fixture = A\nclass = robot\n", "Line 2: Invalid model class"},
        {"fixture = A\ndimensions = 2x60\n", "Line 2: X dimension should be between 40 and 10240"},
        {"fixture = A\ndimensions = 60x99999999999999999999\n", "Line 2: Y dimension should be between 40 and 10240"},
        {"fixture = A\ndimmercurve = wobbly\n", "Line 2: Invalid dimmer curve"},
        {"fixture = A\nhidden = 1\n", "Line 2: hidden keyword found before element keyword"},
        {"fixture = A\nparameter = Intensity\n", "Line 2: parameter keyword found before patchgroup keyword"},
        {header(intensityElement()) + "parameter = Sparkle\n", "Line 9: Sparkle is not a recognised function name"},
        {header(intensityElement()) + "deflection = 3\n", "Line 9: deflection keyword is not allowed in function Intensity"},
        {header("crossfade = smooth\n"), "Line 5: Invalid crossfade type"},
        {header("type = ltp32bit\n"), "Line 5: Invalid parameter type"},
        {header("shape = hexagon\n"), "Line 5: Invalid element shape"},
        {header("white_mode = warm\n"), "Line 5: Invalid white_mode \"warm\""},
        {header("rdmmodelid = 12\n"), "Line 5: Unexpected rdmmodelid"},
        {header("rdmkey = 1,2\n"), "Line 5: Badly formed rdmkey"},
        {header("aliasid = nonsense\n"), "Line 5: Invalid Alias ID"},
        {header("aliasid = fmk:1/2/3\n"), "Line 5: Alias is based on a fixture that is not present"},
        {header(intensityElement()) + "parameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n",
         "Duplicate parameter 'Intensity'"},
        {header(intensityElement()) + "geometry = (1,2\n", "Line 9: Badly formed geometry"},
        {header(intensityElement()) + "patchmap = 1\n", "Line 9: Badly formed patchmap"},
        {header("patchgroup = fixture\nparameter = Intensity\n"), "No paramranges specified"},
        {header("element = E\nelementcount = 1\n"), "No parameters specified"},
        {header(intensityElement()) + "geometry = 2x1\n", "Geometry does not match visible element count"},
        {header(intensityElement()) + "duplicate = Pan\n", "No parameter 'Pan' to duplicate"},
        {"fixture = A\nmanuid = 4\nclass = led\npatchgroup = fixture\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n",
         "ModelId not set"},
    };
    for (const auto &c : cases) {
        const auto [model, error] = f.read(c.text);
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text.constData();
    }
}

TEST_F(ReaderTest, HeaderFieldsFollowTheirKeywords)
{
    auto read = [&](const QByteArray &text) {
        const auto r = f.read(text);
        EXPECT_EQ(r.second, QString()) << text.constData();
        return r.first;
    };
    const QByteArray body = intensityElement();
    // The mode is kept whether it comes before or after the model number.
    EXPECT_EQ(read("fixture = A\nmanuid = 4\nmodeid = 3\nmodelid = 12\nclass = led\n" + body).spec.key,
              FixtureModelKey(4, 12, 3));
    EXPECT_EQ(read("fixture = A\nmanuid = 4\nmodelid = 12\nmodeid = 3\nclass = led\n" + body).spec.key,
              FixtureModelKey(4, 12, 3));
    EXPECT_EQ(read(header("name = Real // not this\n") + body).spec.name, QStringLiteral("Real"));
    const FixtureModel sized = read(header("dimensions = 60x70\n") + body);
    EXPECT_EQ(sized.spec.elementWidth, 600);
    EXPECT_EQ(sized.spec.elementHeight, 700);
    EXPECT_EQ(read(header("dimensions = big\n") + body).spec.elementWidth, 10240);
    EXPECT_EQ(read("fixture = A\nmanuid = 4\nmodelid = 1\ndimensions = 10x10\nclass = wash\n" + body).spec.elementWidth,
              100);
    EXPECT_EQ(read(header("generator = v2.7b\npersonality = 9\n") + body).spec.generator, 0x0207);
    const FixtureModel fountain = read("fixture = A\nmanuid = 4\nmodelid = 1\nclass = fountain\n" + body);
    EXPECT_EQ(fountain.spec.shape, 0);
}

TEST_F(ReaderTest, RdmIdentitiesFromTheStateMachine)
{
    f.manufacturers[42] = {42, 0x4A50, QStringLiteral("Maker")};
    const FixtureModel model = f.read(header("rdmmodelid = 12\nrdmmodeid = 1\nrdmmodelid = 13\nrdmmodeid = 2\n") +
                                      intensityElement())
                                   .first;
    EXPECT_EQ(model.spec.rdmKeys, (std::set<RdmKey>{{0x4A50, 0x12, 1}, {0x4A50, 0x13, 2}}));

    f.manufacturers.clear();
    const auto tail = f.read(header() + intensityElement() + "estaid = 4A51\nrdmmodelid = 12\n");
    EXPECT_EQ(tail.second, QString());
    EXPECT_EQ(tail.first.spec.rdmKeys, (std::set<RdmKey>{{0x4A51, 0x12, 0}}));
    EXPECT_EQ(f.read(header("estaid = 1\nrdmmodelid = 2\nrdmmodeid = 3\nrdmmodeid = 4\n")).second,
              QStringLiteral("Line 8: Unexpected rdmmodeid"));
}

TEST_F(ReaderTest, RangesFillLimitsFlagsAndModifiers)
{
    const struct
    {
        const char *line;
        quint16 low, high, flags;
        const char *label;
    } cases[] = {
        {"0, 255, Open, %", 0, 255, 0x02, "Open"},
        {"0, 255, %", 0, 255, 0x02, ""},
        {"255, 0, Closed", 0, 255, 0x08, "Closed"},
        {"128, Half", 128, 128, 0x01, "Half"},
        {"0, 127, Left, CENTRE", 0, 127, 0x04, "Left"},
        {"10, 20, Slot 1+, WRAP", 10, 20, 0x30, "Slot 1+"},
    };
    for (const auto &c : cases) {
        const auto [model, error] = f.read(header("patchgroup = fixture\nparameter = Strobe\ntype = ltp8bit\nrange = ") +
                                           c.line + "\n");
        ASSERT_EQ(error, QString()) << c.line;
        const ParamRange r = only(model).parameters.value(f.id("Strobe")).ranges.value(0);
        EXPECT_EQ(r.low, c.low) << c.line;
        EXPECT_EQ(r.high, c.high) << c.line;
        EXPECT_EQ(r.flags, c.flags) << c.line;
        EXPECT_EQ(r.name, QString::fromUtf8(c.label)) << c.line;
    }
    for (const char *bad : {"1", "1,2,3,4,5", "x, Label", "0, 70000, Big", "0, 9, A, SOMETIMES"}) {
        EXPECT_EQ(f.read(header("range = ") + bad + "\n").second, QStringLiteral("Line 5: Invalid parameter range"))
            << bad;
    }
}

TEST_F(ReaderTest, PatchGroupsAreNumberedAndChecked)
{
    const QByteArray second = "element = B\npatchgroup = intensity\nparameter = Strobe\ntype = ltp8bit\nrange = 0, 1, %\n";
    const QByteArray first = "patchgroup = intensity\nelement = A\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
    EXPECT_EQ(f.read(header() + first + second).second, QStringLiteral("Line 11: Invalid patch group"));

    QByteArray reuse = second;
    reuse.replace("= intensity", "= Intensity");
    const auto reused = f.read(header() + first + reuse);
    ASSERT_EQ(reused.second, QString());
    EXPECT_EQ(reused.first.elements[1].patchPoints.first().patchGroup, 0);

    EXPECT_EQ(f.read(header("patchgroup = Heads\npatchgroup = intensity\n")).second,
              QStringLiteral("Line 6: Invalid patch group"));

    const QByteArray aba = "patchgroup = A\nconstant = 1\npatchgroup = B\nconstant = 2\npatchgroup = A\n";
    EXPECT_EQ(f.read(header(aba.constData())).second,
              QStringLiteral("Line 9: Non-adjacent multiple patchgroups of the same name are not allowed"));
    const auto aa = f.read(header("patchgroup = A\nconstant = 1\npatchgroup = A\nconstant = 2\n"));
    ASSERT_EQ(aa.second, QString());
    EXPECT_EQ(only(aa.first).patchPoints,
              (QList<PatchPointData>{PatchPointData{0, 1}, PatchPointData{0, 1}}));

    QByteArray many = header();
    for (int i = 0; i < 257; ++i)
        many += "patchgroup = G" + QByteArray::number(i) + "\n";
    EXPECT_EQ(f.read(many).second, QStringLiteral("Line 261: Patch point G256 not found"));
}

TEST_F(ReaderTest, ElementsCloseOnlyWithAPendingParameter)
{
    // The element holding only a constant stays open under the new name.
    const auto kept = f.read(header("patchgroup = fixture\nconstant = 3\nelement = Renamed\n"
                                  "parameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n"));
    ASSERT_EQ(kept.second, QString());
    ASSERT_EQ(kept.first.elements.size(), 1);
    EXPECT_EQ(kept.first.elements[0].name, QStringLiteral("Renamed"));
    EXPECT_EQ(kept.first.elements[0].constantChannels.size(), 1);

    const QByteArray two = "patchgroup = fixture\nelement = A\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n"
                           "element = B\nparameter = Strobe\ntype = ltp8bit\nrange = 0, 9, %\n";
    const auto split = f.read(header(two.constData()));
    ASSERT_EQ(split.second, QString());
    ASSERT_EQ(split.first.elements.size(), 2);
    EXPECT_EQ(split.first.elements[1].parameters.value(f.id("Strobe")).offset, 0);
    EXPECT_EQ(split.first.elements[1].patchPoints.first().patchGroup, 1) << "inherits the last group";
}

TEST_F(ReaderTest, GeometryGridAndContinuation)
{
    QByteArray cells = header("geometry = 4x2\npatchgroup = fixture\nelement = C\n");
    cells += "parameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\nelementcount = 8\n";
    const auto grid = f.read(cells);
    ASSERT_EQ(grid.second, QString());
    ASSERT_EQ(grid.first.spec.geometry.size(), 8);
    EXPECT_EQ(grid.first.spec.geometry[1], qMakePair(1 << 16, 0));
    EXPECT_EQ(grid.first.spec.geometry[7], qMakePair(3 << 16, 1 << 16));

    const auto third = f.read(header("geometry = (0,0) \\\n(1,0) \\\n(2,0)\n"));
    EXPECT_EQ(third.second, QStringLiteral("Unrecognised keyword at line 7"));
}

TEST_F(ReaderTest, PatchMapOverlaysLaterGroups)
{
    QByteArray text = header("patchgroup = A\nelement = C\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n"
                             "elementcount = 3\npatchmap = 1,,3\npatchgroup = B\npatchmap = ,2,\\\n\n");
    const auto [model, error] = f.read(text);
    ASSERT_EQ(error, QString());
    const QVector<PatchMapEntry> expected{{0, 0}, {1, 1}, {0, 2}};
    EXPECT_EQ(model.patchMap, expected);
    EXPECT_EQ(model.elements[1].patchPoints.first().patchGroup, 1);

    const auto single = f.read(header(intensityElement()) + "patchmap = 1,\n");
    EXPECT_EQ(single.first.patchMap.size(), 2);
    EXPECT_EQ(single.second, QStringLiteral("Patch Lookup size doesn't match element count"));
}

// One line per hue position, one value per table on it.
QByteArray hueBlock(int tables, int values)
{
    QByteArray block = "huetable = ";
    for (int v = 0; v < values; ++v) {
        QByteArrayList line;
        for (int t = 0; t < tables; ++t)
            line += QByteArray::number((v + t) % 256);
        block += line.join(',') + (v + 1 < values ? "\\\n" : "\n");
    }
    return block;
}

TEST_F(ReaderTest, HueTablesCountNamesAndSizes)
{
    QByteArray text = header("patchgroup = fixture\nelement = A\nhueparams = 3\n") + hueBlock(3, 2048) +
                      "element = B\nhueparams = Red+, Green\n";
    const auto [model, error] = f.read(text);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.hueTables.size(), 5);
    EXPECT_EQ(model.hueTables[2].functionId, f.id("Hue Table 2"));
    EXPECT_EQ(model.hueTables[1].levels[10], 11);
    EXPECT_EQ(model.hueTables[3].name, QStringLiteral("Red"));
    // Without a pending parameter the first element is renamed, not closed.
    ASSERT_EQ(model.elements.size(), 1);
    const FixtureModelElement &b = model.elements[0];
    EXPECT_EQ(b.name, QStringLiteral("B"));
    EXPECT_EQ(b.parameters.value(f.id("Hue Table 3")).type, Parameter::Ltp16);
    EXPECT_EQ(b.parameters.value(f.id("Hue Table 4")).offset, 5);
    EXPECT_TRUE(b.flags & FixtureModelElement::HueTableElement);
    EXPECT_TRUE(b.parameters.value(f.id("Intensity")).isVirtual);
    EXPECT_EQ(b.parameters.value(f.id("Cyan")).type, Parameter::Ltp16);

    const QByteArray hue = header("patchgroup = fixture\nhueparams = 2\n");
    EXPECT_EQ(f.read(hue + hueBlock(2, 2047)).second, QStringLiteral("Hue table is incorrect size"));
    EXPECT_EQ(f.read(hue + hueBlock(2, 2048) + hueBlock(2, 1)).second, QStringLiteral("Hue table is incorrect size"));
    EXPECT_EQ(f.read(hue + "huewhite = 1,2,3\n").second, QStringLiteral("Line 7: Badly formed huewhite"));
    EXPECT_EQ(f.read(hue + "huewhite = 10,20\n" + hueBlock(2, 2048)).first.hueTables[1].whiteLevel, 20);
    EXPECT_EQ(f.read(header("patchgroup = fixture\nhueparams = 0\n")).second,
              QStringLiteral("Line 6: invalid number of hueparams"));
    EXPECT_EQ(f.read(header("patchgroup = fixture\nhueparams = ,,\n")).second,
              QStringLiteral("Line 6: invalid hueparams argument"));
    EXPECT_EQ(f.read(header("patchgroup = fixture\nhueparams = 6\nelement = B\nhueparams = 5\n")).second,
              QStringLiteral("Line 8: too many hueparams found"));
    EXPECT_EQ(f.read(header(intensityElement()) + "huetable = 1,2\n").second,
              QStringLiteral("Line 9: huetable keyword without hueparams keyword"));
}

TEST_F(ReaderTest, DuplicatesStayInTheirPatchGroup)
{
    const auto ok = f.read(header("patchgroup = fixture\nparameter = Pan\ntype = ltp16bit\nrange = 0, 65535, %\n"
                                  "duplicate = Pan\n"));
    ASSERT_EQ(ok.second, QString());
    EXPECT_EQ(only(ok.first).duplicateChannels,
              (QVector<DuplicateChanInfo>{DuplicateChanInfo{2, 0}, DuplicateChanInfo{3, 1}}));
    const auto across = f.read(header("patchgroup = A\nparameter = Strobe\ntype = ltp8bit\nrange = 0, 9, %\n"
                                      "patchgroup = B\nconstant = 0\nduplicate = Strobe\n"));
    EXPECT_EQ(across.second, QStringLiteral("Duplicate parameter must be with same patch group"));
}

TEST_F(ReaderTest, AliasCopiesTheBaseUnderTheCustomKey)
{
    FixtureModel base = f.read(header(intensityElement())).first;
    base.spec.name = QStringLiteral("Base");
    f.models[FixtureModelKey(42, 5, 0).word()] = base;
    const auto [alias, error] =
        f.read("fixture = My Box\nuuid = {11111111-2222-3333-4444-555555555555}\naliasid = fmk:42/5/0\n");
    ASSERT_EQ(error, QString());
    EXPECT_EQ(alias.spec.name, QStringLiteral("My Box"));
    EXPECT_EQ(qint32(alias.spec.key.word()), -32668);
    EXPECT_EQ(alias.elements.size(), 1);
}

TEST_F(ReaderTest, AnyBytesEndWithoutCrashing)
{
    const QByteArray full = header(intensityElement());
    for (int cut = 0; cut < full.size(); ++cut)
        f.read(full.left(cut));
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 73 + 11) % 256);
    EXPECT_FALSE(f.read(noise).second.isEmpty());
    EXPECT_EQ(f.read(QByteArray()).second, QString());
}

TEST_F(ReaderTest, TextEncodings)
{
    const auto nameOf = [&](const QByteArray &bytes) { return f.read(bytes + "\n" + intensityElement()).first.spec.name; };
    const QString cafe = QStringLiteral("Caf\u00e9");
    EXPECT_EQ(nameOf("fixture = Caf\xc3\xa9\r\nmanuid = 1\nmodelid = 1\nclass = led"), cafe);
    EXPECT_EQ(nameOf("fixture = Caf\xe9\nmanuid = 1\nmodelid = 1\nclass = led"), cafe);
    EXPECT_EQ(nameOf("\xEF\xBB\xBF" "fixture = Caf\xc3\xa9\nmanuid = 1\nmodelid = 1\nclass = led"), cafe);
    const QString wide = QStringLiteral("fixture = Caf\u00e9\nmanuid = 1\nmodelid = 1\nclass = led\n") +
                         QString::fromUtf8(intensityElement());
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2);
    EXPECT_EQ(f.read(utf16).first.spec.name, cafe);
}

TEST_F(ReaderTest, ListFileReaders)
{
    QByteArray manufacturers = "Alpha = 3\n// note\nBeta Lights=7 ; ESTAId = 4a50 // trailing\nbroken line\nGamma = x\n";
    QBuffer mb(&manufacturers);
    mb.open(QIODevice::ReadOnly);
    std::vector<FixtureLibraryTypes::Manufacturer> seen;
    readManufacturerLines(mb, [&](const FixtureLibraryTypes::Manufacturer &m) { seen.push_back(m); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(seen[0].estaId, 0xFFFF);
    EXPECT_EQ(seen[1].name, QStringLiteral("Beta Lights"));
    EXPECT_EQ(seen[1].id, 7);
    EXPECT_EQ(seen[1].estaId, 0x4A50);

    QByteArray functions = "Zoom = l\n  Fog = a  \nBad = q\nTwo = ip\n";
    QBuffer fb(&functions);
    fb.open(QIODevice::ReadOnly);
    std::vector<Function> read;
    readFunctionLines(fb, [&](const Function &fn) { read.push_back(fn); });
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name(), QStringLiteral("Zoom"));
    EXPECT_EQ(read[0].categories(), 0x40);
    EXPECT_EQ(read[1].categories(), 0x80);
}

TEST_F(ReaderTest, FunctionLookupMapsOldBeamNames)
{
    EXPECT_EQ(findFunctionIndex(QStringLiteral("Beam Fx"), f.index), f.id("Beam Fx <>"));
    EXPECT_EQ(findFunctionIndex(QStringLiteral("Beam Fx 2"), f.index), NO_FUNCTION);
    f.append(QStringLiteral("Beam Fx <> 2"), 8);
    EXPECT_EQ(findFunctionIndex(QStringLiteral("Beam Fx 2"), f.index), f.id("Beam Fx <> 2"));
    EXPECT_EQ(findFunctionIndex(QStringLiteral("beam fx"), f.index), NO_FUNCTION);
}

} // namespace
