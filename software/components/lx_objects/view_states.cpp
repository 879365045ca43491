/*
 * Streams the saved state of the editor views to and from the project. The two templates and the
 * ViewStates functions each handle one container shape, and the state classes chain them in a
 * fixed field order. Containers share one form: a begin tag, a 32-bit count, the elements and an
 * end tag. A reader has to consume exactly what its writer emits, since values follow one another
 * without names. Two readers, for plan transforms and trigger views, also test in.version() to
 * accept older streams; the writers produce a single form without a version test.
 */
#include "lx_objects/view_states.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;
using ModelStreams::PAIR_TAG;

// Clears the list first, so reading into a used object replaces its contents instead of appending.
// T picks the stream operator, which makes the element type of the list part of the stored format:
// changing a QList<quint16> to quint32 would change what is read.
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

// The size is cast to quint32 because the reader takes a quint32 count, while the container's own
// size type may be wider. A list of 5 and 9 goes out as begin tag, 2, 5, 9, end tag; an empty list
// still writes both tags and a count of 0.
template <typename T> void writeValues(OutStream &out, const QList<T> &list)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(list.size());
    for (const T &value : list)
        out << value;
    out.endTag(VECTOR_TAG);
}

} // namespace

// The readList and writeList overloads open the file-local templates to other sources for three
// element types. A further element type needs its own pair here, as the templates cannot be
// reached from outside.
void ViewStates::readList(InStream &in, QList<quint32> &list, const char *what)
{
    readValues(in, list, what);
}

void ViewStates::writeList(OutStream &out, const QList<quint32> &list)
{
    writeValues(out, list);
}

void ViewStates::readList(InStream &in, QList<quint16> &list, const char *what)
{
    readValues(in, list, what);
}

void ViewStates::writeList(OutStream &out, const QList<quint16> &list)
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

// The current tab comes after the closed list, outside its tags, so the two reads cannot be
// swapped.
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

// Each entry is an untagged key followed by a tagged record. If a key occurs twice, the later
// record replaces the earlier one.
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
        // Streams below version 32 hold no flag. They get true, although a new PlanTransformData
        // starts with false: version 31 yields true without reading anything, version 32 takes the
        // stored value.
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
        // The second argument is false for a tag around a single record or pair and true for one
        // around a counted container; the other writers here follow the same split.
        out.beginTag(PlanTransformData::TYPE_CODE, false);
        out << entry.second.scale << entry.second.position << entry.second.flag;
        out.endTag(PlanTransformData::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

// Unset bounds need no special case: TimelineTransformData::UNSET is streamed like any other value
// and compares as unset again after reading.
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
        // Declared inside the loop so that each key starts with an empty set; strings of the
        // previous key must not carry over.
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

// Sets are nested in the map with a count of their own. Key 3 with the strings a and b gives map
// tag, 1, 3, set tag, 2, a, b, then the two end tags. Both containers are sorted, so equal maps
// are written in the same order.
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

// Three levels deep: a list of maps whose values are tagged pairs. The list keeps its stored order
// and may hold empty maps, whereas a repeated key within one map keeps its last pair.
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
    // The qualification is required: inside the class the plain name finds the member function,
    // which hides the namespace function with the same name.
    ViewStates::readTabBar(in, tabs, currentTab);
}

void AbstractTabBarState::writeTabBar(OutStream &out) const
{
    ViewStates::writeTabBar(out, tabs, currentTab);
}

// The tab bar precedes the plan transforms, and write() keeps the same order. Derived classes that
// inherit this pair share one stream layout.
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

void TriggerViewState::read(InStream &in)
{
    readTabBar(in);
    readValues(in, intList, "int list");
    // The editor states exist from version 101 on. At version 100 the record ends after the int
    // list, so reading a map tag there would run into whatever follows.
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

// Writes the map even when it is empty, because a reader at version 101 or later expects its tags
// and count.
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

// Nothing but the order tells the two lists apart, and both use the same label for the count, so
// write() must also put listA first.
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
        // The set orders paths by their bytes and drops duplicates, so the object may end up with
        // fewer paths than the stored count.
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
    // Also removes the default columns the object was constructed with. A stream that holds column
    // 3 alone leaves just that column, and an empty one leaves none.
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
    // Key and value go out with the widths of the map's types, 16 bits and then 32 bits signed,
    // matching the locals in read().
    for (const auto &entry : columnValues)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}
