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
                Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tagId), -1);
            }
        });
        return setId;
    }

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

    quint32 number = 0;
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
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sorted.setTagModel(&model);
    EXPECT_EQ(tree(sorted), (std::vector<std::string>{"Rooms: a b", "Alarm: x", "alpha:", "Beta: Tag 9 Tag 10"}));
    sorted.setSortMode(TagSortFilterModel::ByTagSetOrder);
    EXPECT_EQ(tree(sorted), (std::vector<std::string>{"Rooms: b a", "Alarm: x", "alpha:", "Beta: Tag 10 Tag 9"}));

    EXPECT_EQ(sorted.indexForTagSet(rooms), sorted.index(0, 0)) << "the mapper answers in the proxy's rows";
    EXPECT_EQ(sorted.indexForTag(model.tagsOf(rooms)->at(1)).data().toString(), QStringLiteral("a"));
}

TEST_F(TagProxies, DisabledSetsLeaveWithTheirTags)
{
    const ObjectId hidden = addSet(new SeasonTagSet, QStringLiteral("Seasons"), {QStringLiteral("Summer")});
    addSet(new OccupancyTagSet, QStringLiteral("Rooms"), {QStringLiteral("a")});
    committed([&] { Archive::editObject<TagSet>(hidden, db)->enabled = false; });
    model.reload();
    EnabledTagSetFilterModel enabled;
    QAbstractItemModelTester tester(&enabled, QAbstractItemModelTester::FailureReportingMode::Fatal);
    enabled.setSourceModel(&model);
    EXPECT_EQ(tree(enabled), (std::vector<std::string>{"Rooms: a"}));
    EXPECT_FALSE(enabled.indexForTagSet(hidden).isValid());

    EditableTagSetFilterModel editable;
    editable.setSourceModel(&model);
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

} // namespace
