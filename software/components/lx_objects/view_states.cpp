#include "lx_objects/view_states.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

constexpr quint32 VECTOR_TAG = 6;
constexpr quint32 LIST_TAG = 7;
constexpr quint32 MAP_TAG = 8;
constexpr quint32 SET_TAG = 9;
constexpr quint32 PAIR_TAG = 16;
constexpr quint32 KEY_TAG = 127;

template <typename T> void readValues(InStream &in, QList<T> &list, const char *what)
{
    list.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, what);
    for (quint32 i = 0; i < count; ++i) {
        T value{};
        in >> value;
        list.append(value);
    }
    in.endTag(VECTOR_TAG);
}

template <typename T> void writeValues(OutStream &out, const QList<T> &list)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(list.size());
    for (const T &value : list)
        out << value;
    out.endTag(VECTOR_TAG);
}

// Files before version 37 kept the id of a fixture-element key two bytes on.
quint64 upgradedTargetKey(quint64 key)
{
    if ((key & 0xFF) != 7)
        return key;
    const quint64 moved = (key >> 24) & 0xFFFF;
    return (key & ~quint64(0xFFFFFFFF00ULL)) | moved << 8;
}

} // namespace

void ViewStates::readList(InStream &in, QList<quint32> &list, const char *what)
{
    readValues(in, list, what);
}

void ViewStates::writeList(OutStream &out, const QList<quint32> &list)
{
    writeValues(out, list);
}

void ViewStates::readList(InStream &in, QList<qint32> &list, const char *what)
{
    readValues(in, list, what);
}

void ViewStates::writeList(OutStream &out, const QList<qint32> &list)
{
    writeValues(out, list);
}

void ViewStates::readTabBar(InStream &in, QList<quint32> &tabs, quint32 &current)
{
    readValues(in, tabs, "tabs");
    in >> current;
}

void ViewStates::writeTabBar(OutStream &out, const QList<quint32> &tabs, quint32 current)
{
    writeValues(out, tabs);
    out << current;
}

void ViewStates::readPlanMap(InStream &in, PlanMap &map)
{
    map.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "plan transforms");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        PlanTransformData data;
        in >> key;
        in.beginTag(PlanTransformData::TYPE_CODE);
        in >> data.scale >> data.position;
        if (in.version() >= 32)
            in >> data.flag;
        else
            data.flag = true;
        in.endTag(PlanTransformData::TYPE_CODE);
        map[key] = data;
    }
    in.endTag(MAP_TAG);
}

void ViewStates::writePlanMap(OutStream &out, const PlanMap &map)
{
    out.beginTag(MAP_TAG, true);
    out << quint32(map.size());
    for (const auto &entry : map) {
        out << entry.first;
        out.beginTag(PlanTransformData::TYPE_CODE, false);
        out << entry.second.scale << entry.second.position << entry.second.flag;
        out.endTag(PlanTransformData::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

void ViewStates::readTimelineMap(InStream &in, TimelineMap &map)
{
    map.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "timeline transforms");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        TimelineTransformData data;
        in >> key;
        in.beginTag(TimelineTransformData::TYPE_CODE);
        in >> data.first >> data.second;
        in.endTag(TimelineTransformData::TYPE_CODE);
        map[key] = data;
    }
    in.endTag(MAP_TAG);
}

void ViewStates::writeTimelineMap(OutStream &out, const TimelineMap &map)
{
    out.beginTag(MAP_TAG, true);
    out << quint32(map.size());
    for (const auto &entry : map) {
        out << entry.first;
        out.beginTag(TimelineTransformData::TYPE_CODE, false);
        out << entry.second.first << entry.second.second;
        out.endTag(TimelineTransformData::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

void ViewStates::readStringSetMap(InStream &in, StringSetMap &map)
{
    map.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "string sets");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        in >> key;
        std::set<QString> strings;
        in.beginTag(SET_TAG);
        const quint32 size = StreamCount::read(in, "strings");
        for (quint32 k = 0; k < size; ++k) {
            QString text;
            in >> text;
            strings.insert(text);
        }
        in.endTag(SET_TAG);
        map[key] = std::move(strings);
    }
    in.endTag(MAP_TAG);
}

void ViewStates::writeStringSetMap(OutStream &out, const StringSetMap &map)
{
    out.beginTag(MAP_TAG, true);
    out << quint32(map.size());
    for (const auto &entry : map) {
        out << entry.first;
        out.beginTag(SET_TAG, true);
        out << quint32(entry.second.size());
        for (const QString &text : entry.second)
            out << text;
        out.endTag(SET_TAG);
    }
    out.endTag(MAP_TAG);
}

void ViewStates::readReportList(InStream &in, QList<ReportMap> &list)
{
    list.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "report maps");
    for (quint32 i = 0; i < count; ++i) {
        ReportMap map;
        in.beginTag(MAP_TAG);
        const quint32 size = StreamCount::read(in, "report entries");
        for (quint32 k = 0; k < size; ++k) {
            quint32 key = 0;
            std::pair<quint32, quint32> value;
            in >> key;
            in.beginTag(PAIR_TAG);
            in >> value.first >> value.second;
            in.endTag(PAIR_TAG);
            map[key] = value;
        }
        in.endTag(MAP_TAG);
        list.append(std::move(map));
    }
    in.endTag(VECTOR_TAG);
}

void ViewStates::writeReportList(OutStream &out, const QList<ReportMap> &list)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(list.size());
    for (const ReportMap &map : list) {
        out.beginTag(MAP_TAG, true);
        out << quint32(map.size());
        for (const auto &entry : map) {
            out << entry.first;
            out.beginTag(PAIR_TAG, false);
            out << entry.second.first << entry.second.second;
            out.endTag(PAIR_TAG);
        }
        out.endTag(MAP_TAG);
    }
    out.endTag(VECTOR_TAG);
}

void AbstractTabBarState::readTabBar(InStream &in)
{
    ViewStates::readTabBar(in, tabs, currentTab);
}

void AbstractTabBarState::writeTabBar(OutStream &out) const
{
    ViewStates::writeTabBar(out, tabs, currentTab);
}

void AbstractPlanState::read(InStream &in)
{
    readTabBar(in);
    ViewStates::readPlanMap(in, planTransforms);
}

void AbstractPlanState::write(OutStream &out) const
{
    writeTabBar(out);
    ViewStates::writePlanMap(out, planTransforms);
}

bool TimelineViewState::transformFor(quint32 timelineId, TimelineTransformData &value) const
{
    const auto it = timelineTransforms.find(timelineId);
    if (it == timelineTransforms.end())
        return false;
    value = it->second;
    return true;
}

void TimelineViewState::setTransform(quint32 timelineId, const TimelineTransformData &value)
{
    timelineTransforms[timelineId] = value;
}

void TimelineViewState::fitToLength(quint32 timelineId, qint32 length)
{
    TimelineTransformData old;
    if (!transformFor(timelineId, old) || old.second == TimelineTransformData::UNSET || length >= old.second)
        return;
    TimelineTransformData fitted;
    fitted.second = length;
    if (old.first == TimelineTransformData::UNSET)
        fitted.first = 0;
    else
        fitted.first = qint32(std::max<qint64>(0, qint64(length) - (qint64(old.second) - old.first)));
    setTransform(timelineId, fitted);
}

QList<quint32> TimelineViewState::shortListAsInts() const
{
    QList<quint32> values;
    for (quint16 value : shortList)
        values.append(value);
    return values;
}

void TimelineViewState::setShortList(const QList<quint32> &values)
{
    shortList.clear();
    for (quint32 value : values)
        shortList.append(quint16(value));
}

void TimelineViewState::read(InStream &in)
{
    const quint16 v = in.version();
    readTabBar(in);
    ViewStates::readTimelineMap(in, timelineTransforms);
    if (v >= 106)
        readValues(in, shortList, "short list");
    if (v >= 180)
        readValues(in, idList, "id list");
}

void TimelineViewState::write(OutStream &out) const
{
    writeTabBar(out);
    ViewStates::writeTimelineMap(out, timelineTransforms);
    writeValues(out, shortList);
    writeValues(out, idList);
}

void TriggerViewState::read(InStream &in)
{
    readTabBar(in);
    readValues(in, intList, "int list");
    if (in.version() < 101)
        return;
    editorStates.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "editor states");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        SourceCodeEditorData data;
        in >> key;
        in.beginTag(SourceCodeEditorData::TYPE_CODE);
        in >> data.value1 >> data.value2 >> data.value3;
        in.endTag(SourceCodeEditorData::TYPE_CODE);
        editorStates[key] = data;
    }
    in.endTag(MAP_TAG);
}

void TriggerViewState::write(OutStream &out) const
{
    writeTabBar(out);
    writeValues(out, intList);
    out.beginTag(MAP_TAG, true);
    out << quint32(editorStates.size());
    for (const auto &entry : editorStates) {
        out << entry.first;
        out.beginTag(SourceCodeEditorData::TYPE_CODE, false);
        out << entry.second.value1 << entry.second.value2 << entry.second.value3;
        out.endTag(SourceCodeEditorData::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

void ColourDataState::read(InStream &in)
{
    readValues(in, listA, "colours");
    readValues(in, listB, "colours");
}

void ColourDataState::write(OutStream &out) const
{
    writeValues(out, listA);
    writeValues(out, listB);
}

void BrowserState::read(InStream &in)
{
    paths.clear();
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, "browser paths");
    for (quint32 i = 0; i < count; ++i) {
        BrowserModelPath path;
        in.beginTag(BrowserModelPath::TYPE_CODE);
        in >> path.path;
        in.endTag(BrowserModelPath::TYPE_CODE);
        paths.insert(path);
    }
    in.endTag(SET_TAG);
}

void BrowserState::write(OutStream &out) const
{
    out.beginTag(SET_TAG, true);
    out << quint32(paths.size());
    for (const BrowserModelPath &path : paths) {
        out.beginTag(BrowserModelPath::TYPE_CODE, false);
        out << path.path;
        out.endTag(BrowserModelPath::TYPE_CODE);
    }
    out.endTag(SET_TAG);
}

void PatchViewState::read(InStream &in)
{
    columnValues.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "patch columns");
    for (quint32 i = 0; i < count; ++i) {
        quint16 column = 0;
        qint32 value = 0;
        in >> column >> value;
        columnValues[column] = value;
    }
    in.endTag(MAP_TAG);
}

void PatchViewState::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(columnValues.size());
    for (const auto &entry : columnValues)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

void ScheduleViewState::setVisible(bitvector &bits, quint32 id, bool visible)
{
    if (!visible)
        bits.clearBit(id);
    else if (id != 0xFFFFFFFFu)
        bits.setBit(id, true);
}

void ScheduleViewState::read(InStream &in)
{
    const quint16 v = in.version();
    in >> viewSetting;
    if (v < 383)
        in >> zoom;
    in >> visibleTagSets;
    if (v >= 381)
        in >> visibleSpaces;
    if (v >= 385)
        in >> savedState;
}

void ScheduleViewState::write(OutStream &out) const
{
    out << viewSetting << visibleTagSets << visibleSpaces << savedState;
}

void UserInterfaceState::read(InStream &in)
{
    const quint16 v = in.version();
    readValues(in, colourListA, "colours");
    readValues(in, colourListB, "colours");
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
        targetFlags.append({v < 37 ? upgradedTargetKey(key) : key, flag});
    }
    in.endTag(LIST_TAG);
    ViewStates::readTabBar(in, layoutTabs, layoutCurrent);
    ViewStates::readPlanMap(in, layoutTransforms);
    ViewStates::readTabBar(in, daliTabs, daliCurrent);
    ViewStates::readTabBar(in, pixelMatrixTabs, pixelMatrixCurrent);
    ViewStates::readPlanMap(in, pixelMatrixTransforms);
    if (v >= 62)
        ViewStates::readTabBar(in, extraTabs, extraCurrent);
    ViewStates::readTabBar(in, timelineTabs, timelineCurrent);
    ViewStates::readTimelineMap(in, timelineTransforms);
    ViewStates::readTabBar(in, interfaceTabs, interfaceCurrent);
    readValues(in, triggerInts, "int list");
    ViewStates::readTabBar(in, triggerTabs, triggerCurrent);
    if (v >= 2)
        ViewStates::readReportList(in, reportMaps);
    if (v >= 18)
        ViewStates::readStringSetMap(in, exportSets);
}

void UserInterfaceState::write(OutStream &out) const
{
    writeValues(out, colourListA);
    writeValues(out, colourListB);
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
    writeValues(out, triggerInts);
    ViewStates::writeTabBar(out, triggerTabs, triggerCurrent);
    ViewStates::writeReportList(out, reportMaps);
    ViewStates::writeStringSetMap(out, exportSets);
}
