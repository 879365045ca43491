/*
 * Tests the page on which project features are switched, using a real manager over a test database
 * and a fixed list of rows. States go in through store(), which writes the record and reloads the
 * manager; featuresChanged() then brings them to the rows. A choice made on the page comes out as
 * a signal, which the spy records, while the stored record stays as it was. A test that changes
 * the database has to reload the manager first and refresh the widget second, before it looks at a
 * row.
 */
#include "lx_gui/widgets/gui_features_widget.h"

#include "listed_features_config.h"

#include "lx_gui/tests/command_round_trip.h"
#include "lx_gui/tests/operations_project_support.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/device_model_tables.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// DALI (5, Auto), Ethernet (14, no Auto), tags (42, no Auto) and the button
// stations (16, named by a device model), under their headings and one
// heading of no known id.
std::unique_ptr<ListedFeaturesConfig> testConfig()
{
    using C = ListedFeaturesConfig;
    // Heading 9 lies outside the ids 0 to 4 that have a text, which gives the test a heading label
    // that stays empty.
    return std::make_unique<C>(std::vector<C::Row>{C::heading(0), C::feature(5), C::feature(14), C::heading(4),
                                                   C::feature(42), C::feature(16), C::heading(9)});
}

// Holds the manager, the page and the spy over one project. The widget owns the configuration, and
// the test keeps a plain pointer to it so that it can read the counter and change the edition
// later.
class FeaturesWidget : public OperationsTestSupport::ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildIndex();
        manager = std::make_unique<GuiFeaturesManager>(db);
        auto owned = testConfig();
        // Taken before the move, which leaves the local pointer empty. It is valid while the
        // widget holds the configuration.
        config = owned.get();
        widget = std::make_unique<GuiFeaturesWidget>(manager.get(), std::move(owned));
        spy = std::make_unique<QSignalSpy>(widget.get(), &GuiFeaturesWidget::featureStateChanged);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of creation: the widget was given a plain pointer to the
        // manager, and the manager works on the database that the base class closes last.
        spy.reset();
        widget.reset();
        manager.reset();
        ProjectOperationsDatabase::TearDown();
    }
    // Writes the given states into the one features record and leaves features that are not named
    // alone. The reload comes after the commit, so the manager reads the new states; the widget
    // still shows the old ones until it is refreshed.
    void store(const std::map<int, int> &states)
    {
        committed([&] {
            Archive::ObjectPtr<GuiFeatures> record(Archive::Database::find(db).editObject(0, GuiFeatures::OBJECT_ID));
            for (const auto &[id, state] : states)
                record->setFeature(id, state);
        });
        manager->reload();
    }
    const AbstractGuiFeaturesWidgetBuilder::FeatureRow &row(int id) const { return widget->featureRows().at(id); }

    // Initialised with the members, before SetUp() runs, so the application exists by the time the
    // widget is built.
    QApplication &app = OperationsTestSupport::widgetApplication();
    std::unique_ptr<GuiFeaturesManager> manager;
    ListedFeaturesConfig *config = nullptr;
    std::unique_ptr<GuiFeaturesWidget> widget;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(FeaturesWidget, RowsHeadingsAndTexts)
{
    EXPECT_EQ(config->afterBuildCalls, 1);
    EXPECT_EQ(config->widget(), widget.get());
    EXPECT_EQ(widget->introductionLabel()->text(), "Enable the project features that you need.");
    EXPECT_EQ(widget->explanationLabel()->text(),
              "Enabled features are always available.\nDisabled features are never available.\n"
              "Features set to Auto will be made available as they are needed.");
    EXPECT_EQ(widget->hintLabel()->text(), "Hover over the feature name for a description of the feature.");
    EXPECT_EQ(widget->headingLabels().at(0)->text(), "Protocols");
    EXPECT_EQ(widget->headingLabels().at(4)->text(), "Tags");
    EXPECT_TRUE(widget->headingLabels().at(9)->text().isEmpty());
    // Asks for the texts directly, since headings 1, 2 and 3 have no row in this configuration.
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ(GuiFeaturesWidget::headingText(id),
                  (QStringList{"Protocols", "Trigger", "Devices", "Editors", "Tags"}[id]));

    EXPECT_EQ(row(5).name->text(), "DALI");
    EXPECT_EQ(row(42).name->toolTip(), "Enable programming of scene changes via tags");
    EXPECT_EQ(row(5).status->text(), "Active");
    // The number of segments decides what an index means: with Auto, index 1 is Auto and index 2
    // Enabled; without it, index 1 is Enabled.
    EXPECT_EQ(row(5).control->count(), 3);
    EXPECT_EQ(row(14).control->count(), 2);
    EXPECT_GE(row(5).control->minimumWidth(), 150);
    EXPECT_EQ(row(5).control->segments()[0].text, "Disabled");
    EXPECT_EQ(row(5).control->segments()[1].text, "Auto");
    EXPECT_EQ(row(14).control->segments()[1].text, "Enabled");

    // The device-model names follow the configuration's edition.
    EXPECT_EQ(row(16).name->text(), deviceModelName(104, 0, false));
    // The edition is read again by retranslateUi(), so changing the field alone leaves the old
    // name on the row.
    config->editionIndex = 3;
    widget->retranslateUi();
    EXPECT_EQ(row(16).name->text(), deviceModelName(104, 3, false));
    EXPECT_EQ(row(16).name->toolTip(), QStringLiteral("Configure %1 button station triggers").arg(deviceModelName(104, 3, false)));
}

TEST_F(FeaturesWidget, RefreshShowsStatesUseAndActivityWithoutSignals)
{
    // The states cover both segment layouts: features 5 and 16 may differ in use, and feature 14
    // has no Auto.
    store({{5, GuiFeatures::Auto}, {14, GuiFeatures::Enabled}, {42, GuiFeatures::Disabled}, {16, GuiFeatures::Enabled}});
    // Marks feature 16 as in use without touching its stored state. The manager has to reload
    // before the page can know of it.
    committed([&] { UsageTracker::addGuiFeatureUse(16, db); });
    manager->reload();
    widget->featuresChanged();
    // Moving the controls to the stored states must stay silent, or a refresh would look like a
    // choice made by the user.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(row(5).control->currentIndex(), 1);
    EXPECT_EQ(row(14).control->currentIndex(), 1) << "Enabled is the second segment without Auto";
    EXPECT_EQ(row(42).control->currentIndex(), 0);
    // In use: Disabled greyed, the rest still switchable; active shown.
    EXPECT_FALSE(row(16).control->segments()[0].enabled);
    EXPECT_TRUE(row(16).control->segments()[1].enabled);
    EXPECT_TRUE(row(5).control->segments()[0].enabled);
    // The status label shows for features 14 and 16, which are enabled, and is hidden for feature
    // 42, which is disabled.
    EXPECT_FALSE(row(16).status->isHidden());
    EXPECT_FALSE(row(14).status->isHidden());
    EXPECT_TRUE(row(42).status->isHidden());

    // A choice is reported, not applied.
    widget->resize(520, widget->sizeHint().height());
    // The click below is aimed by the segments' positions, so the page needs its final size and a
    // window on screen first.
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    FeatureControl *control = row(5).control;
    // Segment 2 of feature 5 is Enabled, after Disabled and Auto. Half its width is added to its
    // left edge to hit the middle.
    const double middle = control->segments()[2].x + control->segments()[2].width / 2;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(middle), control->height() / 2));
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toInt(), 5);
    EXPECT_EQ(spy->at(0).at(1).value<GuiFeatures::State>(), GuiFeatures::Enabled);
    // Read from the database and not from the manager, to show that the click wrote nothing.
    const Archive::ObjectPtr<GuiFeatures> stored(Archive::getObject(0, GuiFeatures::OBJECT_ID, db));
    EXPECT_EQ(stored->getFeature(5), GuiFeatures::Auto);
    // The control moved with the click while the record still says Auto, so a refresh returns it
    // to index 1, again without a signal.
    widget->featuresChanged();
    EXPECT_EQ(row(5).control->currentIndex(), 1) << "the record brings the control back";
    EXPECT_EQ(spy->count(), 1);

    const QString folder = qEnvironmentVariable("TIRNEL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(folder + QStringLiteral("/gui_features.png"));
}

} // namespace
