/*
 * Drives a tag model through real database commits and checks the rows, roles and change signals
 * it produces. The fixture commits one set with three tags, loads the model, then connects array
 * transponders so that later commits reach it as change signals. Each test that changes data does
 * so inside committed() and reads the result back through the model, in places also through a
 * proxy or signal spies. Item model testers watch the model and the proxy throughout, so a badly
 * announced change can fail even where a test has no expectation for it.
 */
#include "operations_project_support.h"

#include "lx_gui/models/tag_model.h"

#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

#include <memory>

using namespace OperationsTestSupport;
using Archive::ObjectId;

namespace {

// A tag set with tags A, B, C behind a model kept current by real commits.
class TagModelTest : public ProjectOperationsDatabase
{
protected:
    // Order matters here. The testers are attached before reload(), so the first load is checked
    // too, and the transponders are created after the setup commit, whose contents the model picks
    // up in reload().
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        committed([&] {
            auto *set = new OccupancyTagSet;
            set->id = UserObjectId(1, QStringLiteral("Rooms"));
            setId = addObject(TagSet::ARRAY_ID, set);
            for (const char *name : {"A", "B", "C"}) {
                auto *tag = new Tag;
                tag->id = UserObjectId(quint32(tags.size() + 1), QString::fromLatin1(name));
                tags.push_back(addObject(Tag::ARRAY_ID, tag));
                Archive::editObject<TagSet>(setId, db)->insertTag(qint32(tags.back()), -1);
            }
        });
        buildIndex();
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // No sort is set on the proxy, so it must show the source order, which makes it a second
        // witness of the row changes the model announces.
        proxy.setSourceModel(&model);
        proxyTester = std::make_unique<QAbstractItemModelTester>(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.reload();
        setTransponder = std::make_unique<Archive::ArrayTransponder>(TagSet::ARRAY_ID, db);
        tagTransponder = std::make_unique<Archive::ArrayTransponder>(Tag::ARRAY_ID, db);
        QObject::connect(setTransponder.get(), &Archive::ArrayTransponder::arrayChanged, &model,
                         [this](const Archive::ArrayChangeSignal &s) { model.onTagSetsChanged(s); });
        QObject::connect(tagTransponder.get(), &Archive::ArrayTransponder::arrayChanged, &model,
                         [this](const Archive::ArrayChangeSignal &s) { model.onTagsChanged(s); });
    }

    std::vector<std::string> childNames(const QAbstractItemModel &m) const
    {
        std::vector<std::string> names;
        const QModelIndex parent = m.index(0, 0);
        for (int r = 0; r < m.rowCount(parent); ++r)
            names.push_back(m.index(r, 0, parent).data().toString().toStdString());
        return names;
    }

    // Replaces the whole list in one commit, so order has to name every tag that should stay in
    // the set.
    void setOrder(const std::vector<ObjectId> &order)
    {
        committed([&] {
            auto set = Archive::editObject<TagSet>(setId, db);
            set->tagIds.assign(order.begin(), order.end());
        });
    }

    ObjectId setId = 0;
    // Ids of A, B and C at 0, 1 and 2; later commits in the tests do not update it.
    std::vector<ObjectId> tags;
    TagModel model;
    QSortFilterProxyModel proxy;
    // Members are destroyed in reverse order: the transponders go first, then the testers, then
    // the proxy and the model they were given.
    std::unique_ptr<QAbstractItemModelTester> tester, proxyTester;
    std::unique_ptr<Archive::ArrayTransponder> setTransponder, tagTransponder;
};

TEST_F(TagModelTest, TreeRolesFlagsAndMapper)
{
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex set = model.index(0, 0);
    EXPECT_EQ(childNames(model), (std::vector<std::string>{"A", "B", "C"}));
    const QModelIndex b = model.index(1, 0, set);
    // Role 256 is Qt::UserRole and carries the object id; role 257 tells the row kinds apart, 46
    // for a set and 47 for a tag.
    EXPECT_EQ(set.data(256).toUInt(), uint(setId));
    EXPECT_EQ(set.data(257).toUInt(), 46u);
    EXPECT_EQ(b.data(256).toUInt(), uint(tags[1]));
    EXPECT_EQ(b.data(257).toUInt(), 47u);
    EXPECT_EQ(model.parent(b), set);
    EXPECT_EQ(model.rowCount(b), 0);
    EXPECT_TRUE(model.flags(b) & Qt::ItemNeverHasChildren);
    EXPECT_FALSE(model.flags(set) & Qt::ItemNeverHasChildren);
    EXPECT_EQ(model.indexForTag(tags[2]), model.index(2, 0, set));
    EXPECT_EQ(model.indexForTagSet(setId), set);
    // Unknown ids must give an invalid index, since a fallback to row 0 would point at a real
    // object.
    EXPECT_FALSE(model.indexForTag(Archive::INVALID_OBJECT).isValid());
    EXPECT_FALSE(model.indexForTagSet(999).isValid());
    EXPECT_NE(qobject_cast<TagSetAndTagMapperInterface *>(&model), nullptr);
    EXPECT_FALSE(model.index(3, 0, set).isValid());
}

TEST_F(TagModelTest, TagRemovalAndInsertionAreChildRows)
{
    const QModelIndex set = model.index(0, 0);
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserting(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    committed([&] {
        // The tag leaves the set's list and the database in one commit, yet only one row removal
        // may be announced.
        Archive::editObject<TagSet>(setId, db)->removeTag(qint32(tags[1]));
        Archive::removeObject(Tag::ARRAY_ID, Archive::getObject(Tag::ARRAY_ID, tags[1], db), db);
    });
    ASSERT_EQ(removing.count(), 1);
    // The signal's arguments are parent, first row and last row; B sat at row 1 under the set.
    EXPECT_EQ(removing.at(0).at(0).toModelIndex(), set);
    EXPECT_EQ(removing.at(0).at(1).toInt(), 1);
    EXPECT_EQ(childNames(model), (std::vector<std::string>{"A", "C"}));

    committed([&] {
        auto *tag = new Tag;
        tag->id = UserObjectId(9, QStringLiteral("D"));
        const ObjectId d = addObject(Tag::ARRAY_ID, tag);
        Archive::editObject<TagSet>(setId, db)->insertTag(qint32(d), 1);
    });
    buildIndex();
    ASSERT_EQ(inserting.count(), 1);
    EXPECT_EQ(inserting.at(0).at(1).toInt(), 1);
    EXPECT_EQ(childNames(model), (std::vector<std::string>{"A", "D", "C"}));
}

// Tags that arrive in one commit out of their list order, as an undone
// delete of several brings them back: each child row lands at its place in
// the set's list.
TEST_F(TagModelTest, TagsAddedTogetherTakeTheirPlacesInTheList)
{
    committed([&] {
        std::vector<ObjectId> added;
        for (const char *name : {"X", "Y"}) {
            auto *tag = new Tag;
            tag->id = UserObjectId(quint32(10 + added.size()), QString::fromLatin1(name));
            added.push_back(addObject(Tag::ARRAY_ID, tag));
        }
        // X has the lower id but Y comes first in the list below, so rows placed in id order would
        // fail.
        ASSERT_LT(added[0], added[1]);
        auto set = Archive::editObject<TagSet>(setId, db);
        set->tagIds.assign({added[1], tags[0], added[0], tags[1], tags[2]});
    });
    buildIndex();
    EXPECT_EQ(childNames(model), (std::vector<std::string>{"Y", "A", "X", "B", "C"}));
    EXPECT_EQ(model.indexForTag(tags[2]).row(), 4);
}

TEST_F(TagModelTest, DefaultTagMoveAndItsUndoKeepEveryViewInOrder)
{
    QSignalSpy moves(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    setOrder({tags[2], tags[0], tags[1]});
    ASSERT_EQ(moves.count(), 1);
    // Arguments 1 and 4 are the first source row and the destination row: C goes from 2 to 0.
    EXPECT_EQ(moves.at(0).at(1).toInt(), 2);
    EXPECT_EQ(moves.at(0).at(4).toInt(), 0);
    EXPECT_EQ(childNames(model), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(childNames(proxy), (std::vector<std::string>{"C", "A", "B"}));
    setOrder({tags[0], tags[1], tags[2]});
    EXPECT_EQ(childNames(model), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(childNames(proxy), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TagModelTest, RemovingATagSetAnnouncesOnlyItsRow)
{
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    committed([&] {
        // The tags go first without being taken out of the set's list, so the commit touches both
        // arrays and the model must still announce no child row.
        for (ObjectId tag : tags)
            Archive::removeObject(Tag::ARRAY_ID, Archive::getObject(Tag::ARRAY_ID, tag, db), db);
        Archive::removeObject(TagSet::ARRAY_ID, Archive::getObject(TagSet::ARRAY_ID, setId, db), db);
    });
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.tagsOf(setId), nullptr);
    for (const QList<QVariant> &args : removing)
        EXPECT_FALSE(args.at(0).toModelIndex().isValid()) << "no child row is announced";
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
