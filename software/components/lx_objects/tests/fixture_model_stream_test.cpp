#include "lx_objects/fixture_model.h"

#include "memory_stream.h"
#include "old_stream_expectations.h"

#include <gtest/gtest.h>

using namespace TestStreams;

namespace {

constexpr quint16 FixtureModelVersion = 505;

// Writes the stored layout of one version, field by field from the format
// tables, independently of the reader.
struct OldModel
{
    quint16 v;
    quint16 width = 12, height = 7;
    QVector<QPair<int, int>> geometry{{1, 2}, {3, 4}};
    FixtureModelKey key{5, 70, 3};
    QString name = "Spot";
    quint16 elementFlags = 0;
    // function id, type, default value
    QVector<std::tuple<quint32, quint8, quint16>> parameters{{0, 2, 100}, {10, 0, 7}};
    quint32 hueTableFunction = 999;
    bool withHueTable = false;

    Tokens tokens() const
    {
        MemoryOutStream w(v);
        w.beginTag(121, true);
        if (v >= 264) {
            w.beginTag(421, false);
            if (v >= 266)
                w << key.manufacturerId() << key.modelId() << quint16(key.modeId());
            else
                w << key.manufacturerId() << quint16((key.modelId() << 6) | (key.modeId() & 0x3F));
            w.endTag(421);
        } else {
            w << key.manufacturerId() << quint16((key.modelId() << 6) | (key.modeId() & 0x3F));
        }
        if (v >= 110) {
            w.beginTag(9, true);
            w << quint32(2);
            for (int i = 0; i < 2; ++i) {
                w.beginTag(297, false);
                w << quint16(0x1234) << quint16(0x10) << quint8(1);
                w.endTag(297);
            }
            w.endTag(9);
        } else {
            w << quint16(0x1234) << quint16(0x10) << quint8(1);
        }
        if (v >= 7)
            w << QUuid("{11111111-2222-3333-4444-555555555555}");
        w << name << quint8(5) << quint8(0) << width << height;
        w.beginTag(6, true);
        w << quint32(geometry.size());
        for (const auto &p : geometry) {
            w.beginTag(16, false);
            if (v <= 54 || v == 62)
                w << quint16(p.first) << quint16(p.second);
            else
                w << qint32(p.first) << qint32(p.second);
            w.endTag(16);
        }
        w.endTag(6);
        w << uint64_t(0xABCDEF) << quint8(3) << quint16(2) << quint16(0x0102);
        w.endTag(121);

        w.beginTag(6, true);
        w << quint32(1);
        w.beginTag(130, true);
        w << QString("Cell") << quint16(0) << quint16(1);
        w.beginTag(8, true);
        w << quint32(parameters.size());
        for (const auto &[id, type, def] : parameters) {
            w << id;
            w.beginTag(114, true);
            w << type << quint16(id) << def << quint16(0) << quint8(1) << false << true;
            if (v < 62)
                w << true;
            w << quint16(0);
            w.beginTag(6, true);
            w << quint32(1);
            w.beginTag(113, true);
            w << quint16(0) << quint16(255) << QString("all") << quint16(2);
            w.beginTag(112, false);
            w << quint16(0);
            w.endTag(112);
            w.endTag(113);
            w.endTag(6);
            w.endTag(114);
        }
        w.endTag(8);
        w.beginTag(6, true);
        w << quint32(1);
        w.beginTag(115, false);
        w << quint16(3) << quint8(99);
        w.endTag(115);
        w.endTag(6);
        if ((v >= 114 && v <= 119) || v >= 144) {
            w.beginTag(6, true);
            w << quint32(1);
            w.beginTag(299, false);
            w << quint16(4) << quint16(0);
            w.endTag(299);
            w.endTag(6);
        }
        if (v >= 73 && v <= 167) {
            w.beginTag(6, true);
            w << quint32(3) << quint16(1) << quint16(2) << quint16(3);
            w.endTag(6);
        }
        w.beginTag(7, true);
        w << quint32(1);
        w.beginTag(116, false);
        w << quint8(0);
        if (v < 120)
            w << qint16(-5);
        w << quint16(5);
        w.endTag(116);
        w.endTag(7);
        w << quint16(540) << quint16(1) << quint16(270) << quint16(2) << true << elementFlags;
        if (v < 62)
            w << quint16(8) << quint16(9);
        w.endTag(130);
        w.endTag(6);

        w.beginTag(6, true);
        w << quint32(1);
        w.beginTag(124, false);
        w << quint8(1) << quint16(0);
        w.endTag(124);
        w.endTag(6);

        w.beginTag(8, true);
        w << quint32(2) << quint32(0) << QString("Intensity") << quint32(1) << QString("Fixture");
        w.endTag(8);

        if (v >= 73) {
            w.beginTag(6, true);
            w << quint32(withHueTable ? 1 : 0);
            if (withHueTable) {
                w.beginTag(270, true);
                if (v >= 168)
                    w << hueTableFunction;
                if (v >= 167)
                    w << QString("Red");
                w << quint8(255);
                w.beginTag(34, true);
                w << quint32(2048);
                for (int i = 0; i < 2048; ++i)
                    w << quint8(i & 0xFF);
                w.endTag(34);
                w.endTag(270);
            }
            w.endTag(6);
        }
        return w.tokens();
    }

    FixtureModel read() const
    {
        MemoryInStream in(v, tokens());
        FixtureModel model;
        model.read(in);
        EXPECT_TRUE(in.atEnd()) << "version " << v;
        return model;
    }
};

FixtureModel sampleModel()
{
    FixtureModel m;
    m.spec.key = FixtureModelKey(7, 300, 100);
    m.spec.rdmKeys = {{1, 2, 3}, {1, 2, 4}};
    m.spec.uuid = QUuid("{aaaaaaaa-2222-3333-4444-555555555555}");
    m.spec.name = "Wash";
    m.spec.legacy = true;
    m.spec.modelClass = 6;
    m.spec.shape = 0;
    m.spec.elementWidth = 500;
    m.spec.elementHeight = 600;
    m.spec.personality = 3;
    m.spec.generator = 0x0205;
    m.spec.geometry = {{0, 0}, {65536, -65536}};
    m.spec.reserved = 0x123456789ULL;
    m.spec.dimmerCurve = 7;

    FixtureModelElement e;
    e.name = "Head";
    e.index = 4;
    e.secondWord = 9;
    Parameter p;
    p.type = 3;
    p.offset = 1;
    p.defaultValue = 5;
    p.highlight = 6;
    p.crossfade = 2;
    p.isVirtual = false;
    p.linked = true;
    p.dimmerCurve = 4;
    ParamRange r;
    r.low = 1;
    r.high = 200;
    r.name = "spin> shake";
    r.flags = 0x28;
    r.mode = 0x204;
    p.ranges = {r, r};
    e.parameters.insert(3, p);
    Parameter unranged;
    unranged.type = 0;
    e.parameters.insert(70000, unranged);
    e.constantChannels = {{2, 9}};
    e.duplicateChannels = {{3, 1}};
    e.patchPoints = {{0, 4}, {1, 2}};
    e.panDeflection = 540;
    e.flag = true;
    e.flags = 0x1234;
    m.elements = {e, e};
    m.patchMap = {{1, 1}, {0, 0}};
    m.patchGroupNames = {{0, "Intensity"}, {1, "Fixture"}};
    HueTable t;
    t.functionId = 44;
    t.name = "Green";
    t.levels = HueTable::builtIn(HueTable::Green);
    m.hueTables = {t};
    return m;
}

} // namespace

TEST(FixtureModelStream, CurrentRoundTripKeepsEveryField)
{
    const FixtureModel original = sampleModel();
    const FixtureModel back = roundTrip<FixtureModel>(
        [&](OutStream &o) { original.write(o); }, [](FixtureModel &m, InStream &i) { m.read(i); }, FixtureModelVersion);
    EXPECT_EQ(back.spec, original.spec);
    EXPECT_TRUE(back.elements == original.elements);
    EXPECT_TRUE(back.patchMap == original.patchMap);
    EXPECT_EQ(back.patchGroupNames, original.patchGroupNames);
    EXPECT_TRUE(back.hueTables == original.hueTables);
    EXPECT_EQ(original.typeCode(), 230u);

    std::unique_ptr<FixtureModel> copy(original.clone());
    EXPECT_EQ(copy->spec, original.spec);
}

TEST(FixtureModelStream, LegacyNameSuffix)
{
    FixtureModel model = sampleModel();
    MemoryOutStream out(FixtureModelVersion);
    model.write(out);
    const auto name = std::find_if(out.tokens().begin(), out.tokens().end(),
                                   [](const Token &t) { return t.kind == Kind::String; });
    ASSERT_NE(name, out.tokens().end());
    EXPECT_EQ(name->value.toString(), "Wash (Legacy)");

    OldModel stored{FixtureModelVersion};
    stored.name = "Par (Legacy)";
    FixtureModel read = stored.read();
    EXPECT_EQ(read.spec.name, "Par");
    EXPECT_TRUE(read.spec.legacy);
    stored.name = "Par (legacy)";
    read = stored.read();
    EXPECT_EQ(read.spec.name, "Par (legacy)");
    EXPECT_FALSE(read.spec.legacy);
}

TEST(FixtureModelStream, EveryVersionThreshold)
{
    for (quint16 v : OldStreams::modelVersions())
        OldStreams::checkModel(OldModel{v}.read(), v);
    // Element size arithmetic is 16-bit.
    OldModel wide{299};
    wide.width = 10000;
    EXPECT_EQ(wide.read().spec.elementWidth, quint16(100000 & 0xFFFF));
}

TEST(FixtureModelStream, GenericKeyAndHighlightUpgrades)
{
    OldModel generic{265};
    generic.key = FixtureModelKey(0, 12, 7);
    EXPECT_EQ(generic.read().spec.key, FixtureModelKey(0, 12, 65));
    generic.v = 266;
    EXPECT_EQ(generic.read().spec.key, FixtureModelKey(0, 12, 7));

    // Up to 255 highlights follow the function: intensity full, others the default.
    OldModel old{255};
    FixtureModel m = old.read();
    EXPECT_EQ(m.elements[0].parameters.value(0).highlight, 65535);
    EXPECT_EQ(m.elements[0].parameters.value(10).highlight, 7);
    old.v = 256;
    m = old.read();
    EXPECT_EQ(m.elements[0].parameters.value(0).highlight, 0);

    // Parameters driven by a hue table get full scale too.
    OldModel hue{255};
    hue.withHueTable = true;
    hue.hueTableFunction = 10;
    m = hue.read();
    EXPECT_EQ(m.elements[0].parameters.value(10).highlight, 255);
    ASSERT_EQ(m.hueTables.size(), 1);
    EXPECT_EQ(m.hueTables[0].levels[300], 300 & 0xFF);
    hue.v = 167;
    m = hue.read();
    EXPECT_EQ(m.hueTables[0].functionId, 0u);
    EXPECT_EQ(m.hueTables[0].name, "Red");
    hue.v = 72;
    EXPECT_TRUE(hue.read().hueTables.isEmpty());
}

TEST(FixtureModelStream, ElementUpgradesOfOldFiles)
{
    struct Case
    {
        quint16 v;
        quint16 flags;
        QVector<quint32> functions;
        QVector<quint32> expected;
        quint16 expectedFlags;
    };
    const Case cases[] = {
        // Hue/saturation/brightness moves 23-25 up by two, only with all three.
        {35, 0x0200, {23, 24, 25}, {25, 26, 27}, 0x0200},
        {35, 0x0200, {23, 24}, {23, 24}, 0x0200},
        {36, 0x0200, {23, 24, 25}, {23, 24, 25}, 0x0200},
        // Warm/cool white: the subtractive flag is dropped, else 23 and 24 swap.
        {35, 0x0060, {23}, {23}, 0x0020},
        {35, 0x0020, {23}, {23, 24}, 0x0020},
        // Old hue-table elements lose amber and white and get the generated flag.
        {269, 0x1001, {1, 2, 3, 5, 6}, {1, 2, 3}, 0x1004},
        {270, 0x1001, {1, 2, 3, 5, 6}, {1, 2, 3, 5, 6}, 0x1001},
    };
    for (const Case &c : cases) {
        OldModel stored{c.v};
        stored.elementFlags = c.flags;
        stored.parameters.clear();
        for (quint32 id : c.functions)
            stored.parameters.append({id, 0, quint16(id)});
        const FixtureModelElement e = stored.read().elements.at(0);
        EXPECT_EQ(e.parameters.keys().toVector(), c.expected) << c.v << " flags " << c.flags;
        EXPECT_EQ(e.flags, c.expectedFlags) << c.v;
        if (c.v == 35 && c.functions == QVector<quint32>{23} && c.flags == 0x0020) {
            // The stored 23 is now 24; the new 23 has the defaults.
            EXPECT_EQ(e.parameters.value(24).offset, 23);
            EXPECT_EQ(e.parameters.value(23).offset, 65535);
        }
        if (c.v == 269) {
            EXPECT_FALSE(e.parameters.value(1).linked);
        }
    }
}

TEST(FixtureModelStream, DamagedCountsAreStreamErrors)
{
    MemoryOutStream w(FixtureModelVersion);
    FixtureModel().write(w);
    Tokens tokens = w.tokens();
    // The element count follows the header's end tag and the vector tag.
    auto it = std::find_if(tokens.begin(), tokens.end(),
                           [](const Token &t) { return t.kind == Kind::EndTag && t.value.toUInt() == 121; });
    ASSERT_NE(it, tokens.end());
    it += 2;
    ASSERT_EQ(it->kind, Kind::U32);
    it->value = QVariant::fromValue(quint32(0xFFFFFFFF));
    MemoryInStream in(FixtureModelVersion, tokens);
    FixtureModel m;
    EXPECT_THROW(m.read(in), std::runtime_error);
}
