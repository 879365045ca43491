/*
 * Checks how activating a tag travels: the tag model switches the tags, a shared lookup records
 * the active tag of a tag set, the tag set model announces the row of that set, and the active
 * skin follows from the active tags. The lookup can track a set that the tag set model does not
 * list, and the fixture includes one. Since the order of signals matters too, one test records
 * several objects in a single list. A filter model that shows the tags of one set runs on the same
 * data.
 */
#include "touch_engine/models/active_skin.h"
#include "touch_engine/models/tag_model.h"
#include "touch_engine/models/tag_set_model.h"

#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The id goes into the blue byte, so ids below 256 give distinct colours: set 7 gets 0xff00ff07.
Touch::TagSetData tagSet(Touch::TagSetId id, const QString &name, std::vector<Touch::TagData> tags,
                         bool unlisted = false)
{
    Touch::TagSetData data;
    data.tagSetId = id;
    data.name = name;
    data.colour = 0xff00ff00 | id;
    data.unlisted = unlisted;
    data.tags = std::move(tags);
    return data;
}

// The tag models as the project manager wires them.
class TagModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TouchTest::gui();
        tags.setActiveTagLookup(lookup);
        sets.setActiveTagLookup(lookup);
        for (const Touch::TagSetData &set : {tagSet(3, "Day", {{20, "Day"}, {21, "Night"}}),
                                             tagSet(12, "Season", {{30, "Winter"}, {31, "Summer"}}, true),
                                             tagSet(7, "Mode", {{40, "Normal"}})}) {
            // Set 12 is unlisted: it gets no row, but the lookup and the tag model still learn of
            // it and its tags. The rows are therefore Day at 0 and Mode at 1.
            if (!set.unlisted)
                sets.addTagSet(set);
            lookup->registerTagSet(set.tagSetId);
            for (const Touch::TagData &tag : set.tags)
                tags.addTag(set.tagSetId, tag);
        }
    }
    std::shared_ptr<Touch::ActiveTagLookup> lookup = std::make_shared<Touch::ActiveTagLookup>();
    Touch::TagModel tags;
    Touch::TagSetModel sets;
    QAbstractItemModelTester tagTester{&tags, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester setTester{&sets, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

// The old tag goes off before the new one comes on, then the set is
// announced, then its row.
TEST_F(TagModels, ActivationSignalsInItsOrder)
{
    QStringList order;
    Touch::Tag *day = tags.tag(20);
    Touch::Tag *night = tags.tag(21);
    QObject::connect(day, &Touch::Tag::activeChanged, [&] { order << QStringLiteral("day %1").arg(day->isActive()); });
    QObject::connect(night, &Touch::Tag::activeChanged,
                     [&] { order << QStringLiteral("night %1").arg(night->isActive()); });
    QObject::connect(lookup.get(), &Touch::ActiveTagLookup::activeTagForTagSetChanged,
                     [&](Touch::TagSetId set) { order << QStringLiteral("set %1").arg(set); });
    QObject::connect(&sets, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to, const QVector<int> &roles) {
                         order << QStringLiteral("row %1-%2 roles %3").arg(from.row()).arg(to.row()).arg(roles.size());
                     });
    // The model hears the lookup after the recorder does, as it would after
    // anything that watched the lookup before the models were filled.
    sets.setActiveTagLookup(lookup);
    // Day must be active beforehand, or there would be no old tag to switch off; clearing the list
    // drops the signals of this first step.
    tags.onTagActivated(20);
    order.clear();
    tags.onTagActivated(21);
    // The active flags print as 0 and 1. An empty role list tells views that any role of the row
    // may have changed.
    EXPECT_EQ(order, (QStringList{"day 0", "night 1", "set 3", "row 0-0 roles 0"}));
    EXPECT_EQ(sets.index(0).data(259).value<QObject *>(), night);

    order.clear();
    EXPECT_FALSE(lookup->setActiveTag(night)) << "already active";
    // Neither a null tag nor the unknown id 99 changes what is active, so nothing is signalled.
    EXPECT_FALSE(lookup->setActiveTag(nullptr));
    tags.onTagActivated(99);
    EXPECT_TRUE(order.isEmpty());

    // An unlisted set is tracked, not listed: no row to announce.
    tags.onTagActivated(31);
    EXPECT_EQ(order, (QStringList{"set 12"}));
    EXPECT_EQ(lookup->activeTag(12), tags.tag(31));
    EXPECT_FALSE(sets.getTagSetObject(12).isValid());
    EXPECT_TRUE(tags.isTagActive(31));
}

TEST_F(TagModels, RolesLookupsAndCount)
{
    ASSERT_EQ(sets.rowCount(), 2);
    // Read through the property system, as QML would, so the property names are checked along with
    // the values.
    EXPECT_EQ(sets.property("count").toInt(), 2);
    EXPECT_EQ(sets.property("objectIdRole").toInt(), 257);
    const QModelIndex mode = sets.index(1);
    EXPECT_EQ(mode.data(Qt::DisplayRole).toString(), "Mode");
    EXPECT_EQ(mode.data(257).toUInt(), 7u);
    auto *modeSet = mode.data(258).value<QObject *>();
    ASSERT_NE(modeSet, nullptr);
    EXPECT_EQ(modeSet->property("id").toUInt(), 7u);
    EXPECT_EQ(modeSet->property("name").toString(), "Mode");
    EXPECT_EQ(sets.getTagSetObject(7).value<QObject *>(), modeSet);
    EXPECT_FALSE(mode.data(259).isValid()) << "no active tag yet";
    EXPECT_EQ(mode.data(260).value<QColor>(), QColor::fromRgb(0xff00ff07));
    EXPECT_FALSE(mode.data(261).isValid());
    const QHash<int, QByteArray> setRoles = sets.roleNames();
    EXPECT_EQ(setRoles.value(257), "tagSetId");
    EXPECT_EQ(setRoles.value(258), "tagSet");
    EXPECT_EQ(setRoles.value(259), "activeTag");
    EXPECT_EQ(setRoles.value(260), "colour");
    EXPECT_EQ(setRoles.value(Qt::DisplayRole), "display");

    EXPECT_EQ(sets.highestId(), 7) << "the unlisted 12 is no row";
    EXPECT_EQ(sets.name(3), "Day");
    EXPECT_TRUE(sets.name(12).isEmpty());
    EXPECT_FALSE(sets.colour(12).isValid());
    // The tag model answers for tags of the unlisted set too; -1 marks an unknown tag.
    EXPECT_EQ(tags.tagSetIdOf(31), 12);
    EXPECT_EQ(tags.tagSetIdOf(99), -1);
    EXPECT_EQ(tags.name(40), "Normal");
    EXPECT_TRUE(tags.name(99).isEmpty());
    EXPECT_NE(sets.qt_metacast("TagSetPropertyLookup"), nullptr);
    EXPECT_NE(tags.qt_metacast("TagPropertyLookup"), nullptr);

    QSignalSpy counted(&sets, &Touch::TagSetModel::rowCountChanged);
    sets.clear();
    EXPECT_EQ(sets.property("count").toInt(), 0);
    ASSERT_EQ(counted.count(), 1);
    EXPECT_EQ(counted.at(0).at(0).toInt(), 0);
    EXPECT_EQ(sets.highestId(), -1);
}

// Nothing until the set is named; then that set's tags, following the source.
TEST_F(TagModels, FilterShowsOneSetOnceItIsNamed)
{
    Touch::TagFilterModel filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The source already holds five tags, but the filter's set id starts at -1, which matches none
    // of them.
    filter.setSourceModel(&tags);
    EXPECT_EQ(filter.property("count").toInt(), 0);
    EXPECT_EQ(filter.tagSetId(), -1);
    QSignalSpy changed(&filter, &Touch::TagFilterModel::modelChanged);
    filter.setProperty("tagSetId", 12);
    EXPECT_GE(changed.count(), 1);
    ASSERT_EQ(filter.property("count").toInt(), 2);
    EXPECT_EQ(filter.index(0, 0).data().toString(), "Winter");
    EXPECT_EQ(filter.index(1, 0).data().toString(), "Summer");
    // Spring joins the shown set and makes three; Dusk belongs to set 3 and stays out.
    tags.addTag(12, {32, "Spring"});
    tags.addTag(3, {22, "Dusk"});
    EXPECT_EQ(filter.count(), 3);
    filter.setTagSetId(-1);
    EXPECT_EQ(filter.count(), 0);
    // Set 3 gives the filter rows again, so emptying the source has something to remove.
    filter.setTagSetId(3);
    tags.clear();
    EXPECT_EQ(filter.count(), 0);
}

// Tag 21 asks for skin 5 and tag 31 for skin 3; they belong to different sets, so both can be
// active at once. The base SetUp must run as well, since it fills the tags. The skin object is
// built before that and takes the project's skins only when load is called.
class Skins : public TagModels
{
protected:
    void SetUp() override
    {
        TagModels::SetUp();
        data.defaultSkinId = 1;
        data.taggedSkins = {{21, 5}, {31, 3}};
    }
    Touch::ProjectData data;
    Touch::ActiveSkin skin{&tags, lookup.get()};
};

TEST_F(Skins, LowestActiveTaggedTagWinsElseTheDefault)
{
    QSignalSpy changed(&skin, &Touch::ActiveSkin::activeSkinChanged);
    // 255 means no skin, both before loading and after clear.
    EXPECT_EQ(skin.activeSkin(), 255);
    skin.load(data);
    EXPECT_EQ(skin.activeSkin(), 1);
    tags.onTagActivated(31);
    EXPECT_EQ(skin.activeSkin(), 3);
    tags.onTagActivated(21);
    EXPECT_EQ(skin.activeSkin(), 5) << "tag 21 is below 31";
    const int before = changed.count();
    tags.onTagActivated(40);
    EXPECT_EQ(changed.count(), before) << "a set no tagged skin uses";
    // Tag 20 replaces 21 in set 3, which leaves 31 as the only active tag with a skin, so the
    // choice goes from 5 back to 3.
    tags.onTagActivated(20);
    EXPECT_EQ(skin.activeSkin(), 3);
    skin.clear();
    EXPECT_EQ(skin.activeSkin(), 255);
    EXPECT_EQ(changed.last().at(0).value<Touch::SkinId>(), 255);
}

TEST_F(Skins, NoDefaultAndNothingActiveIsNone)
{
    // A default of 255 means there is none. Loading then gives the same result as before, so no
    // change is signalled.
    data.defaultSkinId = 255;
    QSignalSpy changed(&skin, &Touch::ActiveSkin::activeSkinChanged);
    skin.load(data);
    EXPECT_EQ(skin.activeSkin(), 255);
    EXPECT_EQ(changed.count(), 0);
}
