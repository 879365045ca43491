/*
 * Writes timelines, cuelists and effect tables to streams, reads them back and checks the repair
 * of a loaded timeline. Loaded objects are turned into one line of text by describe() and compared
 * with expected lines, some written in this file and some supplied by a Python script together
 * with the streams it generates. Reading renumbers the elements but leaves the time sequence
 * empty; the repair pass rebuilds it after resolving overlaps and dropping elements whose clip is
 * missing. The repair tests therefore store or load a timeline first, then repair it and look at
 * the result and the records.
 */
#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/fx_table.h"
#include "lx_objects/programming/timeline.h"
#include "timeline_targets.h"
#include "model_fixture.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "stream_writer_script.h"

#include <gtest/gtest.h>

#include <functional>

namespace {


// The text is also compared with the descriptions that come with the generated files, so a change
// of format or order here has to be made there too. Flags and waypoints are listed by time, not in
// the order they were inserted.
QString describe(const Timeline &t)
{
    QStringList elements, flags, texts, waypoints, sections, rows;
    for (const TimelineFragment &e : t.elements())
        elements << QString("%1:%2-%3:%4").arg(e.getId()).arg(e.start).arg(e.end).arg(e.kind());
    for (const TimedNumber &f : t.flags().get<ByTime>())
        flags << QString("%1:%2").arg(f.time).arg(f.number);
    for (const auto &text : t.numberedTexts())
        texts << QString("%1:%2").arg(text.first).arg(text.second);
    for (const TimedNumber &w : t.waypoints().get<ByTime>())
        waypoints << QString("%1:%2").arg(w.time).arg(w.number);
    for (const auto &section : t.waypointSections()) {
        QStringList points;
        for (const auto &p : section.second.points)
            points << QString("%1=%2,%3").arg(p.first).arg(p.second.kind).arg(p.second.offset);
        sections << QString("%1:%2,%3:%4").arg(section.first).arg(section.second.start).arg(section.second.end).arg(points.join('/'));
    }
    for (quint32 r : t.rows())
        rows << QString::number(r);
    const TimelineOptions &o = t.options();
    QString name = t.userId().name();
    // A line break in the name is written as a visible \n so that the description stays on one
    // line.
    name.replace('\n', "\\n");
    return QString("name=%1 number=%2 group=%3 props=%4,%5,%6 options=%7,%8,%9,%10,%11,%12,%13,%14 aux=%15 "
                   "elements=%16 flags=%17 texts=%18 waypoints=%19 sections=%20 rows=%21")
        .arg(name)
        .arg(t.userId().number())
        .arg(t.group())
        .arg(t.properties().auxId)
        .arg(t.properties().length)
        .arg(t.properties().auxCode)
        .arg(o.optionFlags)
        .arg(o.priority)
        .arg(o.defaultReleaseTime)
        .arg(o.audioBand)
        .arg(o.audioChannel)
        .arg(int(o.audioPeak))
        .arg(o.sourceBus)
        .arg(o.timeOffset)
        .arg(int(t.auxFlag()))
        .arg(elements.join(';'), flags.join(';'), texts.join(';'), waypoints.join(';'), sections.join(';'),
             rows.join(','));
}

QString describe(const Cuelist &c)
{
    QStringList macros;
    // Just the first cue is described, so the list must have at least one.
    const Cue &cue = c.cues().front();
    for (const CueMacro &m : cue.macros) {
        // A macro that owns a DaliMacro is shown by the first five bytes of it, the others by
        // their plain value.
        if (const DaliMacro *d = m.daliMacro())
            macros << QString("%1:%2,%3,%4,%5,%6").arg(m.kind()).arg(d->byte(0)).arg(d->byte(1)).arg(d->byte(2)).arg(d->byte(3)).arg(d->byte(4));
        else
            macros << QString("%1:%2").arg(m.kind()).arg(m.value());
    }
    return QString("cues=%1 time=%2 macros=%3").arg(c.cues().size()).arg(cue.time).arg(macros.join(';'));
}

template <typename T> T readObjectFile(const QString &path, quint32 objectId = 0, quint64 *left = nullptr)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // The id has to be in place before read(), because an effect table loads differently depending
    // on the id it is read for.
    in.setContextValue(0, objectId);
    T object;
    object.read(in);
    // A caller that passes left judges the unread bytes itself; otherwise a read that stops short
    // of the end of the file counts as a failure.
    if (left)
        *left = in.bytesRemaining();
    else
        EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return object;
}

template <typename T> std::unique_ptr<T> timelineTextRoundTrip(const T &value)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("value.xml");
    {
        // The block closes the writer before the file is opened for reading. The directory is
        // declared first and so is removed last, after the reader is gone.
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        value.write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    auto copy = std::make_unique<T>();
    copy->read(in);
    return copy;
}

Timeline sampleTimeline()
{
    Timeline t;
    t.setUserId(UserObjectId(12, QStringLiteral("Evening")));
    t.setGroup(2);
    t.setLength(20000);
    t.properties().auxId = 77;
    t.properties().auxCode = 9;
    t.options().optionFlags = 36;
    t.options().priority = -3;
    t.options().sourceBus = 201;
    t.options().timeOffset = 15;
    t.options().audioPeak = true;
    t.setAuxFlag(true);
    TimelineChangeSet changes;
    TimelineEl text;
    text.targets.insert(FixOrGroupKey(TARGET_A));
    text.setKind(208);
    TimelineEl plain;
    plain.targets.insert(FixOrGroupKey(TARGET_B));
    // This element takes id 0 and the first dynamic text slot. Deleting it further down leaves a
    // gap in both, so the round trip can show that ids are closed up while slots are kept.
    const quint32 first = t.createElement(text, 0, 1000, 100, 200, -1, -1, changes);
    t.createElement(plain, 500, 1500, 0, 0, -1, 4, changes);
    // The 9 asks for a fixed element id, far from the others, to make the renumbering visible.
    t.createElement(text, 2000, 3000, 0, 0, 9, -1, changes);
    t.deleteElement(first, changes);
    t.flags().insert(TimedNumber{2000, 3});
    t.flags().insert(TimedNumber{4000, 1});
    t.numberedTexts()[4] = QStringLiteral("four");
    // 0x00020001 is the 131073 seen in the expected description.
    t.waypoints().insert(TimedNumber{2000, 0x00020001});
    WaypointSection &section = t.waypointSections()[2];
    section.start = 100;
    section.end = 5000;
    section.points[1] = WaypointPoint{3, -30};
    t.allocateRowId();
    t.allocateRowId();
    return t;
}

} // namespace

TEST(TimelineStreams, RoundTripsRenumberAndKeepSlots)
{
    const Timeline original = sampleTimeline();
    const QString expected =
        "name=Evening number=12 group=2 props=77,20000,9 options=36,-3,200,0,2,1,201,15 aux=1 "
        "elements=0:500-1500:-1;1:2000-3000:208 flags=2000:3;4000:1 texts=4:four waypoints=2000:131073 "
        "sections=2:100,5000:1=3,-30 rows=0,1";
    const Timeline read = ModelFixture::roundTrip(original);
    {
        EXPECT_EQ(describe(read), expected);
        // Reading does not build the sequence; that is left to repair().
        EXPECT_TRUE(read.sequence().empty());
        EXPECT_EQ(read.elementContent(1).parameters.field(4), 1u);
        // The slot is still 1 although the element has moved from id 9 to 1, and slot 0 is free
        // after the deletion, leaving 99 of 100.
        EXPECT_EQ(read.dynamicTextSlots(), (std::map<quint16, qint32>{{1, 1}}));
        EXPECT_FALSE(read.freeDynamicTextSlots().testBit(1));
        EXPECT_EQ(read.freeDynamicTextSlots().count(), 99u);
        EXPECT_EQ(read.elementFrameArray(0), 4);
        EXPECT_EQ(read.getElementAt(0)->auxValue, 30u);
        // Id 0 after reading is the element that had id 1 before.
        EXPECT_EQ(read.elementContent(0), original.elementContent(1));
    }
    // The text form, of a timeline without the dynamic text (its text properties are not registered here).
    Timeline plain = sampleTimeline();
    TimelineChangeSet changes;
    plain.deleteElement(9, changes);
    QString plainExpected = expected;
    plainExpected.replace(";1:2000-3000:208", "");
    EXPECT_EQ(describe(*timelineTextRoundTrip(plain)), plainExpected);
}

TEST(TimelineStreams, OldVersionsThroughRealFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files come from the script, so the test cannot go on if it fails.
    ASSERT_TRUE(StreamWriterScript::run("write_timeline_streams.py", dir.path()));

    int checked = 0;
    for (const StreamWriterScript::Expectation &e : StreamWriterScript::expectations(dir.path())) {
        const QString path = dir.filePath(e.file);
        const std::string name = e.file.toStdString();
        ++checked;
        if (e.file.startsWith("timeline_")) {
            // The description "error" marks a stream that must be refused with an exception
            // instead of being loaded in part.
            if (e.description == "error")
                EXPECT_THROW(readObjectFile<Timeline>(path), std::runtime_error) << name;
            else
                EXPECT_EQ(describe(readObjectFile<Timeline>(path)).toStdString(), e.description.toStdString()) << name;
        } else if (e.file.startsWith("cuelist_")) {
            EXPECT_EQ(describe(readObjectFile<Cuelist>(path)).toStdString(), e.description.toStdString()) << name;
        } else if (e.file.startsWith("fxtable_")) {
            quint64 left = 0;
            // The same file is read under two ids. For RANDOM_TABLE_ID an "early" file gives the
            // built-in table and leaves its stored values unread, hence left > 0; a later file
            // gives the stored table and is read to the end. Under id 16 the stored values are
            // used in both cases.
            const FxTable random = readObjectFile<FxTable>(path, FxTable::RANDOM_TABLE_ID, &left);
            const FxTable other = readObjectFile<FxTable>(path, 16);
            EXPECT_EQ(other.table()[2], -1) << name;
            EXPECT_EQ(other.table()[127], 131) << name;
            if (e.description == "early") {
                EXPECT_EQ(random.table(), BuiltInCurveSets::fxTables()[17].table) << name;
                EXPECT_GT(left, 0u) << name;
            } else {
                EXPECT_EQ(random.table(), other.table()) << name;
                EXPECT_EQ(left, 0u) << name;
            }
            EXPECT_EQ(random.name(), QStringLiteral("Noise"));
        } else {
            ADD_FAILURE() << "unknown file " << name;
        }
    }
    // Without this, an empty list of expectations would let the test pass with nothing compared.
    EXPECT_GT(checked, 30);
}

// ---- the load repair pass ----

namespace {

// Any object stands for a media clip: the pass only asks whether one exists.
class ClipStandIn : public Archive::ObjectBase
{
public:
    quint32 typeCode() const override { return 9999; }
    ClipStandIn *clone() const override { return cloneWithoutId(*this); }
};

// clip is used for kind 200 alone, and 0xFFFFFFFF there stands for no clip chosen, which the
// repair accepts.
struct Element
{
    qint32 start, end;
    std::vector<quint64> targets;
    qint32 kind = -1;
    quint32 clip = 0xFFFFFFFF;
};

Timeline timelineWith(const std::vector<Element> &elements)
{
    Timeline t;
    t.setLength(10000);
    TimelineChangeSet changes;
    for (const Element &e : elements) {
        TimelineEl content;
        for (quint64 key : e.targets)
            content.targets.insert(FixOrGroupKey(key));
        content.setKind(e.kind);
        if (e.kind == 200)
            content.parameters.setField(0, e.clip);
        // createElement() lets elements overlap on a shared target, which is what gives the repair
        // something to do. Ids follow the order of the list, from 0.
        t.createElement(content, e.start, e.end, 0, 0, -1, -1, changes);
    }
    return t;
}

} // namespace

class TimelineRepair : public ModelFixture::Database
{
};

TEST_F(TimelineRepair, OverlapsOnSharedTargetsAreResolved)
{
    const Archive::ObjectId clip = add(7, new ClipStandIn);
    using Records = TimelineRepairRecords;
    using E = TimelineRepairEntry;
    // after lists the surviving elements as id:start-end:kind. The records are kept by element id
    // and hold the target, the kind, the times before the repair and a code: 0 for a moved start,
    // 1 for a moved end, 2 for a target taken off, 3 for a missing clip.
    struct Case
    {
        const char *what;
        std::vector<Element> elements;
        QString after;
        Records records;
    };
    // The element listed first keeps its place, and a later one gives way. Against 0-1000, an
    // element at 500-1500 becomes 1000-1500. One at 500-900 has nothing left, so it loses the
    // shared target, and goes altogether if that was its last. In the missing clip case the first
    // element is removed, with one record per target, so the second no longer has an overlap to
    // give way to.
    const Case cases[] = {
        {"later start moves", {{0, 1000, {TARGET_A}}, {500, 1500, {TARGET_A}}}, "0:0-1000:-1;1:1000-1500:-1",
         {{1, {E{TARGET_A, -1, 500, 1500, 0}}}}},
        {"inside: removed", {{0, 1000, {TARGET_A}}, {500, 900, {TARGET_A}}}, "0:0-1000:-1",
         {{1, {E{TARGET_A, -1, 500, 900, 2}}}}},
        {"inside: target taken off", {{0, 1000, {TARGET_A}}, {500, 900, {TARGET_A, TARGET_B}}},
         "0:0-1000:-1;1:500-900:-1", {{1, {E{TARGET_A, -1, 500, 900, 2}}}}},
        {"earlier end moves", {{500, 1500, {TARGET_A}}, {0, 1000, {TARGET_A}}}, "0:500-1500:-1;1:0-500:-1",
         {{1, {E{TARGET_A, -1, 0, 1000, 1}}}}},
        {"same start", {{0, 1000, {TARGET_A}}, {0, 1500, {TARGET_A}}}, "0:0-1000:-1;1:1000-1500:-1",
         {{1, {E{TARGET_A, -1, 0, 1500, 0}}}}},
        {"other targets untouched", {{0, 1000, {TARGET_A}}, {500, 1500, {TARGET_B}}}, "0:0-1000:-1;1:500-1500:-1", {}},
        {"missing clip", {{0, 1000, {TARGET_A, TARGET_B}, 200, 5}, {0, 1000, {TARGET_A}, 200, 0xFFFFFFFF}},
         "1:0-1000:200", {{0, {E{TARGET_A, 200, 0, 1000, 3}, E{TARGET_B, 200, 0, 1000, 3}}}}},
        {"clip present", {{0, 1000, {TARGET_A}, 200, clip}}, "0:0-1000:200", {}},
        // A start moved behind a shorter accepted interval never puts the end before the start.
        {"moved start passes an interval",
         {{0, 1000, {TARGET_A}}, {200, 300, {TARGET_A}}, {100, 1500, {TARGET_A}}},
         "0:0-1000:-1;2:1000-1500:-1",
         {{1, {E{TARGET_A, -1, 200, 300, 2}}}, {2, {E{TARGET_A, -1, 100, 1500, 0}}}}},
    };
    Archive::ObjectId id = 0;
    for (const Case &c : cases) {
        {
            Archive::EditTransaction edit(db);
            Archive::ObjectPtr<Archive::ObjectBase> timeline(new Timeline(timelineWith(c.elements)), 0, 0);
            Archive::addObject(Timeline::ARRAY_ID, id, timeline, db);
            // The cuelist is stored under the timeline's own id, with one cue in it, so that the
            // repair can be seen to empty it.
            Archive::ObjectId cueId = id;
            Archive::ObjectPtr<Archive::ObjectBase> cues(new Cuelist, 0, 0);
            static_cast<Cuelist *>(cues.get())->insertCue(0, 100);
            Archive::addObject(Cuelist::ARRAY_ID, cueId, cues, db);
            edit.commit();
        }
        TimelineLoadReport report;
        {
            // The repair runs in a second transaction and so meets a timeline that is already
            // committed, overlaps included.
            Archive::EditTransaction edit(db);
            repairTimelines(db, report);
            edit.commit();
        }
        const auto repaired = Archive::getObject<Timeline>(id, db);
        QStringList elements;
        for (const TimelineFragment &e : repaired->elements())
            elements << QString("%1:%2-%3:%4").arg(e.getId()).arg(e.start).arg(e.end).arg(e.kind());
        EXPECT_EQ(elements.join(';').toStdString(), c.after.toStdString()) << c.what;
        const auto found = report.repairs.find(id);
        // A timeline that needed no repair has no entry at all, which is compared as empty
        // records.
        EXPECT_EQ(found == report.repairs.end() ? Records() : found->second, c.records) << c.what;
        // The changes name the timeline even where nothing was repaired, because its sequence is
        // built anew.
        EXPECT_TRUE(report.changes.count(id)) << c.what;
        EXPECT_TRUE(Archive::getObject<Cuelist>(id, db)->cues().empty()) << c.what;
        // Every survivor is in the rebuilt sequence; ends lie after starts.
        for (const TimelineFragment &e : repaired->elements()) {
            EXPECT_LT(e.start, e.end) << c.what;
            EXPECT_TRUE(report.changes[id].contains(TimelineChangeSet::timeKey(e.start))) << c.what;
            ASSERT_NE(repaired->timePointAt(e.start), nullptr) << c.what;
        }
        ++id;
    }
}

TEST_F(TimelineRepair, FlagsWaypointsAndDynamicTextAfterTheRepair)
{
    Timeline t = timelineWith({{0, 1000, {TARGET_A}}, {500, 900, {TARGET_A}, 208}});
    t.flags().insert(TimedNumber{2000, 4});
    t.waypoints().insert(TimedNumber{2000, 0x00010001});
    const Timeline loaded = ModelFixture::roundTrip(t);
    EXPECT_TRUE(loaded.sequence().empty());
    // repair() alters the timeline in place, so it works on a copy of the loaded one.
    Timeline repaired = loaded;
    TimelineChangeSet changes;
    TimelineRepairRecords records;
    repaired.repair(db, changes, records);
    // No element starts or ends at 2000; the time point comes from the flag and the waypoint
    // alone.
    ASSERT_NE(repaired.timePointAt(2000), nullptr);
    EXPECT_EQ(repaired.timePointAt(2000)->flagNumber, 4);
    EXPECT_EQ(repaired.timePointAt(2000)->waypointRef, 0x00010001);
    // Each key is 0x20000000 plus a time: 0 and 1000 for the remaining element, 2000 for the flag
    // and waypoint. The removed element's 500 and 900 do not appear.
    EXPECT_EQ(changes.keys, (std::set<quint32>{0x20000000u, 0x20000000u + 1000, 0x20000000u + 2000}));
    // The dynamic-text element inside the other lost its only target; its slot is free again.
    EXPECT_EQ(repaired.elementCount(), 1u);
    EXPECT_TRUE(repaired.dynamicTextSlots().empty());
    EXPECT_EQ(repaired.freeDynamicTextSlots().count(), 100u);
}
