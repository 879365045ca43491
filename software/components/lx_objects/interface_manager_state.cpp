/*
 * Saves and restores the tab bar, the draft of a new interface and the draft pages kept by key, in
 * that stream order. In memory the draft's page list ends with a default page, which write leaves
 * out of its copy and both read and assignNewInterface put back.
 */
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
} // namespace

void InterfaceManagerState::read(InStream &in)
{
    const quint16 version = in.version();
    readTabBar(in);
    // Streams before 107 hold no draft, and those before 75 no page map; the member concerned then
    // keeps its previous value.
    if (version >= 107) {
        in.beginTag(NewInterfaceData::TYPE_CODE);
        newInterface.read(in);
        in.endTag(NewInterfaceData::TYPE_CODE);
        // Pages that came with a draft before 350 are discarded, leaving just the default page
        // appended next.
        if (version < 350)
            newInterface.pages.clear();
        newInterface.pages.append(NewInterfacePageData());
    }
    if (version >= 75) {
        newPages.clear();
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "new interface pages");
        for (quint32 i = 0; i < count; ++i) {
            quint32 key = 0;
            in >> key;
            NewInterfacePageData page;
            in.beginTag(NewInterfacePageData::TYPE_CODE);
            page.read(in);
            in.endTag(NewInterfacePageData::TYPE_CODE);
            newPages[key] = std::move(page);
        }
        in.endTag(MAP_TAG);
    }
}

void InterfaceManagerState::write(OutStream &out) const
{
    writeTabBar(out);
    // The trailing default page is not stored; the reader adds it back.
    NewInterfaceData stored = newInterface;
    // Clearing the copy keeps the const object and its default page untouched.
    stored.pages.clear();
    out.beginTag(NewInterfaceData::TYPE_CODE, true);
    stored.write(out);
    out.endTag(NewInterfaceData::TYPE_CODE);
    out.beginTag(MAP_TAG, true);
    out << quint32(newPages.size());
    for (const auto &entry : newPages) {
        out << entry.first;
        out.beginTag(NewInterfacePageData::TYPE_CODE, true);
        entry.second.write(out);
        out.endTag(NewInterfacePageData::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

void InterfaceManagerState::assignNewInterface(const NewInterfaceData &data)
{
    newInterface = data;
    newInterface.pages.clear();
    newInterface.pages.append(NewInterfacePageData());
}
