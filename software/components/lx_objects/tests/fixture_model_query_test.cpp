#include "lx_objects/fixture_model.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <vector>

namespace {

Parameter param(qint32 type, quint16 offset, quint16 highlight = 0, bool isVirtual = false, int ranges = 1)
{
    Parameter p;
    p.type = type;
    p.offset = offset;
    p.highlight = highlight;
    p.isVirtual = isVirtual;
    for (int i = 0; i < ranges; ++i) {
        ParamRange r;
        r.low = quint16(i * 10);
        r.high = quint16(i * 10 + 9);
        p.ranges.append(r);
    }
    return p;
}

FixtureModelElement element(std::initializer_list<std::pair<quint32, Parameter>> parameters,
                            quint16 flags = 0)
{
    FixtureModelElement e;
    for (const auto &[id, p] : parameters)
        e.parameters.insert(id, p);
    e.flags = flags;
    return e;
}

} // namespace

TEST(FixtureModelQueries, PatchGroupsAndChannelCounts)
{
    FixtureModel m;
    FixtureModelElement a;
    a.patchPoints = {{0, 2}, {1, 3}};
    a.constantChannels = {{1, 5}, {3, 5}, {9, 5}};
    FixtureModelElement b;
    b.patchPoints = {{1, 4}};
    m.elements = {a, b};

    const QList<QPair<qint32, qint32>> expected = {{0, 2}, {1, 7}};
    EXPECT_EQ(m.patchGroups(), expected);
    // The cache stays until the model is cleared.
    m.elements[1].patchPoints[0].channelCount = 10;
    EXPECT_EQ(m.patchGroups(), expected);
    FixtureModel copy(m);
    EXPECT_EQ(copy.patchGroups(), expected);

    EXPECT_EQ(a.channelCount(-1, true), 5);
    EXPECT_EQ(a.channelCount(-1, false), 2);
    EXPECT_EQ(a.channelCount(0, false), 1);
    EXPECT_EQ(a.channelCount(1, false), 2);
    EXPECT_EQ(a.channelCount(256, true), 0);
    EXPECT_EQ(m.channelCount(1, true), 13);
    EXPECT_EQ(m.channelCount(1, false), 12);

    m.patchGroupNames.insert(1, "Fixture");
    EXPECT_EQ(m.patchGroupName(1), "Fixture");
    EXPECT_EQ(m.patchGroupName(2), "");

    m.clear();
    EXPECT_TRUE(m.patchGroups().isEmpty());
    EXPECT_TRUE(m.patchGroupNames.isEmpty());
    EXPECT_EQ(m.spec.shape, 1);
}

TEST(FixtureModelQueries, FillHighlights)
{
    FixtureModel m;
    FixtureModelElement e =
        element({{0, param(0, 2, 0xAB)}, {1, param(2, 3, 0x1234)}, {2, param(0, 4, 9, true)}});
    e.patchPoints = {{1, 2}, {0, 5}};
    e.constantChannels = {{5, 0x77}, {0, 0x66}};
    e.duplicateChannels = {{6, 2}};
    FixtureModelElement dali = e;
    dali.flags = FixtureModelElement::Dali;
    m.elements = {e, dali, e};

    std::vector<quint8> buffer(12, 0xEE);
    EXPECT_EQ(m.fillHighlights(0, 1, buffer.data(), 12), 10);
    // Per element: intensity 0xAB, 16-bit coarse then fine byte (the order
    // the outputs send), the constant, the duplicate of the intensity; the
    // DALI element takes no channels.
    const std::vector<quint8> expected = {0xEE, 0xAB, 0x12, 0x34, 0x77, 0xAB,
                                          0xAB, 0x12, 0x34, 0x77, 0xAB, 0xEE};
    EXPECT_EQ(buffer, expected);

    // A 16-bit value at the last byte of the slice writes nothing for it.
    std::vector<quint8> cut(2, 0xEE);
    EXPECT_EQ(m.fillHighlights(0, 0, cut.data(), 2), 10);
    EXPECT_EQ(cut, std::vector<quint8>({0xAB, 0xEE}));

    std::vector<quint8> other(4, 0);
    EXPECT_EQ(m.fillHighlights(1, 0, other.data(), 4), 4);
    // Channels of other points stay out of this group's slice.
    EXPECT_EQ(other, std::vector<quint8>({0x66, 0, 0x66, 0}));
    EXPECT_EQ(m.fillHighlights(5, 0, other.data(), 4), 0);
}

TEST(FixtureModelQueries, ElementFunctionQueries)
{
    const FixtureModelElement virtualIntensity =
        element({{0, param(0, 0, 0, true)}, {1, param(0, 1)}}, 0x0001);
    EXPECT_TRUE(virtualIntensity.hasVirtualIntensity());
    EXPECT_TRUE(virtualIntensity.intensityFlag());
    const FixtureModelElement realIntensity = element({{0, param(0, 0)}}, 0x0004);
    EXPECT_FALSE(realIntensity.hasVirtualIntensity());
    EXPECT_TRUE(realIntensity.intensityFlag());
    EXPECT_FALSE(element({{0, param(0, 0)}}, 0x0001).intensityFlag());
    EXPECT_FALSE(element({{1, param(0, 0)}}, 0x0004).intensityFlag());

    QBitArray functions(2);
    element({{1, param(0, 0)}, {40, param(0, 1)}, {0xFFFFFFFF, param(0, 2)}}).collectFunctions(functions);
    EXPECT_EQ(functions.size(), 41);
    EXPECT_TRUE(functions.testBit(1));
    EXPECT_TRUE(functions.testBit(40));
    EXPECT_EQ(functions.count(true), 2);

    FixtureModel m;
    m.elements = {realIntensity, virtualIntensity};
    EXPECT_TRUE(m.hasFunction(1));
    EXPECT_FALSE(m.hasFunction(2));
    EXPECT_TRUE(m.hasVirtualIntensity());
}

TEST(FixtureModelQueries, DaliColourKindAndSimpleLed)
{
    struct DaliCase
    {
        qint32 modelClass;
        quint16 flags;
        QVector<quint32> functions;
        int kind;
    };
    const DaliCase daliCases[] = {
        {4, 0x0001, {1}, 255}, {9, 0x0001, {1, 2, 3}, 1},
        {9, 0, {4}, 2},        {9, 0x0001, {1, 5}, 3},
        {9, 0, {6}, 3},        {9, 0, {0}, 0},
    };
    for (const DaliCase &c : daliCases) {
        FixtureModel m;
        m.spec.modelClass = c.modelClass;
        FixtureModelElement e;
        e.flags = c.flags;
        for (quint32 id : c.functions)
            e.parameters.insert(id, param(0, 0));
        m.elements = {e};
        EXPECT_EQ(m.daliColourKind(), c.kind) << c.modelClass << " " << c.flags;
    }

    struct LedCase
    {
        qint32 modelClass;
        std::vector<std::pair<quint32, bool>> parameters; // function, virtual
        bool simple;
    };
    const LedCase ledCases[] = {
        {4, {{1, false}, {2, false}, {3, false}}, true},
        {4, {{0, true}, {1, false}, {2, false}, {3, false}}, true},
        {4, {{0, false}, {1, false}, {2, false}, {3, false}}, false},
        {4, {{0, false}, {1, false}}, true},
        {4, {{0, false}, {1, true}, {2, true}, {3, true}, {5, false}}, true},
        {4, {{1, false}, {2, false}}, false},
        {4, {{0, false}, {7, false}}, false},
        {4, {}, false},
        {5, {{1, false}, {2, false}, {3, false}}, false},
    };
    for (const LedCase &c : ledCases) {
        FixtureModel m;
        m.spec.modelClass = c.modelClass;
        FixtureModelElement e;
        for (const auto &[id, isVirtual] : c.parameters)
            e.parameters.insert(id, param(0, 0, 0, isVirtual));
        m.elements = {e, e};
        EXPECT_EQ(m.isSimpleLedModel(), c.simple) << "case with " << c.parameters.size() << " parameters";
    }

    FixtureModel single;
    single.spec.modelClass = 4;
    FixtureModelElement e;
    e.patchPoints = {{0, 1}, {0, 2}};
    single.elements = {e};
    EXPECT_TRUE(single.isSinglePatchGroup());
    single.spec.modelClass = 9;
    EXPECT_FALSE(single.isSinglePatchGroup());
}

TEST(FixtureModelQueries, RemapFunctionIds)
{
    FixtureModel m;
    m.elements = {element({{1, param(0, 1)}, {2, param(0, 2)}, {3, param(0, 3)}, {4, param(0, 4)}})};
    HueTable mapped, unmapped;
    mapped.functionId = 1;
    unmapped.functionId = 9;
    m.hueTables = {mapped, unmapped};
    m.patchGroupNames.insert(1, "Fixture");

    testing::internal::CaptureStderr();
    // 1 and 2 both land on 10: the lower old id wins; 4 is not mapped.
    m.remapFunctionIds({{1, 10}, {2, 10}, {3, 30}});
    const std::string log = testing::internal::GetCapturedStderr();

    const ParameterMap &p = m.elements[0].parameters;
    EXPECT_EQ(p.keys(), QList<quint32>({10, 30}));
    EXPECT_EQ(p.value(10).offset, 1);
    EXPECT_EQ(p.value(30).offset, 3);
    EXPECT_EQ(m.hueTables[0].functionId, 10u);
    EXPECT_EQ(m.hueTables[1].functionId, 9u);
    EXPECT_EQ(log, "Function not mapped, internal error\nFunction not mapped, internal error\n");
    EXPECT_EQ(m.patchGroupNames.value(1), "Fixture");
}

TEST(FixtureModelQueries, ConvertToHueTables)
{
    const QMap<QString, quint32> hueFunctions = {
        {"Hue Table 0", 100}, {"Hue Table 1", 101}, {"Hue Table 2", 102}, {"Hue Table 3", 103}};
    const auto rgbw = [] {
        FixtureModel m;
        m.spec.modelClass = 4;
        m.spec.key = FixtureModelKey(3, 4, 5);
        m.elements = {element({{0, param(0, 9, 0, true)},
                               {1, param(0, 0)},
                               {2, param(2, 1)},
                               {3, param(0, 3)},
                               {6, param(0, 2)}},
                              0x0001 | 0x0400)};
        return m;
    };

    FixtureModel m = rgbw();
    EXPECT_TRUE(m.needsHueConversion());
    ASSERT_TRUE(m.convertToHueTables(hueFunctions));
    EXPECT_EQ(m.spec.key, FixtureModelKey(3, 4, 5 | 0x40));
    const FixtureModelElement &e = m.elements[0];
    EXPECT_EQ(e.flags, 0x0400 | 0x1000 | 0x0004);
    EXPECT_TRUE(e.parameters.value(1).isVirtual);
    EXPECT_TRUE(e.parameters.value(2).isVirtual);
    EXPECT_TRUE(e.parameters.value(3).isVirtual);
    EXPECT_FALSE(e.parameters.contains(6));
    // Red, green, blue, white: hue functions 0-3, tables by channel offset.
    ASSERT_EQ(m.hueTables.size(), 4);
    EXPECT_EQ(m.hueTables[0].name, "Red");
    EXPECT_EQ(m.hueTables[1].name, "Green");
    EXPECT_EQ(m.hueTables[2].name, "White");
    EXPECT_EQ(m.hueTables[3].name, "Blue");
    EXPECT_EQ(m.hueTables[0].functionId, 100u);
    EXPECT_EQ(m.hueTables[2].functionId, 103u);
    EXPECT_EQ(m.hueTables[0].whiteLevel, 0);
    EXPECT_EQ(m.hueTables[2].whiteLevel, 255);
    EXPECT_EQ(m.hueTables[2].levels, HueTable::Levels{});
    EXPECT_TRUE(m.hueTables[0].levels == HueTable::builtIn(HueTable::Red));
    const Parameter green = e.parameters.value(101);
    EXPECT_EQ(green.type, 2);
    EXPECT_EQ(green.offset, 1);
    EXPECT_EQ(green.highlight, 65535);
    EXPECT_TRUE(green.linked);
    ASSERT_EQ(green.ranges.size(), 1);
    EXPECT_EQ(green.ranges[0].high, 65535);
    EXPECT_EQ(green.ranges[0].flags, 0x0002);
    EXPECT_EQ(green.ranges[0].name, "Green");
    EXPECT_TRUE(m.hasHueTable(103));
    EXPECT_EQ(m.hueTableName(103), "White");
    EXPECT_EQ(m.hueTableName(5), "");
    EXPECT_FALSE(m.needsHueConversion());

    // A missing hue function name or a colour with several ranges fails; the
    // key is marked all the same.
    FixtureModel missing = rgbw();
    EXPECT_FALSE(missing.convertToHueTables({{"Hue Table 0", 100}}));
    EXPECT_TRUE(missing.elements[0].parameters.value(1).isVirtual);
    EXPECT_FALSE(missing.elements[0].parameters.value(2).isVirtual);
    EXPECT_EQ(missing.spec.key.modeId(), 5 | 0x40);
    FixtureModel ranged = rgbw();
    ranged.elements[0].parameters[2].ranges.append(ParamRange());
    EXPECT_FALSE(ranged.convertToHueTables(hueFunctions));

    // Nothing to convert: true, key still marked. Amber elements use the amber tables.
    FixtureModel dali = rgbw();
    dali.spec.modelClass = 9;
    EXPECT_TRUE(dali.convertToHueTables(hueFunctions));
    EXPECT_TRUE(dali.hueTables.isEmpty());
    EXPECT_EQ(dali.spec.key.modeId(), 5 | 0x40);
    FixtureModel amber;
    amber.spec.modelClass = 4;
    amber.elements = {element({{1, param(0, 0)}, {5, param(0, 1)}}, 0x0001 | 0x0800)};
    ASSERT_TRUE(amber.convertToHueTables(hueFunctions));
    ASSERT_EQ(amber.hueTables.size(), 2);
    EXPECT_TRUE(amber.hueTables[0].levels == HueTable::builtIn(HueTable::RedWithAmber));
    EXPECT_TRUE(amber.hueTables[1].levels == HueTable::builtIn(HueTable::Amber));
    EXPECT_EQ(amber.hueTables[1].whiteLevel, 255);
    EXPECT_FALSE(amber.elements[0].parameters.contains(5));
    EXPECT_FALSE(amber.elements[0].parameters.value(100).linked);
}

TEST(FixtureModelQueries, SpecSizes)
{
    FixtureModelSpec spec;
    spec.setElementSize(10, 20000);
    EXPECT_EQ(spec.elementWidth, 40);
    EXPECT_EQ(spec.elementHeight, 10240);
    spec.geometry = {{0, 0}, {2 * 65536, -65536}};
    EXPECT_EQ(spec.geometrySize(), QSizeF(3, 2));
    spec.legacy = true;
    spec.name = "x";
    spec.clear();
    EXPECT_TRUE(spec.legacy);
    EXPECT_TRUE(spec.name.isEmpty());
    EXPECT_EQ(spec.geometry, (QVector<QPair<qint32, qint32>>{{0, 0}}));
    EXPECT_EQ(spec.geometrySize(), QSizeF(1, 1));
}
