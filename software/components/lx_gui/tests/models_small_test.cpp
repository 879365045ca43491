#include "lx_gui/models/integration_transform_library_model.h"
#include "lx_gui/models/ordered_subset_of_object_ids.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_transform_library.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Ids = OrderedSubsetOfObjectIds::Ids;
constexpr Archive::ObjectId A = 1, B = 2, C = 3, D = 4, X = 9;

struct SubsetSpies
{
    explicit SubsetSpies(OrderedSubsetOfObjectIds &s)
        : reset(&s, &OrderedSubsetOfObjectIds::reset), changed(&s, &OrderedSubsetOfObjectIds::subsetChanged),
          order(&s, &OrderedSubsetOfObjectIds::subsetOrderChanged)
    {}
    std::vector<int> counts() const { return {int(reset.count()), int(changed.count()), int(order.count())}; }
    QSignalSpy reset, changed, order;
};

TEST(OrderedSubsetOfObjectIds, MovesFollowTheDestinationRules)
{
    struct Case
    {
        Archive::ObjectId id;
        unsigned destination;
        Ids expected;
        int orderSignals;
    };
    const std::vector<Case> cases = {
        {D, 1, {A, D, B, C}, 1}, {A, 3, {B, C, A, D}, 1}, {B, 2, {A, B, C, D}, 1}, {B, 1, {A, B, C, D}, 1},
        {A, 4, {B, C, D, A}, 1}, {A, 99, {B, C, D, A}, 1}, {D, 0, {D, A, B, C}, 1}, {X, 0, {A, B, C, D}, 0},
    };
    for (const Case &c : cases) {
        OrderedSubsetOfObjectIds subset;
        subset.setLists({A, B, C, D}, {A, B, C, D});
        SubsetSpies spies(subset);
        subset.move(c.id, c.destination);
        EXPECT_EQ(subset.subset(), c.expected) << c.id << " to " << c.destination;
        EXPECT_EQ(spies.counts(), (std::vector<int>{0, 0, c.orderSignals}));
    }
}

TEST(OrderedSubsetOfObjectIds, InclusionSignalsOnlyRealChanges)
{
    OrderedSubsetOfObjectIds subset;
    SubsetSpies spies(subset);
    subset.setLists({A, B, C, D}, {A, B, C});
    EXPECT_EQ(spies.counts(), (std::vector<int>{1, 0, 0}));
    subset.setIncluded(X, true);
    subset.setIncluded(A, true);
    EXPECT_EQ(spies.counts(), (std::vector<int>{1, 0, 0})) << "not a candidate, already included";
    subset.setIncluded(B, false);
    EXPECT_EQ(subset.subset(), (Ids{A, C}));
    subset.setIncluded(B, false);
    EXPECT_EQ(spies.counts(), (std::vector<int>{1, 1, 0}));
    subset.setIncluded(D, true);
    EXPECT_EQ(subset.subset(), (Ids{A, C, D}));
    EXPECT_EQ(subset.indexOf(D), 2);
    EXPECT_EQ(subset.indexOf(B), -1);
    EXPECT_FALSE(subset.contains(B));
    // Duplicates given to setLists all go on exclusion.
    subset.setLists({A, B}, {A, B, A});
    subset.setIncluded(A, false);
    EXPECT_EQ(subset.subset(), (Ids{B}));
    subset.clear();
    EXPECT_TRUE(subset.subset().empty() && subset.candidates().empty());
    EXPECT_EQ(spies.counts(), (std::vector<int>{3, 3, 0}));
}

class TransformLibraryModel : public ::testing::Test
{
protected:
    void SetUp() override { library.build(); }
    IntegrationTransformLibrary library;
};

TEST_F(TransformLibraryModel, RowsRolesAndTheFitFilter)
{
    IntegrationTransformLibraryModel model(library);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), library.count());
    ASSERT_GT(model.rowCount(), 1);
    const QModelIndex second = model.index(1, 0);
    const QVariant row = model.data(second, 257);
    EXPECT_EQ(row.userType(), int(QMetaType::ULongLong));
    EXPECT_EQ(row.toULongLong(), 1u);
    EXPECT_EQ(model.data(second).toString(), library.entry(1)->factory->name());
    EXPECT_EQ(model.data(second, 258).value<IntegrationValueType>(), library.entry(1)->inputType);
    EXPECT_EQ(model.data(second, 259).value<IntegrationValueType>(), library.entry(1)->outputType);
    EXPECT_EQ(model.data(second, 260).toString(), library.entry(1)->factory->description());
    EXPECT_FALSE(model.data(second, 261).isValid());
    EXPECT_FALSE(model.data(model.index(model.rowCount(), 0)).isValid());

    IntegrationTransformLibrarySortFilterModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(proxy.rowCount(), 0) << "types 0 and 0 fit nothing";
    for (int i = 0; i < library.count(); ++i) {
        const auto *entry = library.entry(i);
        const IntegrationValueType requestedIn =
            entry->inputType == IntegrationValueType::Any ? IntegrationValueType::Level : entry->inputType;
        proxy.setValueTypes(requestedIn, entry->outputType);
        int expected = 0;
        for (int j = 0; j < library.count(); ++j) {
            const auto *other = library.entry(j);
            expected += (other->inputType == requestedIn || other->inputType == IntegrationValueType::Any) &&
                        other->outputType == entry->outputType;
        }
        EXPECT_EQ(proxy.rowCount(), expected) << i;
        for (int r = 1; r < proxy.rowCount(); ++r)
            EXPECT_LE(proxy.index(r - 1, 0).data().toString(), proxy.index(r, 0).data().toString());
    }
    // The same types again do not filter again.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    const auto *last = library.entry(library.count() - 1);
    proxy.setValueTypes(last->inputType == IntegrationValueType::Any ? IntegrationValueType::Level : last->inputType,
                        last->outputType);
    ASSERT_TRUE(layout.isValid());
    EXPECT_EQ(layout.count() + reset.count() + removed.count() + inserted.count(), 0);
}

TEST_F(TransformLibraryModel, DaliSceneDefaults)
{
    IntegrationBinding dali;
    dali.source.propertyId = IntegrationProperties::DaliScene;
    IntegrationBinding other;
    other.source.propertyId = QUuid::createUuid();

    SceneLookupTransformDefinition lookup;
    applyDaliSceneTransformDefaults(dali, lookup);
    ASSERT_EQ(lookup.ids.size(), 16);
    for (const quint32 id : lookup.ids)
        EXPECT_EQ(id, 0xFFFFFFFFu);
    SceneLookupTransformDefinition longer;
    longer.ids = QVector<quint32>(20, 7);
    applyDaliSceneTransformDefaults(dali, longer);
    EXPECT_EQ(longer.ids, QVector<quint32>(16, 7));
    SceneLookupTransformDefinition untouched;
    applyDaliSceneTransformDefaults(other, untouched);
    EXPECT_TRUE(untouched.ids.isEmpty());

    IntegrationBinding daliTarget;
    daliTarget.target.propertyId = IntegrationProperties::DaliScene;
    SceneNumberTransformDefinition numbers;
    numbers.numbers = {{3, 2}, {4, 15}, {5, 16}, {6, -1}};
    applyDaliSceneTransformDefaults(daliTarget, numbers);
    EXPECT_EQ(numbers.minimum, 0);
    EXPECT_EQ(numbers.maximum, 15);
    EXPECT_EQ(numbers.numbers, (std::map<quint32, qint32>{{3, 2}, {4, 15}}));
    SceneNumberTransformDefinition sourceSide;
    applyDaliSceneTransformDefaults(dali, sourceSide);
    EXPECT_NE(sourceSide.maximum, 15) << "a number transform on the source side keeps its range";
}

} // namespace
