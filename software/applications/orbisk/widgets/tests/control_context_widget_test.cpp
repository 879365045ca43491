// The control dashboard on the run's application engine: its five cards and
// their actions, the summaries, the attention dot, the equal columns and the
// "Tags" feature switch; a picture for the eye.

#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/simulation/tag_simulation_widget.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Gives each test a new, empty project in the application that all tests share. The engine pointer
// is borrowed from that application and is fetched again in every SetUp().
class ControlDashboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        engine = app.engine();
    }
    void TearDown() override
    {
        LumekApp &app = ShellTest::app();
        // The feature tests hand the manager records that are not written to the project, and the
        // manager belongs to the shared engine. Reloading keeps their switches from leaking into
        // later tests.
        engine->guiFeaturesManager()->reload();
        // The modified mark is cleared first, so that closeProject() deals with an unmodified
        // project.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Changes one feature without touching the database: it copies the stored record, edits the
    // copy and lets the manager recompute from it. Other features in the record keep their state.
    void tagsFeature(int state)
    {
        const Archive::ObjectPtr<GuiFeatures> stored(
            Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
        // A project need not hold a GuiFeatures object yet; a default record then takes its place.
        GuiFeatures record = stored ? *stored : GuiFeatures();
        record.setFeature(ControlContextWidget::TAGS_FEATURE, state);
        engine->guiFeaturesManager()->recompute(record);
        QCoreApplication::processEvents();
    }
    // Emits the model's signal directly, so the dashboard sees a new text although nothing in the
    // project has changed. The id is the summary's property id, which is not the card's number.
    void summary(int id, const QString &text)
    {
        emit engine->projectSummaryPropertyModel()->valueChanged(id, text);
    }
    LumekAppEngine *engine = nullptr;
};

} // namespace

TEST_F(ControlDashboard, CardsActionsAndGridCells)
{
    ControlContextWidget dashboard(engine);
    // One row for each card: its object name, the id of its action in helperLaunchActions() and
    // its grid cell. Two cards have an empty name, so a failure on them prints no label.
    const struct
    {
        int card;
        const char *name;
        int action;
        int row;
        int column;
    } cards[] = {{ControlContextWidget::TagsCard, "configureTagsButton", 6, 0, 0},
                 {ControlContextWidget::ScheduleCard, "scheduleButton", 8, 0, 1},
                 {ControlContextWidget::InteractionsCard, "", 3, 0, 2},
                 {ControlContextWidget::TagScenesCard, "tagScenesButton", 12, 1, 0},
                 {ControlContextWidget::LocationCard, "", 9, 1, 1}};
    for (const auto &row : cards) {
        CardButton *card = dashboard.card(row.card);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->objectName(), row.name);
        EXPECT_EQ(card->defaultAction(), engine->helperLaunchActions()->action(row.action)) << row.name;
        EXPECT_EQ(card->cardStyle.layout, CardStyle::Tile);
        EXPECT_TRUE(card->cardStyle.flags & CardStyle::ShowIcon);
        EXPECT_EQ(card->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        EXPECT_EQ(card->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
        const int at = dashboard.grid()->indexOf(card);
        // Row and column start at -1 because getItemPosition() leaves them alone when the card is
        // not in the grid. Starting at 0 would let a missing TagsCard pass as cell 0, 0.
        int r = -1, c = -1, rs = 0, cs = 0;
        dashboard.grid()->getItemPosition(at, &r, &c, &rs, &cs);
        EXPECT_EQ(std::make_pair(r, c), std::make_pair(row.row, row.column)) << row.name;
    }
    EXPECT_EQ(dashboard.grid()->spacing(), 0);
    // Summary ids 0 to 4 have a card each; any caller must expect null for an id such as 9.
    EXPECT_EQ(dashboard.cardOfSummary(9), nullptr);
}

TEST_F(ControlDashboard, SummariesLocationLinesAndEmptySecondLines)
{
    ControlContextWidget dashboard(engine);
    dashboard.resize(900, 320);
    dashboard.show();
    QApplication::processEvents();
    // Summary ids and cards run in different orders, so each pair is spelled out. The location is
    // the one text that changes: the comma and its space become the line separator U+2028, which
    // puts town and country on lines of their own.
    const struct
    {
        int id;
        int card;
        QString text;
        QString shown;
    } rows[] = {{0, ControlContextWidget::TagsCard, "3 tags", "3 tags"},
                {1, ControlContextWidget::TagScenesCard, "No scenes are tagged", "No scenes are tagged"},
                {2, ControlContextWidget::ScheduleCard, "There are no events", "There are no events"},
                {3, ControlContextWidget::LocationCard, "Leeds, United Kingdom",
                 QStringLiteral("Leeds") + QChar(0x2028) + QStringLiteral("United Kingdom")},
                {4, ControlContextWidget::InteractionsCard, "2 interactions", "2 interactions"}};
    for (const auto &row : rows) {
        summary(row.id, row.text);
        CardButton *card = dashboard.card(row.card);
        // Read straight after the signal with no events processed, so the card's style must be
        // updated within the signal itself.
        EXPECT_EQ(card->cardStyle.subtitle, row.shown) << row.id;
        EXPECT_TRUE(card->cardStyle.flags & CardStyle::ShowSubtitle) << row.id;
    }
    EXPECT_FALSE(dashboard.card(ControlContextWidget::LocationCard)->cardStyle.subtitle.contains(QLatin1Char(',')));
    QApplication::processEvents();
    // save() does not create folders and would return false without this one.
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("orbisk_simulation")));
    EXPECT_TRUE(dashboard.grab().save(QDir::temp().filePath(QStringLiteral("orbisk_simulation/control_dashboard.png"))));

    // An empty summary hides the second line; a value that is no text too.
    CardButton *tags = dashboard.card(ControlContextWidget::TagsCard);
    // Measured while the card still shows "3 tags". Hiding the second line may leave the height as
    // it is but must never raise it.
    const int tall = tags->sizeHint().height();
    summary(0, QString());
    EXPECT_FALSE(tags->cardStyle.flags & CardStyle::ShowSubtitle);
    EXPECT_LE(tags->sizeHint().height(), tall);
    // A QSize does not convert to text. The flag is already clear from the empty string before, so
    // this makes sure that such a value does not bring the line back.
    emit engine->projectSummaryPropertyModel()->valueChanged(0, QVariant::fromValue(QSize(3, 4)));
    EXPECT_FALSE(tags->cardStyle.flags & CardStyle::ShowSubtitle);
    // No card belongs to id 17; there is nothing to compare, the signal just has to pass without
    // harm.
    emit engine->projectSummaryPropertyModel()->valueChanged(17, QStringLiteral("no card"));
}

TEST_F(ControlDashboard, AttentionDotFollowsTheBindingsSignalOnly)
{
    ControlContextWidget dashboard(engine);
    CardButton *interactions = dashboard.card(ControlContextWidget::InteractionsCard);
    EXPECT_FALSE(interactions->cardStyle.flags & CardStyle::ShowMarker) << "not computed when built";
    // Forced on by hand so that the signal below has something to clear. Without this the last
    // check would pass even if the dashboard ignored the signal.
    interactions->cardStyle.flags |= CardStyle::ShowMarker;
    dashboard.resize(900, 320);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("orbisk_simulation")));
    EXPECT_TRUE(dashboard.grab().save(QDir::temp().filePath(QStringLiteral("orbisk_simulation/control_dot.png"))));
    emit engine->integrationBindings()->bindingErrorsChanged();
    EXPECT_EQ(bool(interactions->cardStyle.flags & CardStyle::ShowMarker), engine->integrationBindings()->hasProblems());
    EXPECT_FALSE(interactions->cardStyle.flags & CardStyle::ShowMarker) << "an empty project has no binding errors";
}

TEST_F(ControlDashboard, LeftColumnsShareTheWidestCard)
{
    ControlContextWidget dashboard(engine);
    dashboard.resize(1200, 320);
    dashboard.show();
    QApplication::processEvents();
    // The long text goes to the schedule card in column 1, yet column 0 has to grow with it, which
    // shows that the two columns share one width.
    summary(2, QStringLiteral("A schedule summary far longer than any card title around it"));
    QApplication::processEvents();
    QGridLayout *grid = dashboard.grid();
    // Takes the largest size hint over the four cards of columns 0 and 1. The interactions card in
    // column 2 is left out, and that column keeps a minimum of 0.
    int widest = 0;
    for (int card : {ControlContextWidget::TagsCard, ControlContextWidget::TagScenesCard,
                     ControlContextWidget::ScheduleCard, ControlContextWidget::LocationCard})
        widest = std::max(widest, dashboard.card(card)->sizeHint().width());
    EXPECT_EQ(grid->columnMinimumWidth(0), widest);
    EXPECT_EQ(grid->columnMinimumWidth(1), widest);
    EXPECT_EQ(grid->columnMinimumWidth(2), 0);
    EXPECT_EQ(dashboard.card(ControlContextWidget::TagsCard)->width(),
              dashboard.card(ControlContextWidget::ScheduleCard)->width());
}

TEST_F(ControlDashboard, TheTagsFeatureHidesTheListAndBothTagCards)
{
    ControlContextWidget dashboard(engine);
    dashboard.show();
    QApplication::processEvents();
    // Each row turns the result of the row before around, so a dashboard that misses one change
    // fails. State 2 counts as shown just like 1.
    const struct
    {
        int state;
        bool shown;
    } rows[] = {{0, false}, {1, true}, {0, false}, {2, true}};
    for (const auto &row : rows) {
        tagsFeature(row.state);
        // isVisible() is true only when the parents are shown too, which is why the dashboard is
        // shown before the loop.
        EXPECT_EQ(dashboard.tagSimulation()->isVisible(), row.shown) << row.state;
        EXPECT_EQ(dashboard.card(ControlContextWidget::TagsCard)->isVisible(), row.shown) << row.state;
        EXPECT_EQ(dashboard.card(ControlContextWidget::TagScenesCard)->isVisible(), row.shown) << row.state;
        EXPECT_TRUE(dashboard.card(ControlContextWidget::ScheduleCard)->isVisible());
    }
}

// With the tags and the scheduling features off, only the interactions card
// is left: the two columns of the hidden cards take no room.
TEST_F(ControlDashboard, HiddenCardsLeaveNoEmptyColumns)
{
    ControlContextWidget dashboard(engine);
    dashboard.resize(1200, 320);
    dashboard.show();
    QApplication::processEvents();
    // Sets both features in one record and recomputes once, so the dashboard never passes through
    // a state with only one of them changed. As in tagsFeature(), the edited record is not stored.
    auto features = [&](int tags, int scheduling) {
        const Archive::ObjectPtr<GuiFeatures> stored(
            Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
        GuiFeatures record = stored ? *stored : GuiFeatures();
        record.setFeature(ControlContextWidget::TAGS_FEATURE, tags);
        record.setFeature(43, scheduling);
        engine->guiFeaturesManager()->recompute(record);
        // Hiding cards posts layout requests, and handling these can post more. The extra rounds
        // let the geometry settle before x() is read.
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
    };
    QGridLayout *grid = dashboard.grid();
    CardButton *interactions = dashboard.card(ControlContextWidget::InteractionsCard);
    // One feature is enough to keep both columns, even the one whose own cards are all hidden. The
    // fourth row goes back to none, so the minimum widths must return to 0 after they have been
    // set.
    const struct
    {
        int tags, scheduling;
        bool columnsKept;
    } rows[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}, {0, 0, false}, {1, 1, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "tags " << row.tags << ", scheduling " << row.scheduling);
        features(row.tags, row.scheduling);
        EXPECT_EQ(grid->columnMinimumWidth(0) > 0, row.columnsKept);
        EXPECT_EQ(grid->columnMinimumWidth(1) > 0, row.columnsKept);
        // Kept columns push the interactions card to the right by more than half its own width.
        // Without them it has to begin within 20 pixels of the dashboard's left edge.
        if (row.columnsKept)
            EXPECT_GT(interactions->x(), interactions->width() / 2);
        else
            EXPECT_LT(interactions->x(), 20) << "the interactions card starts at the left";
    }
}
