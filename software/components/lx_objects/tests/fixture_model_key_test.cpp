#include "lx_objects/fixture_model_key.h"

#include "memory_stream.h"

#include <gtest/gtest.h>

using namespace TestStreams;

namespace {

struct KeyText
{
    const char *text;
    bool ok;
    int manufacturer, model, mode;
};

} // namespace

TEST(FixtureModelKey, FieldsAndDefaults)
{
    const FixtureModelKey invalid;
    EXPECT_EQ(invalid.word(), 0xFFFFFFFFu);
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.toString(), "fmk:32767/1023/127");

    const FixtureModelKey key(1, 2, 3);
    EXPECT_EQ(key.word(), 1u | (2u << 15) | (3u << 25));
    EXPECT_EQ(key.toString(), "fmk:1/2/3");

    FixtureModelKey manufacturer(5, 6, 7);
    manufacturer.toManufacturerKey();
    EXPECT_EQ(manufacturer.manufacturerId(), 5);
    EXPECT_TRUE(manufacturer.isManufacturerKey());

    for (const FixtureModelKey &k : {invalid, FixtureModelKey::customModelKey(), manufacturer})
        EXPECT_FALSE(k.isLibraryKey()) << k.toString().toStdString();
    EXPECT_TRUE(key.isLibraryKey());
    EXPECT_FALSE(FixtureModelKey(5, 1023, 0).isLibraryKey());
    EXPECT_EQ(FixtureModelKey::customModelKey().toString(), "fmk:100/1023/127");
}

TEST(FixtureModelKey, FromStringPatterns)
{
    const KeyText cases[] = {
        {"fmk:1/2/3", true, 1, 2, 3},   {"fmk:5/70", true, 5, 1, 6},
        {"5/70", true, 5, 1, 6},        {"65536", true, 1, 0, 0},
        {"fmk:1/2", true, 1, 0, 2},     {"fmk:32768/1024/128", true, 0, 0, 0},
        {"fmk:1/65536", true, 1, 0, 0}, {"99999999999", true, 0, 0, 0},
        {"abc", false, 0, 0, 0},        {"fmk:1/2/3/4", false, 0, 0, 0},
        {" fmk:1/2/3", false, 0, 0, 0}, {"", false, 0, 0, 0},
    };
    for (const KeyText &c : cases) {
        FixtureModelKey key(9, 9, 9);
        EXPECT_EQ(FixtureModelKey::fromString(QString::fromLatin1(c.text), key), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(key, FixtureModelKey(9, 9, 9)) << c.text;
            continue;
        }
        EXPECT_EQ(key.manufacturerId(), c.manufacturer) << c.text;
        EXPECT_EQ(key.modelId(), c.model) << c.text;
        EXPECT_EQ(key.modeId(), c.mode) << c.text;
    }
    FixtureModelKey back;
    ASSERT_TRUE(FixtureModelKey::fromString(FixtureModelKey(1, 2, 3).toString(), back));
    EXPECT_EQ(back, FixtureModelKey(1, 2, 3));
}

TEST(FixtureModelKey, GenericKeys)
{
    struct Case
    {
        int manufacturer, model, mode;
        bool generic;
        int newMode;
    };
    const Case cases[] = {
        {0, 12, 9, true, 67}, {0, 12, 6, true, 64}, {0, 12, 5, false, 0}, {0, 17, 4, true, 64},
        {0, 17, 5, true, 65}, {0, 11, 3, true, 65}, {0, 83, 2, true, 64}, {0, 83, 4, false, 0},
        {1, 17, 4, false, 0}, {0, 20, 4, false, 0},
    };
    for (const Case &c : cases) {
        const FixtureModelKey key(c.manufacturer, c.model, c.mode);
        FixtureModelKey out(7, 7, 7);
        EXPECT_EQ(FixtureModelKey::isGenericKey(key, out), c.generic) << c.model << "/" << c.mode;
        if (c.generic)
            EXPECT_EQ(out, FixtureModelKey(c.manufacturer, c.model, c.newMode));
        else
            EXPECT_EQ(out, FixtureModelKey(7, 7, 7));
    }
}

TEST(FixtureModelKey, StreamForms)
{
    const FixtureModelKey key(300, 700, 100);
    MemoryOutStream out(266);
    key.write(out);
    ASSERT_EQ(out.tokens().size(), 3u);
    EXPECT_EQ(out.tokens()[2].value.toUInt(), 100u);
    MemoryInStream current(266, out.tokens());
    FixtureModelKey read;
    read.read(current);
    EXPECT_EQ(read, key);

    // Before 266 the key is the legacy pair: manufacturer, then model << 6 | mode.
    const Tokens legacy = {{Kind::U16, quint16(0x8000 | 300)}, {Kind::U16, quint16((700 << 6) | 63)}};
    for (const quint16 version : {quint16(265), quint16(1)}) {
        MemoryInStream in(version, legacy);
        FixtureModelKey old;
        old.read(in);
        EXPECT_EQ(old, FixtureModelKey(300, 700, 63));
        EXPECT_LE(old.modeId(), 63);
    }
    MemoryInStream forced(400, legacy);
    FixtureModelKey viaLegacy;
    viaLegacy.readLegacy(forced);
    EXPECT_EQ(viaLegacy, FixtureModelKey(300, 700, 63));
}
