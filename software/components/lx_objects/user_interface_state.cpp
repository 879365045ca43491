/*
 * Streams the saved state of the user interface: colour lists, target flags, and the tabs and view
 * transforms of the various views. Most of the work goes to the ViewStates helpers, and only the
 * target flags are handled here, pair by pair. Fields carry no names in the stream, so read and
 * write have to make their calls in the same order.
 */
#include "lx_objects/user_interface_state.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::LIST_TAG;
using ModelStreams::PAIR_TAG;
using ModelStreams::KEY_TAG;

// Files before version 37 kept the id of a fixture-element key two bytes on.
quint64 upgradedTargetKey(quint64 key)
{
    // The low byte tells the kind of key, and only kind 7 has the shifted layout.
    if ((key & 0xFF) != 7)
        return key;
    // Takes bits 24 to 39, clears bits 8 to 39 and puts the id back at bit 8. The key 0x1234000007
    // becomes 0x123407. Bits from 40 up are kept.
    const quint64 moved = (key >> 24) & 0xFFFF;
    return (key & ~quint64(0xFFFFFFFF00ULL)) | moved << 8;
}

} // namespace

void UserInterfaceState::read(InStream &in)
{
    const quint16 v = in.version();
    ViewStates::readList(in, colourListA, "colours");
    ViewStates::readList(in, colourListB, "colours");
    // The loop appends, so old entries must go first. Order and repeated keys are kept as they
    // come.
    targetFlags.clear();
    in.beginTag(LIST_TAG);
    const quint32 count = StreamCount::read(in, "target flags");
    for (quint32 i = 0; i < count; ++i) {
        uint64_t key = 0;
        bool flag = false;
        in.beginTag(PAIR_TAG);
        in.beginTag(KEY_TAG);
        in >> key;
        in.endTag(KEY_TAG);
        in >> flag;
        in.endTag(PAIR_TAG);
        // The upgrade must run only below version 37: applied to a key already in the new layout,
        // it would overwrite the id with the bits above it.
        targetFlags.append({v < 37 ? upgradedTargetKey(key) : key, flag});
    }
    in.endTag(LIST_TAG);
    ViewStates::readTabBar(in, layoutTabs, layoutCurrent);
    ViewStates::readPlanMap(in, layoutTransforms);
    ViewStates::readTabBar(in, daliTabs, daliCurrent);
    ViewStates::readTabBar(in, pixelMatrixTabs, pixelMatrixCurrent);
    ViewStates::readPlanMap(in, pixelMatrixTransforms);
    // Extra tabs sit in the middle of the stream, so reading them from a version below 62 would
    // consume the timeline tabs instead.
    if (v >= 62)
        ViewStates::readTabBar(in, extraTabs, extraCurrent);
    ViewStates::readTabBar(in, timelineTabs, timelineCurrent);
    ViewStates::readTimelineMap(in, timelineTransforms);
    ViewStates::readTabBar(in, interfaceTabs, interfaceCurrent);
    ViewStates::readList(in, triggerInts, "int list");
    ViewStates::readTabBar(in, triggerTabs, triggerCurrent);
    // Below version 2 the stream ends before the reports, and below 18 before the export sets;
    // those members then keep their values.
    if (v >= 2)
        ViewStates::readReportList(in, reportMaps);
    if (v >= 18)
        ViewStates::readStringSetMap(in, exportSets);
}

// Writes every field unconditionally, in the layout read expects from version 62 on.
void UserInterfaceState::write(OutStream &out) const
{
    ViewStates::writeList(out, colourListA);
    ViewStates::writeList(out, colourListB);
    out.beginTag(LIST_TAG, true);
    out << quint32(targetFlags.size());
    for (const auto &entry : targetFlags) {
        out.beginTag(PAIR_TAG, false);
        out.beginTag(KEY_TAG, false);
        out << entry.first;
        out.endTag(KEY_TAG);
        out << entry.second;
        out.endTag(PAIR_TAG);
    }
    out.endTag(LIST_TAG);
    ViewStates::writeTabBar(out, layoutTabs, layoutCurrent);
    ViewStates::writePlanMap(out, layoutTransforms);
    ViewStates::writeTabBar(out, daliTabs, daliCurrent);
    ViewStates::writeTabBar(out, pixelMatrixTabs, pixelMatrixCurrent);
    ViewStates::writePlanMap(out, pixelMatrixTransforms);
    ViewStates::writeTabBar(out, extraTabs, extraCurrent);
    ViewStates::writeTabBar(out, timelineTabs, timelineCurrent);
    ViewStates::writeTimelineMap(out, timelineTransforms);
    ViewStates::writeTabBar(out, interfaceTabs, interfaceCurrent);
    ViewStates::writeList(out, triggerInts);
    ViewStates::writeTabBar(out, triggerTabs, triggerCurrent);
    ViewStates::writeReportList(out, reportMaps);
    ViewStates::writeStringSetMap(out, exportSets);
}
