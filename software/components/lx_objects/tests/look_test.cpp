/*
 * Checks the value types behind a look: the compact time code, the timeline element with its
 * parameter block, and the look that gathers runs, elements and sequences. The block tests centre
 * on merging, in which a partial's unset fields leave the target alone and the mark for unset
 * varies by field. Stream behaviour is seen through round trips and through reads at a chosen
 * version. The one test with a database commits its fixtures first, because applyTimes takes
 * positions from committed data.
 */
#include "lx_objects/fixture.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/project_records.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

using ModelFixture::readAtVersion;
using ModelFixture::roundTrip;

namespace {

Lkel element(quint16 id, quint8 type = 0)
{
    Lkel e;
    e.setFixelId(id);
    e.setType(type);
    return e;
}

} // namespace

TEST(CompactTime, EncodeAndDecodeAtTheBandEdges)
{
    struct Case
    {
        int time;
        quint16 code;
        int decoded;
    };
    // The code grows coarser with the time. From 0x2000 to 0x3FFF the decoded times run from 8190
    // to 90100, which is 10 per step, and from 0x8000 to 0xFFFF they run from 1728090 to 34495090,
    // which is 1000 per step. Times beyond the last code are held at 0xFFFF, and negative ones
    // become 0.
    const Case cases[] = {
        {0, 0, 0},
        {8191, 8191, 8191},
        {8192, 0x2000, 8190},
        {90109, 0x3FFF, 90100},
        {90110, 0x4000, 90090},
        {1728490, 0x8000, 1728090},
        {34496089, 0xFFFF, 34495090},
        {40000000, 0xFFFF, 34495090},
        {-5, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Lkel::encodeTime(c.time), c.code) << c.time;
        EXPECT_EQ(Lkel::decodeTime(c.code), c.decoded) << c.time;
        // Encoding may only round down, so a decoded time must not be later than the one put in; a
        // negative time counts as 0 here.
        EXPECT_LE(Lkel::decodeTime(Lkel::encodeTime(c.time)), std::max(c.time, 0));
    }
    Look look;
    EXPECT_EQ(look.fadeTimeCode(), 0xFFFF);
    // The look keeps the code rather than the time, so 90110 comes back as 90090.
    look.setFadeTime(90110);
    EXPECT_EQ(look.fadeTime(), 90090);
}

TEST(TimelineEl, OldStreamFixUps)
{
    // (450 - x) mod 360 on the low half below version 439, with the sign of 450 - x.
    for (const auto &c : std::vector<std::pair<qint32, qint16>>{{0, 90}, {90, 0}, {500, -50}, {360, 90}}) {
        TimelineEl content;
        // The low half holds the value to convert and the 7 marks the high half. For 500 the
        // result is -50, and its sign bits must not spill into the high half.
        content.skewDirection = qint32(0x00070000 | quint16(c.first));
        const TimelineEl old = readAtVersion(content, 438);
        EXPECT_EQ(qint16(old.skewDirection & 0xFFFF), c.second) << c.first;
        EXPECT_EQ(old.skewDirection >> 16, 7) << "the high half stays";
        EXPECT_EQ(readAtVersion(content, 439).skewDirection, content.skewDirection);
    }
}

TEST(ContentParameters, KindZeroDefaultsMergeAndEquality)
{
    // A stored kind 0 becomes a single colour with fixed settings and reads no block.
    TimelineEl zero;
    zero.setKind(0);
    const TimelineEl read = roundTrip(zero);
    ASSERT_EQ(read.parameters.kind(), 11);
    EXPECT_EQ(read.parameters.colour(0), RGBData::blockDefault());
    std::vector<quint32> fields;
    for (int i = 1; i < read.parameters.fieldCount(); ++i)
        fields.push_back(read.parameters.field(i));
    EXPECT_EQ(fields, (std::vector<quint32>{1, 1000, 0, 128, 128, 0, 0, 1, 1}));

    // A partial with nothing set changes nothing; a colour mask of 0x01 changes red only.
    TimelineEl target;
    target.setKind(4);
    target.parameters.setField(1, 500);
    TimelineEl partial;
    // -1 marks these members as unset, so that the merge has nothing to copy from them.
    partial.valueA = partial.skewType = partial.skewDirection = -1;
    partial.skewGroupCount = partial.skewGroupSize = partial.valueB = -1;
    const TimelineEl before = target;
    target.mergeFrom(partial);
    EXPECT_EQ(target, before);
    partial.setKind(4);
    // Only the 77 is covered by the mask; 66, 55, 44 and 33 must not reach the target.
    partial.parameters.setColour(0, RGBData{77, 66, 55, 44, 33, 0x01});
    partial.parameters.setField(1, 0x7FFFFFFF);
    partial.parameters.setField(2, 250);
    partial.parameters.setField(3, 2);
    target.mergeFrom(partial);
    EXPECT_EQ(target.parameters.colour(0), (RGBData{77, 0, 0, 255, 128, 0x19}));
    EXPECT_EQ(target.parameters.field(1), 500u) << "an unset field stays";
    EXPECT_EQ(target.parameters.field(2), 250u);
    EXPECT_EQ(target.parameters.field(3), 0u) << "2 is the unset value of the option byte";

    // A partial of another kind changes nothing; the template index takes no part in equality.
    TimelineEl other;
    other.setKind(13);
    // Gives the merge something it would copy if it looked at the members before comparing the
    // kinds.
    other.valueA = 5;
    const TimelineEl kept = target;
    target.mergeFrom(other);
    EXPECT_EQ(target, kept);
    TimelineEl indexed = target;
    indexed.parameters.setTemplateIndex(7);
    EXPECT_EQ(indexed, target);
    // Compared by itself, because equality ignores the index and would not notice its loss in the
    // stream.
    EXPECT_EQ(roundTrip(indexed).parameters.templateIndex(), 7);

    // Linked fields go together when the first one is set.
    TimelineEl solid;
    solid.setKind(11);
    TimelineEl timed;
    timed.setKind(11);
    // 0xFFFFFFFF marks the fields as unset here; the calls after the loop then set the first
    // three.
    for (int i = 1; i < timed.parameters.fieldCount(); ++i)
        timed.parameters.setField(i, 0xFFFFFFFF);
    timed.parameters.setField(3, 7);
    timed.parameters.setField(1, 1);
    timed.parameters.setField(2, 2500);
    solid.mergeFrom(timed);
    EXPECT_EQ(solid.parameters.field(1), 1u);
    EXPECT_EQ(solid.parameters.field(2), 2500u);
    EXPECT_EQ(solid.parameters.field(3), 0u);

    // Kind 302 replaces its colour whole unless the partial's is the block default.
    TimelineEl dali;
    dali.setKind(302);
    TimelineEl daliPartial;
    daliPartial.setKind(302);
    daliPartial.parameters.setColour(0, RGBData());
    daliPartial.parameters.setField(1, 16);
    dali.mergeFrom(daliPartial);
    EXPECT_EQ(dali.parameters.colour(0), (RGBData{0, 0, 0, 255, 128, 0x1F}));
    // For kind 4 the mask 0x01 let only red through; here all six members arrive, mask included.
    daliPartial.parameters.setColour(0, RGBData{1, 2, 3, 4, 5, 0x01});
    dali.mergeFrom(daliPartial);
    EXPECT_EQ(dali.parameters.colour(0), (RGBData{1, 2, 3, 4, 5, 0x01}));
}

TEST(ContentParameters, CategoriesTargetsAndUnknownKinds)
{
    // Several pairs sit on the edges of ranges: 14 gives 0 but 15 gives 6, and 219 gives 1 but 220
    // gives 6. Between them, 206 gives 5 although 201 and 219 give 1.
    const std::vector<std::pair<qint32, int>> categories = {{0, 0},   {14, 0},  {15, 6},  {100, 2}, {200, 3},
                                                            {201, 1}, {206, 5}, {219, 1}, {220, 6}, {300, 4},
                                                            {303, 4}, {-1, 6},  {99, 6}};
    for (const auto &c : categories)
        EXPECT_EQ(contentKindCategory(c.first), c.second) << c.first;
    EXPECT_TRUE(isTwoDimensionalKind(210));
    EXPECT_FALSE(isTwoDimensionalKind(300));

    TimelineEl two;
    two.targets = {FixOrGroupKey(4, 3), FixOrGroupKey(4, 5)};
    EXPECT_EQ(two.singleTargetId(), -1);
    two.targets = {FixOrGroupKey(4, 3)};
    EXPECT_EQ(two.singleTargetId(), 3);
    EXPECT_FALSE(TimelineEl().needsFrameArray());

    // A kind outside the table travels as the number alone, and holds no
    // record that could compare equal, not even to itself.
    TimelineEl unknown;
    unknown.setKind(77);
    unknown.valueB = 9;
    const TimelineEl back = roundTrip(unknown);
    EXPECT_EQ(back.parameters.kind(), 77);
    EXPECT_EQ(back.parameters.fieldCount(), 0);
    EXPECT_EQ(back.valueB, 9);
    // Since such an element is unequal even to itself, the round trip above is checked member by
    // member instead of with EXPECT_EQ on the whole.
    EXPECT_FALSE(unknown == unknown);
    EXPECT_FALSE(back.parameters == unknown.parameters);
    ContentParameters staleKindZero;
    staleKindZero.setKind(0);
    // Kind 0 set in memory compares like an unknown kind, although isSupportedKind accepts 0; a
    // read turns it into kind 11.
    EXPECT_NE(staleKindZero, staleKindZero);
    EXPECT_EQ(ContentParameters(), ContentParameters()) << "empty blocks still compare equal";
    EXPECT_EQ(TimelineEl(), TimelineEl());

    for (qint32 kind : {1, 14, 200, 210, 219})
        EXPECT_TRUE(ContentParameters::isSupportedKind(kind)) << kind;
    EXPECT_TRUE(ContentParameters::isSupportedKind(214));
    EXPECT_TRUE(ContentParameters::isSupportedKind(0));
}

TEST(Look, CopyRestrictedRunsAndElements)
{
    Look source;
    source.setFadeTime(300);
    source.setSkew(2, 1, 5, 6);
    bitvector run(301);
    run.set();
    // Covers 0 to 300. The selection below holds 0 and 200, so the copy splits this run into two,
    // each with its own first index.
    source.addElementRun(1, 2, 0, run);
    source.addElementRun(1, 3, 64, bitvector(4, 0));
    for (quint16 id : {0, 0, 7, 200, 0xFFFF})
        source.appendElement(element(id));
    source.appendElement(element(9, Lkel::LKEL_PREPARED_FRAMES));
    LookSequence sequence;
    // closeLoops repeats the first entry at the end, which turns 1, 2 into 1, 2, 1.
    sequence.append(4, 1);
    sequence.append(4, 2);
    sequence.closeLoops();
    EXPECT_EQ(*sequence.find(4), (QVector<qint32>{1, 2, 1}));
    EXPECT_EQ(source.appendSequence(sequence), 0);

    bitvector selected(201);
    selected.set(0);
    selected.set(200);
    Look copy;
    copy.setSkew(0, 0, 3, 3);
    copy.copyRestricted(source, selected);
    EXPECT_EQ(copy.fadeTime(), 300);
    EXPECT_EQ(copy.skewType(), 2);
    EXPECT_EQ(copy.skewGroupCount(), 3) << "group settings keep their values";
    const auto &runs = copy.elementIndex().at(1).at(2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].firstIndex, 0);
    EXPECT_EQ(runs[0].bits.size(), 1u);
    EXPECT_EQ(runs[1].firstIndex, 200);
    EXPECT_EQ(copy.elementIndex().at(1).count(3), 0u) << "no inner entry without a run";
    std::vector<quint16> ids;
    for (const Lkel &e : copy.elements())
        ids.push_back(e.fixelId());
    // Both elements 0 stay and 7 goes. 0xFFFF stays though the selection ends at 200, and 9 stays
    // though it is not selected; its type is LKEL_PREPARED_FRAMES.
    EXPECT_EQ(ids, (std::vector<quint16>{0, 0, 200, 0xFFFF, 9}));
    EXPECT_EQ(copy.sequence(0), sequence);

    bitvector gone(201);
    gone.set(0);
    EXPECT_TRUE(copy.referencesElements(gone));
    copy.removeElements(gone);
    EXPECT_EQ(copy.elements().size(), 3);
    EXPECT_FALSE(copy.referencesElements(gone));

    DaliEl dali;
    dali.levels[0] = 100;
    source.setDaliElement(5, dali);
    source.appendEntry(LookFragment{1, 250, TimelineEl()});
    // Comes last so that the runs, elements, sequence, DALI levels and fragment all pass through
    // the stream together.
    EXPECT_EQ(roundTrip(source), source);
}

TEST(LookDeathTest, SequenceOutOfRange)
{
    Look look;
    // An empty look has no sequence, so index 0 is already out of range. The pattern also fixes
    // where the assertion stands in its source, so code added above it there changes this text.
    EXPECT_DEATH(look.sequence(0), "Assert: 'index < sequences.size\\(\\)' is FALSE at line 333");
}

using LookDatabase = ModelFixture::Database;

TEST_F(LookDatabase, ApplyTimesReadsTheCommittedView)
{
    auto *model = new FixtureModel;
    model->elements.resize(2);
    const Archive::ObjectId modelId = add(34, model);
    // Fixture A (user number 2) and fixture B (user number 1), two elements each.
    QVector<quint32> a, b;
    Archive::ObjectId fixtureB = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        // Numbered against the order of creation: the first fixture gets 2 and the second 1, so
        // positions taken from the order of insertion would differ from the expected ones.
        for (quint32 number : {2u, 1u}) {
            auto *fixture = new Fixture;
            fixture->setUserObjectId(UserObjectId(number, ""));
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            fixture->setFixtureModel(modelId, db);
            (number == 2 ? a : b) = fixture->elementIds();
            if (number == 1)
                fixtureB = id;
        }
        edit.commit();
    }

    Look look;
    look.setFadeTime(600);
    for (quint32 id : {a[0], a[0], a[1], b[0], 999u})
        look.appendElement(element(quint16(id)));
    look.applyTimes(db);
    for (const Lkel &e : look.elements()) {
        EXPECT_EQ(e.getFirstTime(), 600);
        EXPECT_EQ(e.getSecondTime(), 0) << "skew type 0";
    }
    // Positions by (user number, element position): B.0, A.0, A.1, then the missing element.
    look.setSkew(2, 0, 1, 1);
    // Four positions share 600, so each fades for 150: B.0 starts at 0, both entries of A.0 at
    // 150, A.1 at 300 and the missing 999 at 450. B.1 is not in the look and takes no position.
    look.applyTimes(db);
    std::vector<int> delays;
    for (const Lkel &e : look.elements()) {
        EXPECT_EQ(e.getFirstTime(), 150);
        delays.push_back(e.getSecondTime());
    }
    EXPECT_EQ(delays, (std::vector<int>{150, 150, 300, 0, 450}));

    // Shuffled: the same seed gives the same delays again.
    look.setSkew(2, 4, 1, 1);
    look.applyTimes(db);
    std::vector<int> shuffled;
    for (const Lkel &e : look.elements())
        shuffled.push_back(e.getSecondTime());
    look.applyTimes(db);
    for (int i = 0; i < look.elements().size(); ++i)
        EXPECT_EQ(look.elements()[i].getSecondTime(), shuffled[size_t(i)]);

    // A pending edit of this thread does not move the committed positions.
    look.setSkew(2, 0, 1, 1);
    Archive::EditTransaction edit(db);
    Archive::ObjectPtr<Fixture> pending(Archive::editObject(Fixture::ARRAY_ID, fixtureB, db));
    // Left uncommitted. If the 9 were seen, fixture B would sort behind A and its element would
    // start at 300 instead of 0.
    pending->setUserObjectId(UserObjectId(9, ""));
    look.applyTimes(db);
    EXPECT_EQ(look.elements()[3].getSecondTime(), 0);
}

TEST(ContentParameters, MediaRangeMergeAndRenderedFields)
{
    struct Case
    {
        qint32 partialStart, partialEnd;
        qint32 start, end;
    };
    const qint32 unset = 0x7FFFFFFF;
    const Case cases[] = {
        {unset, 50, 50, 50},   // only an end below the start: the start moves down to it
        {unset, 150, 100, 150}, // only an end above the start
        {300, unset, 300, 300}, // only a start above the end: the end moves up to it
        {150, 160, 150, 160},
        {unset, unset, 100, 200}, // neither: the range stays
    };
    for (const Case &c : cases) {
        TimelineEl media;
        media.setKind(200);
        EXPECT_EQ(media.parameters.field(0), 0xFFFFFFFFu);
        EXPECT_EQ(media.parameters.field(2), 1u);
        media.parameters.setField(3, 100);
        media.parameters.setField(4, 200);
        TimelineEl partial;
        partial.setKind(200);
        // Everything is unset first, but the range fields use another mark, 0x7FFFFFFF, so they
        // are written after the loop.
        for (int i = 0; i < partial.parameters.fieldCount(); ++i)
            partial.parameters.setField(i, 0xFFFFFFFF);
        partial.parameters.setField(3, quint32(c.partialStart));
        partial.parameters.setField(4, quint32(c.partialEnd));
        media.mergeFrom(partial);
        EXPECT_EQ(qint32(media.parameters.field(3)), c.start) << c.partialStart << " " << c.partialEnd;
        EXPECT_EQ(qint32(media.parameters.field(4)), c.end) << c.partialStart << " " << c.partialEnd;
    }

    TimelineEl a, b;
    a.setKind(200);
    b.setKind(200);
    b.parameters.setField(6, 9);
    // The difference in field 6 does not count for kind 200; the one in field 13 below does.
    EXPECT_FALSE(a.renderedParametersDiffer(b)) << "valueA is not rendered in advance";
    b.parameters.setField(13, 9);
    EXPECT_TRUE(a.renderedParametersDiffer(b));
    TimelineEl outbreak;
    outbreak.setKind(212);
    // False does not mean equal: two elements of different kinds also give it.
    EXPECT_FALSE(a.renderedParametersDiffer(outbreak)) << "different kinds";
    TimelineEl other = outbreak;
    other.parameters.setField(9, 1);
    EXPECT_TRUE(outbreak.renderedParametersDiffer(other));
    outbreak.targets = {FixOrGroupKey(4, 1)};
    EXPECT_TRUE(outbreak.needsFrameArray());
    a.targets = {FixOrGroupKey(19, 1)};
    EXPECT_FALSE(a.needsFrameArray());
    EXPECT_EQ(roundTrip(other), other);
}
