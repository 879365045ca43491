/*
 * Checks the universe table model against a real project database holding one Art-Net, one KiNET
 * and one DMX universe. The fixture writes those objects first, loads the model, and only then
 * connects an array transponder, so later commits reach the model as change signals. The tests
 * read cells by object id and role number, or count the dataChanged signals that a commit or a
 * patch cache signal causes.
 */
#include "operations_project_support.h"

#include "lx_gui/models/universe_model.h"

#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/kinet_power_supply.h"

#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace OperationsTestSupport;
using Archive::ObjectId;

namespace {

// Members are destroyed in reverse order of declaration: the transponder goes first, then the
// tester, then the model it watches, and last the patch cache the model was built on.
class UniverseModelTest : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        addController();
        committed([&] { addObject(Controller::ARRAY_ID, new Controller, 1); });
        // The supply must be stored before the KiNET universe, because the universe's key holds
        // the supply's object id. User id 5 later shows up in the KiNET key value.
        auto *supply = new KinetPowerSupply;
        supply->typeName = QStringLiteral("PDS");
        supply->ports = 4;
        supply->userId = UserObjectId(5, QString());
        committed([&] { supplyId = addObject(KinetPowerSupply::ARRAY_ID, supply); });
        artNet = addUniverse(0, UniverseKey::ArtNet, 0x0123);
        kinet = addKinet(supplyId, 2);
        dmx = addUniverse(0, UniverseKey::Dmx, 7);
        model = std::make_unique<UniverseModel>(patchCache, 0);
        // Attached before reload() so that the initial fill is checked too; in Fatal mode a broken
        // model contract aborts the run.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->reload();
        transponder = std::make_unique<Archive::ArrayTransponder>(Universe::ARRAY_ID, db);
        QObject::connect(transponder.get(), &Archive::ArrayTransponder::arrayChanged, model.get(),
                         [this](const Archive::ArrayChangeSignal &signal) { model->onUniversesChanged(signal); });
    }

    // The key's number is the supply's object id, not its user id, and the port counts from zero:
    // port 2 reads as 3 through role 259.
    ObjectId addKinet(ObjectId supply, quint16 port)
    {
        UniverseKey key;
        key.kind = UniverseKey::Kinet;
        key.number = supply;
        key.port = port;
        ObjectId id = 0;
        committed([&] { id = addObject(Universe::ARRAY_ID, new Universe(0, key)); });
        return id;
    }

    // Looks the row up on every call, so tests don't depend on how the model orders its rows.
    QVariant cell(ObjectId id, int role, int column = 0) const
    {
        return model->index(model->rowOf(id), column).data(role);
    }

    PatchCache patchCache;
    ObjectId supplyId = 0, artNet = 0, kinet = 0, dmx = 0;
    std::unique_ptr<UniverseModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<Archive::ArrayTransponder> transponder;
};

TEST_F(UniverseModelTest, AddressRolesByKind)
{
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(cell(artNet, Qt::DisplayRole, 1).toString(), QStringLiteral("1/2/3 (291)"));
    EXPECT_EQ(cell(dmx, Qt::DisplayRole, 1).toString(), cell(dmx, Qt::DisplayRole, 0).toString());
    struct Case
    {
        const char *what;
        ObjectId *universe;
        int role;
        QVariant expected;
    };
    // Address 0x0123 is 291: shifted right by 8 bits it gives net 1, by 4 bits 0x12 = 18. The
    // KiNET key puts user id 5 above port 2, 5 * 256 + 2 = 0x502. 0xFFFFFFFF marks a role that
    // doesn't apply to the universe's kind.
    const std::vector<Case> cases = {
        {"net", &artNet, 262, 1},
        {"sub-net", &artNet, 263, 18},
        {"kinet port", &kinet, 259, 3},
        {"kinet key", &kinet, 258, 0x502u},
        {"supply", &kinet, 264, uint(supplyId)},
        {"dmx referenced", &dmx, 264, 0xFFFFFFFFu},
        {"dmx net", &dmx, 262, 0xFFFFFFFFu},
        {"controller", &dmx, 260, 0u},
        {"object id", &dmx, 257, uint(dmx)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cell(*c.universe, c.role), c.expected) << c.what;
    EXPECT_EQ(cell(artNet, 261).value<OutputDriverType>(), UniverseKey::ArtNet);
    EXPECT_EQ(cell(kinet, 265).value<UniverseSortElement>().value, 0x502);

    // A universe whose supply is gone falls back to zero.
    committed([&] {
        Archive::removeObject(KinetPowerSupply::ARRAY_ID,
                              Archive::getObject(KinetPowerSupply::ARRAY_ID, supplyId, db), db);
    });
    EXPECT_EQ(cell(kinet, 258), QVariant(0));
    const auto sort = cell(kinet, 265).value<UniverseSortElement>();
    EXPECT_TRUE(sort.text.isEmpty());
    EXPECT_EQ(sort.value, 0);

    // An index past the rows reads as nothing.
    EXPECT_FALSE(model->data(model->index(0, 0).sibling(0, 0), 9999).isValid());
}

TEST_F(UniverseModelTest, SortElementsPutUnnamedFirst)
{
    // Listed in ascending order, so comparing every pair, including each element with itself, also
    // proves the ordering strict. Numbers decide between empty texts (1 before 9), while "a" with
    // 50 still precedes "b" with 0.
    const std::vector<UniverseSortElement> sorted = {{"", 1}, {"", 9}, {"a", 50}, {"b", 0}};
    for (size_t i = 0; i < sorted.size(); ++i)
        for (size_t j = 0; j < sorted.size(); ++j)
            EXPECT_EQ(sorted[i] < sorted[j], i < j) << i << " " << j;
    EXPECT_FALSE((UniverseSortElement{"a", 1} < UniverseSortElement{"a", 2})) << "texts alone decide";
}

TEST_F(UniverseModelTest, OnlyControllerAndKeyChangesAreAnnounced)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    committed([&] { Archive::editObject<Universe>(dmx, db)->setProtocolOption(3); });
    EXPECT_EQ(changed.count(), 0);
    // A new controller must announce the whole row once, from column 0 to column 2.
    committed([&] { Archive::editObject<Universe>(dmx, db)->setControllerId(1); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(model->rowOf(dmx), 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(model->rowOf(dmx), 2));
    EXPECT_EQ(cell(dmx, 260), QVariant(1u));

    changed.clear();
    // Emitted directly, without any real patch change. One signal has to span all three rows, in
    // column 0 and for role 266 only.
    emit patchCache.patchChanged({}, {});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(2, 0));
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{266});

    // With no rows left there is no valid index range to announce, so the patch signal must stay
    // silent. The spy is emptied after clear() so that only the next emit counts.
    model->clear();
    changed.clear();
    emit patchCache.patchChanged({}, {});
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
