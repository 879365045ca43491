/*
 * Defines a byte format by the order in which decode() draws fields from a Reader, whose position
 * is the only state carried between reads. Running out of bytes is no error: further reads give
 * zero, so any input, even an empty one, yields a complete record. Counts are cut down by modulo,
 * which bounds the work. Writer offers the matching primitives but no record layout, so a change
 * in decode()'s order must be repeated by whoever encodes, and it gives stored inputs a new
 * meaning.
 */
#pragma once

// A touch project record read from and written to plain bytes: the fuzz
// target decodes any bytes into a record, and the seed writer encodes the
// records it starts from the same way. Small id ranges make children loop,
// point nowhere and repeat.

#include "touch_engine/appengine/project_data.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace TouchFuzz {

// Borrows the bytes, which must outlive the reader. Text and blobs are copied out, so a decoded
// record does not depend on them.
struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    // The position stops at size, so reading past the end can be repeated freely and keeps giving
    // 0.
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint32_t u32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(u8()) << (8 * i);
        return value;
    }
    QString text()
    {
        // A length byte of 20 means 4 bytes follow. Past the end of the input the text is filled
        // up with zero characters, not shortened.
        const int length = u8() % 16;
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes += char(u8());
        return QString::fromUtf8(bytes);
    }
    QByteArray blob()
    {
        const size_t length = (size_t(u8()) | size_t(u8()) << 8) % 8192;
        // Unlike text(), a blob is cut short when the input ends: with 100 bytes asked for and 30
        // left, it holds 30.
        const size_t taken = std::min(length, size - std::min(at, size));
        QByteArray bytes(reinterpret_cast<const char *>(data + at), int(taken));
        at += taken;
        return bytes;
    }
};

struct Writer
{
    QByteArray bytes;
    void u8(uint8_t value) { bytes += char(value); }
    void u32(uint32_t value)
    {
        // Lowest byte first, as Reader::u32() puts them together: 0xff336699 is written as 99 66
        // 33 ff.
        for (int i = 0; i < 4; ++i)
            u8(uint8_t(value >> (8 * i)));
    }
    void text(const QString &value)
    {
        // Reader::text() takes the length modulo 16, so a length of 16 would be read as 0 and the
        // text bytes as the next fields. The cut counts bytes and can split a character outside
        // ASCII.
        const QByteArray utf8 = value.toUtf8().left(15);
        u8(uint8_t(utf8.size()));
        bytes += utf8;
    }
    // Values must stay below 8192 bytes, since Reader::blob() takes the length modulo that number.
    void blob(const QByteArray &value)
    {
        u8(uint8_t(value.size() & 0xFF));
        u8(uint8_t(value.size() >> 8));
        bytes += value;
    }
};

// Ids run from 0 to 39 while a record has at most 31 spaces, so at least nine ids always point
// nowhere.
constexpr int IdRange = 40;

inline std::unique_ptr<Touch::ProjectData> decode(Reader &in)
{
    auto data = std::make_unique<Touch::ProjectData>();
    const int spaces = in.u8() % 32;
    for (int i = 0; i < spaces; ++i) {
        Touch::SpaceData space;
        const Touch::SpaceId id = in.u8() % IdRange;
        space.userNumber = in.u8() % IdRange;
        space.name = in.text();
        space.colour = in.u32();
        const int children = in.u8() % 6;
        for (int c = 0; c < children; ++c)
            space.childSpaceIds.insert(in.u8() % IdRange);
        const int scenes = in.u8() % 4;
        for (int s = 0; s < scenes; ++s) {
            const Touch::SceneId scene = in.u8();
            space.scenes[scene] = {int(in.u8()), in.text()};
        }
        // A repeated id replaces the earlier space, so the record can hold fewer spaces than the
        // count read.
        data->spaces[id] = space;
    }
    data->rootSpaceId = in.u8() % IdRange;
    if (in.u8() & 1) {
        Touch::PageSettings pages;
        const int listed = in.u8() % 4;
        for (int i = 0; i < listed; ++i) {
            // A space id drawn twice adds to the same list, which can then exceed the two entries
            // of one round.
            auto &entries = pages.spacePages[in.u8() % IdRange];
            const int count = in.u8() % 3;
            for (int e = 0; e < count; ++e)
                entries.push_back({in.u8(), in.u32()});
        }
        const int project = in.u8() % 4;
        for (int e = 0; e < project; ++e)
            pages.projectPages.push_back({in.u8(), in.u32()});
        pages.initialSpaceId = int8_t(in.u8());
        pages.initialPage = in.u8();
        pages.welcomePageZoneAMode = in.u8();
        pages.welcomePageZoneAData = in.text();
        data->pageSettings.push_back(pages);
    }
    const int sets = in.u8() % 8;
    for (int i = 0; i < sets; ++i) {
        Touch::TagSetData set;
        set.tagSetId = in.u8() % 10;
        set.name = in.text();
        set.colour = in.u32();
        set.unlisted = in.u8() & 1;
        const int tags = in.u8() % 5;
        for (int t = 0; t < tags; ++t)
            set.tags.push_back({Touch::TagId(in.u8() % 20), in.text()});
        data->tagSets.push_back(set);
    }
    data->defaultSkinId = in.u8();
    const int skins = in.u8() % 4;
    for (int i = 0; i < skins; ++i)
        data->taggedSkins[in.u8() % 20] = in.u8();
    const int events = in.u8() % 8;
    // The signed casts make -1 reachable from byte 255, a value EventDisplayDataCache::addEntry()
    // turns away as event or target id. The braces guarantee that the four reads run from left to
    // right.
    for (int i = 0; i < events; ++i)
        data->eventDisplayEntries.push_back({int8_t(in.u8()), in.u8() % 4, int8_t(in.u8()), bool(in.u8() & 1)});
    data->accessCode = in.text();
    data->accessCodeEnabled = in.u8() & 1;
    data->pageNames[in.u8()] = in.text();
    const int images = in.u8() % 3;
    for (int i = 0; i < images; ++i) {
        // Read in a statement of its own, because C++17 evaluates the right side of an assignment
        // first and would otherwise take the blob before the key.
        const uint8_t key = in.u8();
        data->images[QUuid(uint(key), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)] = in.blob();
    }
    return data;
}

} // namespace TouchFuzz
