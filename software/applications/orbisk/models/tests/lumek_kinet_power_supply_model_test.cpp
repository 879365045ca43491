// The application's power-supply list edits addresses through the real undo
// manager; the row follows the commit as the engine routes it.

#include "list_models_support.h"

#include "orbisk/models/lumek_kinet_power_supply_model.h"

#include "lx_gui/operations/universe_operations.h"
#include "lx_objects/kinet_power_supply.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

class LumekKinetPowerSupplyModelTest : public ListModelProject
{
protected:
    void SetUp() override
    {
        ListModelProject::SetUp();
        VastelOperations::KinetPowerSupplyDescription description;
        description.type.name = QStringLiteral("PDS");
        description.type.portCount = 4;
        description.type.protocolVersion = 2;
        // One byte per part, highest first: C0, A8, 01 and 05 are 192, 168, 1 and 5, so the
        // display text is 192.168.1.5.
        description.address = 0xC0A80105;
        committed([&] { supply = VastelOperations::createKinetPowerSupply(description, 1); });
        model = std::make_unique<LumekKinetPowerSupplyModel>(&services);
        // Attached before reload() so that the tester also watches the first fill. In Fatal mode a
        // broken model rule aborts the run instead of only being logged.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->reload();
        // Routing starts after the supply has been committed, so the first row comes from reload()
        // alone and later changes come through this handler.
        routeSignal(KinetPowerSupply::ARRAY_ID,
                    [this](const Archive::ArrayChangeSignal &signal) { model->onPowerSuppliesChanged(signal); });
    }
    void TearDown() override
    {
        // The tester watches the model, so it goes first.
        tester.reset();
        model.reset();
        ListModelProject::TearDown();
    }
    // The row is looked up by id on each call, so the answer stays right even if a commit moves or
    // rebuilds rows.
    QString address() const { return model->index(model->rowOf(supply), 3).data().toString(); }

    ObjectId supply = 0;
    std::unique_ptr<LumekKinetPowerSupplyModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(LumekKinetPowerSupplyModelTest, TheAddressColumnEditsThroughOneUndoStep)
{
    QUndoStack *stack = undo.projectStack();
    const QModelIndex cell = model->index(model->rowOf(supply), 3);

    // Only the address column, only the edit role; an unchanged address is no step.
    EXPECT_FALSE(model->setData(cell, 0xC0A80106u, Qt::DisplayRole));
    EXPECT_FALSE(model->setData(cell.sibling(cell.row(), 2), QStringLiteral("Roof"), Qt::EditRole));
    EXPECT_FALSE(model->setData(cell, 0xC0A80105u, Qt::EditRole));
    // All three refused edits must leave the stack empty. The last one has the right column and
    // role, and fails only because the value equals the stored address.
    EXPECT_EQ(stack->count(), 0);

    ASSERT_TRUE(model->setData(cell, 0xC0A80106u, Qt::EditRole));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Set Power Supply Address"));
    EXPECT_EQ(address(), QStringLiteral("192.168.1.6"));
    stack->undo();
    EXPECT_EQ(address(), QStringLiteral("192.168.1.5"));
    stack->redo();
    // The edit role returns the raw number that setData() accepts, whereas address() reads the
    // dotted text. Redo has to bring back the new value in this form too.
    EXPECT_EQ(model->index(model->rowOf(supply), 3).data(Qt::EditRole), QVariant(0xC0A80106u));
}

} // namespace
