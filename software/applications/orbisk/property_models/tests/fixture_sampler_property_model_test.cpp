// The pixel grid page's model over a real project with a real sampler and
// its computed defaults, the real undo manager and the sampler commands.

#include "../../models/tests/list_models_support.h"

#include "orbisk/property_models/fixture_sampler_property_model.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"

#include <QAction>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Archive::ObjectId;

// Builds a space with two fixtures, a sampler and its pixel matrix, and wires the model as the
// running program would: edits go out through the undo manager, and stored changes come back
// through onSamplersChanged.
class SamplerProperties : public ListModelProject
{
protected:
    void SetUp() override
    {
        ListModelProject::SetUp();
        committed([&] {
            // Sampler and matrix are added under the same id, 4, and the space points to the
            // matrix by that number.
            addObject(FixtureSampler::ARRAY_ID, new FixtureSampler, sampler);
            addObject(PixelMatrix::ARRAY_ID, new PixelMatrix, sampler);
            Archive::editObject<Space>(spaces[0], db)->pixelMatrixId = sampler;
        });
        buildIndex();
        const ObjectId fixture = addFixture(models[0]);
        addInstance(fixture, spaces[0], QPointF(10, 10));
        addInstance(addFixture(models[0]), spaces[0], QPointF(60, 50));
        // The default grid is fitted to the fixtures, so a default remembered from before they
        // were added is dropped before the matrix is computed.
        FixtureSamplers::forgetDefault(sampler);
        committed([&] {
            FixtureSamplers::Collector ignored;
            FixtureSamplers::updatePixelMatrix(sampler, ignored, db);
        });
        // The model reaches the undo manager and the two outer actions through these functions.
        // They hold a pointer to the fixture, so the model must not outlive it.
        FixtureSamplerPropertyServices services;
        services.undo = [this] { return &undo; };
        services.commitAction = [this] { return &commit; };
        services.cancelAction = [this] { return &cancel; };
        model = std::make_unique<FixtureSamplerPropertyModel>(services);
        route<FixtureSampler>([this](const ArrayChanges<FixtureSampler> &changes) {
            // The remembered default goes first, because the model may read it while it handles
            // the change.
            FixtureSamplers::forgetDefault(sampler);
            model->onSamplersChanged(changes);
        });
    }
    void TearDown() override
    {
        // The model is destroyed while the undo manager and the project it uses still exist.
        model.reset();
        ListModelProject::TearDown();
    }
    // Looked up at each call, so a test sees the sampler as the latest edit left it.
    Archive::ConstObjectPtr<FixtureSampler> stored() const { return Archive::getObject<FixtureSampler>(sampler, db); }

    const ObjectId sampler = 4;
    QAction commit, cancel;
    std::unique_ptr<FixtureSamplerPropertyModel> model;
};

// Before a sampler is chosen the three properties stay visible and enabled but have no value, and
// edits are refused.
TEST_F(SamplerProperties, NothingShown)
{
    EXPECT_EQ(model->properties(), (std::vector<int32_t>{0, 1, 2}));
    for (int32_t id : model->properties()) {
        EXPECT_FALSE(model->value(id).isValid()) << id;
        EXPECT_EQ(model->flags(id), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled |
                                                                  AbstractPropertyModel::Visible));
    }
    QAction *bestFit = model->action(FixtureSamplerPropertyModel::BestFitAction);
    ASSERT_NE(bestFit, nullptr);
    EXPECT_FALSE(bestFit->isEnabled());
    EXPECT_EQ(bestFit->text(), QStringLiteral("Best fit"));
    EXPECT_TRUE(bestFit->toolTip().contains(QStringLiteral("Reset to default grid, fitting the fixtures")));
    EXPECT_EQ(model->action(FixtureSamplerPropertyModel::CommitAction), &commit);
    EXPECT_EQ(model->action(FixtureSamplerPropertyModel::CancelAction), &cancel);
    EXPECT_EQ(model->action(3), nullptr);
    EXPECT_FALSE(model->setValue(FixtureSamplerPropertyModel::Rows, 4));
    EXPECT_FALSE(model->setValue(FixtureSamplerPropertyModel::Columns, 4));
}

// The model shows the computed grid while none is stored. Writing that same row count is still a
// change the first time, because it turns the default into a stored resolution; the second time it
// is not.
TEST_F(SamplerProperties, CountsStoreTheResolutionEvenWhenOnlyTheDefaultExisted)
{
    QSignalSpy values(model.get(), &AbstractPropertyModel::valueChanged);
    model->setSampler(qint32(sampler));
    const FixtureSamplers::Resolution computed = FixtureSamplers::defaultResolution(sampler, db);
    EXPECT_EQ(model->value(FixtureSamplerPropertyModel::Rows).toUInt(), computed.rows);
    EXPECT_EQ(model->value(FixtureSamplerPropertyModel::Columns).toUInt(), computed.columns);
    // Choosing a sampler signals one change for each of the three properties.
    EXPECT_EQ(values.count(), 3);
    EXPECT_TRUE(model->action(FixtureSamplerPropertyModel::BestFitAction)->isEnabled());

    ASSERT_FALSE(stored()->resolution);
    ASSERT_TRUE(model->setValue(FixtureSamplerPropertyModel::Rows, computed.rows));
    ASSERT_TRUE(stored()->resolution) << "the same count stores the default";
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Fixture Sampler Row Count"));
    EXPECT_FALSE(model->setValue(FixtureSamplerPropertyModel::Rows, computed.rows)) << "now nothing changes";

    ASSERT_TRUE(model->setValue(FixtureSamplerPropertyModel::Columns, 7));
    EXPECT_EQ(model->value(FixtureSamplerPropertyModel::Columns).toUInt(), 7u);
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Fixture Sampler Column Count"));
}

TEST_F(SamplerProperties, AnglesAreBroughtIntoOneTurn)
{
    model->setSampler(qint32(sampler));
    // Turns are added or removed until the angle is at least 0 and below 360: -30 becomes 330, 370
    // becomes 10 and 720 becomes 0. The case -1e-20 is the hard one: adding 360 rounds to exactly
    // 360, which is outside the range, so it has to end as 0. Infinity, NaN and text are refused.
    const struct
    {
        QVariant given;
        bool taken;
        double stored;
    } cases[] = {
        {-30.0, true, 330.0},
        {1e300, true, std::fmod(1e300, 360.0)},
        {359.5, true, 359.5},
        {-1e-20, true, 0.0},
        {370.0, true, 10.0},
        {720.0, true, 0.0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {-std::numeric_limits<double>::infinity(), false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {QStringLiteral("north"), false, 0},
    };
    for (const auto &c : cases) {
        const double before = model->value(FixtureSamplerPropertyModel::Angle).toDouble();
        EXPECT_EQ(model->setValue(FixtureSamplerPropertyModel::Angle, c.given), c.taken) << c.given.toString().toStdString();
        const double now = model->value(FixtureSamplerPropertyModel::Angle).toDouble();
        // For a refused value the stored column is ignored, and the angle must be what it was
        // before.
        EXPECT_DOUBLE_EQ(now, c.taken ? c.stored : before) << c.given.toString().toStdString();
        EXPECT_GE(now, 0.0);
        EXPECT_LT(now, 360.0);
    }
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Set Fixture Sampler Angle"));
}

TEST_F(SamplerProperties, BestFitGoesBackToTheDefaults)
{
    model->setSampler(qint32(sampler));
    const FixtureSamplers::Resolution computed = FixtureSamplers::defaultResolution(sampler, db);
    const double defaultAngle = FixtureSamplers::defaultGeometry(sampler, db).rotation;
    // Rows and angle are both moved off their defaults first, so the reset has something to undo
    // in each.
    ASSERT_TRUE(model->setValue(FixtureSamplerPropertyModel::Rows, computed.rows + 5));
    ASSERT_TRUE(model->setValue(FixtureSamplerPropertyModel::Angle, defaultAngle + 45));
    model->action(FixtureSamplerPropertyModel::BestFitAction)->trigger();
    EXPECT_EQ(undo.projectStack()->undoText(), QStringLiteral("Reset Fixture Sampler Geometry"));
    // The reset removes the stored resolution and geometry and does not write the computed numbers
    // in their place, so the model falls back to the defaults again.
    EXPECT_FALSE(stored()->resolution);
    EXPECT_FALSE(stored()->geometry);
    EXPECT_EQ(model->value(FixtureSamplerPropertyModel::Rows).toUInt(), computed.rows);
    EXPECT_DOUBLE_EQ(model->value(FixtureSamplerPropertyModel::Angle).toDouble(), defaultAngle);

    // A negative id means that no sampler is chosen, which brings back the empty state and
    // disables the action.
    model->setSampler(-1);
    EXPECT_FALSE(model->action(FixtureSamplerPropertyModel::BestFitAction)->isEnabled());
    EXPECT_FALSE(model->value(FixtureSamplerPropertyModel::Rows).isValid());
    // A sampler id the array cannot hold shows nothing.
    model->setSampler(5000);
    EXPECT_FALSE(model->value(FixtureSamplerPropertyModel::Rows).isValid());
}

} // namespace
