/*
 * Checks the proxy models that sort and filter tag sets and their tags, on top of a TagModel
 * loaded from a real project database. A test adds sets in committed transactions, reloads the
 * model and then compares a proxy's rows, flattened to text, with the expected ones. The lookups
 * by set or tag id are checked as well, since they must answer in the rows of the proxy that is
 * asked, even when one proxy is stacked on another. Item model testers watch most of the proxies
 * and abort the run on an inconsistent row change.
 */
#include "operations_project_support.h"

#include "lx_gui/models/tag_filter_models.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace OperationsTestSupport;
using Archive::ObjectId;

namespace {

class TagProxies : public ProjectOperationsDatabase
{
protected:
    // Adds the set and its tags in one transaction and hands the raw pointers to the database.
    // Fields such as enabled or allowScheduleEdits can be set on the object before it is passed
    // in.
    ObjectId addSet(TagSet *set, const QString &name, const std::vector<QString> &tagNames)
    {
        ObjectId setId = 0;
        committed([&] {
            set->id = UserObjectId(++number, name);
            setId = addObject(TagSet::ARRAY_ID, set);
            for (const QString &tagName : tagNames) {
                auto *tag = new Tag;
                tag->id = UserObjectId(++number, tagName);
                const ObjectId tagId = addObject(Tag::ARRAY_ID, tag);
                // Position -1 appends, so the set keeps its tags in the order of tagNames. The
                // first name therefore becomes the first tag, which some filters treat as the
                // default.
                Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tagId), -1);
            }
        });
        return setId;
    }

    // Flattens the two levels into one string per set, such as "Rooms: a b". A set without tags
    // gives just "alpha:".
    static std::vector<std::string> tree(const QAbstractItemModel &m)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex set = m.index(r, 0);
            std::string row = set.data().toString().toStdString() + ":";
            for (int c = 0; c < m.rowCount(set); ++c)
                row += " " + m.index(c, 0, set).data().toString().toStdString();
            rows.push_back(row);
        }
        return rows;
    }

    // Counts on across sets and tags, so no two objects of a test get the same user number.
    quint32 number = 0;
    // As a member of the fixture it outlives the proxies, which are locals of the tests.
    TagModel model;
};

TEST_F(TagProxies, KindsThenCustomNamesAndTheTwoTagOrders)
{
    addSet(new CustomTagSet, QStringLiteral("Beta"), {QStringLiteral("Tag 10"), QStringLiteral("Tag 9")});
    addSet(new EmergencyTagSet, QStringLiteral("Alarm"), {QStringLiteral("x")});
    addSet(new CustomTagSet, QStringLiteral("alpha"), {});
    const ObjectId rooms = addSet(new OccupancyTagSet, QStringLiteral("Rooms"), {QStringLiteral("b"), QStringLiteral("a")});
    committed([&] { UsageTracker::registerUsageTypes(db); });
    model.reload();

    TagSortFilterModel sorted;
    // The tester is attached before the source is set, so it also sees the proxy being filled.
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sorted.setTagModel(&model);
    // Occupancy and emergency sets come before the custom ones, which follow by name regardless of
    // case: alpha before Beta, although Beta was added first. Tag 9 comes before Tag 10 because
    // numbers inside names compare by value.
    EXPECT_EQ(tree(sorted), (std::vector<std::string>{"Rooms: a b", "Alarm: x", "alpha:", "Beta: Tag 9 Tag 10"}));
    sorted.setSortMode(TagSortFilterModel::ByTagSetOrder);
    // The mode changes only the order of tags inside a set; the sets stay where they were.
    EXPECT_EQ(tree(sorted), (std::vector<std::string>{"Rooms: b a", "Alarm: x", "alpha:", "Beta: Tag 10 Tag 9"}));

    EXPECT_EQ(sorted.indexForTagSet(rooms), sorted.index(0, 0)) << "the mapper answers in the proxy's rows";
    // tagsOf answers in stored order, b then a, so position 1 is the tag a.
    EXPECT_EQ(sorted.indexForTag(model.tagsOf(rooms)->at(1)).data().toString(), QStringLiteral("a"));
}

TEST_F(TagProxies, DisabledSetsLeaveWithTheirTags)
{
    const ObjectId hidden = addSet(new SeasonTagSet, QStringLiteral("Seasons"), {QStringLiteral("Summer")});
    addSet(new OccupancyTagSet, QStringLiteral("Rooms"), {QStringLiteral("a")});
    // The flag is committed before the reload, so the model loads the set as disabled.
    committed([&] { Archive::editObject<TagSet>(hidden, db)->enabled = false; });
    model.reload();
    EnabledTagSetFilterModel enabled;
    QAbstractItemModelTester tester(&enabled, QAbstractItemModelTester::FailureReportingMode::Fatal);
    enabled.setSourceModel(&model);
    EXPECT_EQ(tree(enabled), (std::vector<std::string>{"Rooms: a"}));
    EXPECT_FALSE(enabled.indexForTagSet(hidden).isValid());

    EditableTagSetFilterModel editable;
    editable.setSourceModel(&model);
    // The disabled set is still listed here, since this filter goes by kind and not by the enabled
    // flag.
    EXPECT_EQ(tree(editable).size(), 2u) << "every kind is editable";

    // A source without a mapper and without tag roles shows nothing.
    QStandardItemModel plain;
    plain.appendRow(new QStandardItem(QStringLiteral("row")));
    EnabledTagSetFilterModel overPlain;
    QAbstractItemModelTester plainTester(&overPlain, QAbstractItemModelTester::FailureReportingMode::Fatal);
    overPlain.setSourceModel(&plain);
    EXPECT_EQ(overPlain.rowCount(), 0);
    EXPECT_FALSE(overPlain.indexForTag(1).isValid());
}

TEST_F(TagProxies, DefaultTagsHiddenWhereTheirSetsKeepThemOut)
{
    const ObjectId rooms = addSet(new OccupancyTagSet, QStringLiteral("Rooms"), {QStringLiteral("Empty"), QStringLiteral("Busy")});
    const ObjectId alarm = addSet(new EmergencyTagSet, QStringLiteral("Alarm"), {QStringLiteral("Normal"), QStringLiteral("Fire")});
    addSet(new SeasonTagSet, QStringLiteral("Seasons"), {QStringLiteral("Summer"), QStringLiteral("Winter")});
    auto *custom = new CustomTagSet;
    // The flag does not affect the hidden-default filter, which still shows Off, but it removes
    // the set from the schedulable filter further down.
    custom->allowScheduleEdits = false;
    const ObjectId manual = addSet(custom, QStringLiteral("Manual"), {QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Late")});
    addSet(new CustomTagSet, QStringLiteral("Free"), {QStringLiteral("A"), QStringLiteral("B")});
    committed([&] { UsageTracker::registerUsageTypes(db); });
    model.reload();

    HiddenDefaultTagFilterModel hidden;
    QAbstractItemModelTester hiddenTester(&hidden, QAbstractItemModelTester::FailureReportingMode::Fatal);
    hidden.setSourceModel(&model);
    // Only the emergency set loses its first tag, Normal. The other kinds keep theirs in this
    // filter.
    EXPECT_EQ(tree(hidden), (std::vector<std::string>{"Rooms: Empty Busy", "Alarm: Fire", "Seasons: Summer Winter",
                                                      "Manual: Off On Late", "Free: A B"}));
    EXPECT_FALSE(hidden.indexForTag(model.tagsOf(alarm)->at(0)).isValid()) << "a hidden default has no row";
    EXPECT_EQ(hidden.indexForTag(model.tagsOf(alarm)->at(1)).data().toString(), QStringLiteral("Fire"));

    // Stacked on another proxy, the schedulable filter still finds the rows.
    SchedulableTagSetsFilterModel schedulable;
    QAbstractItemModelTester schedulableTester(&schedulable, QAbstractItemModelTester::FailureReportingMode::Fatal);
    schedulable.setSourceModel(&hidden);
    struct Case
    {
        bool includeSchedulable;
        bool includeCalendarKinds;
        std::vector<std::string> shown;
    };
    // Manual is absent throughout because its flag is off and none of its tags is scheduled yet.
    // Free shows only B, since its first tag A is the default, while Seasons has no default and
    // keeps both tags.
    const std::vector<Case> cases = {
        // Occupancy and emergency sets store no schedule edits.
        {true, true, {"Seasons: Summer Winter", "Free: B"}},
        // Without the default-less calendar kinds the seasons go; the stored
        // flag alone decides the rest.
        {false, false, {"Free: B"}},
        {true, false, {"Free: B"}},
    };
    // The cases run on one proxy, so each also checks that the rows follow from the settings of
    // the case before.
    for (const Case &c : cases) {
        schedulable.setIncludeSchedulable(c.includeSchedulable);
        schedulable.setIncludeCalendarKindsWithoutDefault(c.includeCalendarKinds);
        EXPECT_EQ(tree(schedulable), c.shown) << c.includeSchedulable << c.includeCalendarKinds;
    }

    // A schedule that sets a later tag brings a set whose flag is off back,
    // but only while schedulable sets are included; a scheduled first tag
    // counts for nothing.
    const std::vector<ObjectId> manualTags = *model.tagsOf(manual);
    ASSERT_EQ(manualTags.size(), 3u);
    bitvector first(64), later(64);
    // The second argument of setBit is not the value of the bit: after this call the tag is
    // marked, as the scheduled events below show.
    first.setBit(manualTags[0], false);
    later.setBit(manualTags[2], false);
    committed([&] { UsageTracker::addEventToTags(first, 1, db); });
    // The set is fetched once, between the two events, and answers true after the second without
    // being fetched again.
    const auto manualSet = Archive::getObject<TagSet>(manual, db);
    EXPECT_FALSE(SchedulableTagSetsFilterModel::hasScheduledLaterTag(*manualSet));
    committed([&] { UsageTracker::addEventToTags(later, 2, db); });
    EXPECT_TRUE(SchedulableTagSetsFilterModel::hasScheduledLaterTag(*manualSet));
    // The last case already left this flag on, so Manual appears because of the event on Late and
    // not because of a changed setting. Its default tag Off stays hidden.
    schedulable.setIncludeSchedulable(true);
    EXPECT_EQ(tree(schedulable), (std::vector<std::string>{"Manual: On Late", "Free: B"}));
    EXPECT_EQ(schedulable.indexForTagSet(manual), schedulable.index(0, 0));
    EXPECT_FALSE(schedulable.indexForTag(manualTags[0]).isValid());
    schedulable.setIncludeSchedulable(false);
    EXPECT_FALSE(schedulable.indexForTagSet(manual).isValid());

    // A source that is no tag model keeps the mapper there was.
    QStandardItemModel plain;
    plain.appendRow(new QStandardItem(QStringLiteral("row")));
    schedulable.setSourceModel(&plain);
    EXPECT_EQ(schedulable.rowCount(), 0);
    // Unlike the filter above, this one never had a tag model as its source, so even the id of an
    // existing set finds no row.
    HiddenDefaultTagFilterModel overPlain;
    QAbstractItemModelTester plainTester(&overPlain, QAbstractItemModelTester::FailureReportingMode::Fatal);
    overPlain.setSourceModel(&plain);
    EXPECT_EQ(overPlain.rowCount(), 0);
    EXPECT_FALSE(overPlain.indexForTagSet(rooms).isValid()) << "no mapper";
}

} // namespace
