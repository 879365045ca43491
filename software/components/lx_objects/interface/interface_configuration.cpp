/*
 * Loads and saves one touch-panel interface: a tagged header with the screen and font slots, then
 * ids, page switcher ids and plain values. Reading adapts to the stream's version, while writing
 * has a single layout. The field order of each read has to match its write, because the tags
 * enclose blocks and not single values. The slot methods work directly on the header's font map.
 */
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::SET_TAG;
constexpr quint32 NO_FONT = 0xFFFFFFFF;

constexpr quint16 SINGLE_FONT_VERSION = 102;
constexpr quint16 FONT_SLOTS_VERSION = 120;
constexpr quint16 SCREEN_SIZE_VERSION = 373;
constexpr quint16 NO_LEGACY_ENTRIES_VERSION = 24;
constexpr quint16 FLAG_VERSION = 30;

// The count of font entries is stored in one byte.
constexpr size_t MAX_FONT_ENTRIES = 255;

} // namespace

void InterfaceConfigurationHeader::read(InStream &in)
{
    const quint16 v = in.version();
    in.beginTag(TYPE_CODE);
    in >> name;
    orientation = readStreamValue<quint8>(in);
    // Older streams hold no size, so width and height keep their values, 480 and 272 in a new
    // header.
    if (v >= SCREEN_SIZE_VERSION)
        in >> width >> height;
    // emplace does not overwrite, so without this, fonts from an earlier read would win over the
    // stored ones.
    fonts.clear();
    if (v >= FONT_SLOTS_VERSION) {
        const quint8 count = readStreamValue<quint8>(in);
        for (quint8 i = 0; i < count; ++i) {
            const quint8 slot = readStreamValue<quint8>(in);
            // A repeated slot keeps its first font.
            fonts.emplace(slot, qint32(readStreamValue<quint32>(in)));
        }
    } else if (v >= SINGLE_FONT_VERSION) {
        const quint32 font = readStreamValue<quint32>(in);
        if (font != NO_FONT)
            fonts.emplace(quint8(0), qint32(font));
    } else {
        // The oldest layout has a string here, which is consumed and dropped so that the stream
        // stands at the end tag.
        readStreamValue<QString>(in);
    }
    in.endTag(TYPE_CODE);
    updateSize();
}

void InterfaceConfigurationHeader::write(OutStream &out) const
{
    // More entries than the count byte holds would leave a file that reads
    // out of step; refuse rather than write it.
    if (fonts.size() > MAX_FONT_ENTRIES)
        throw std::runtime_error("Too many font slots in interface configuration: " +
                                 std::to_string(fonts.size()) + " (at most 255)");
    out.beginTag(TYPE_CODE, false);
    out << name << quint8(orientation) << width << height << quint8(fonts.size());
    for (const auto &entry : fonts)
        out << entry.first << quint32(entry.second);
    out.endTag(TYPE_CODE);
}

void InterfaceConfigurationHeader::updateSize()
{
    // A width of 480 and a height of 272 give 480 by 272 for orientation 1, and 272 by 480 for any
    // other value.
    size = orientation == 1 ? QSize(width, height) : QSize(height, width);
}

void InterfaceConfiguration::read(InStream &in)
{
    const quint16 v = in.version();
    header.read(in);
    in >> number >> firstId;

    idList.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 idCount = StreamCount::read(in, "interface configuration ids");
    idList.reserve(idCount);
    for (quint32 i = 0; i < idCount; ++i)
        idList.push_back(readStreamValue<quint32>(in));
    in.endTag(VECTOR_TAG);

    pageSwitcherIds.clear();
    in.beginTag(SET_TAG);
    // The set merges repeated ids, so the count saved later can be smaller than this one.
    const quint32 switcherCount = StreamCount::read(in, "page switchers");
    for (quint32 i = 0; i < switcherCount; ++i)
        pageSwitcherIds.insert(readStreamValue<quint32>(in));
    in.endTag(SET_TAG);

    in >> secondId;
    if (v < NO_LEGACY_ENTRIES_VERSION) {
        // The old entries are dropped, yet all three values of each must be consumed, or text
        // would be read from the middle of them.
        const quint16 count = readStreamValue<quint16>(in);
        for (quint16 i = 0; i < count; ++i) {
            readStreamValue<quint8>(in);
            readStreamValue<quint32>(in);
            readStreamValue<quint8>(in);
        }
    }
    in >> text;
    mode = readStreamValue<quint8>(in);
    in >> value;
    if (v >= FLAG_VERSION)
        in >> flag;
}

void InterfaceConfiguration::write(OutStream &out) const
{
    header.write(out);
    out << number << firstId;
    out.beginTag(VECTOR_TAG, false);
    out << quint32(idList.size());
    for (quint32 id : idList)
        out << id;
    out.endTag(VECTOR_TAG);
    out.beginTag(SET_TAG, false);
    out << quint32(pageSwitcherIds.size());
    for (quint32 id : pageSwitcherIds)
        out << id;
    out.endTag(SET_TAG);
    out << secondId << text << quint8(mode) << value << flag;
}

void InterfaceConfiguration::accept(InterfaceRenderer &renderer) const
{
    renderer.visitConfiguration(*this, nullptr);
}

qint32 InterfaceConfiguration::fontForSlot(quint8 slot) const
{
    const auto it = header.fonts.find(slot);
    return it == header.fonts.end() ? -1 : it->second;
}

void InterfaceConfiguration::setFontForSlot(quint8 slot, qint32 fontId)
{
    // With font 5 in slot 0, setting 7 leaves 5 in place; the slot has to be cleared with -1
    // before it takes 7.
    if (fontId == -1)
        header.fonts.erase(slot);
    else
        header.fonts.emplace(slot, fontId);
}

void InterfaceConfiguration::removePageSwitcher(quint32 id)
{
    pageSwitcherIds.erase(id);
}
