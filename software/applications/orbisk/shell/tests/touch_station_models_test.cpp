/*
 * Tests the models and wizard steps that edit touch stations, from single models through two
 * coordinators up to the pages on screen. A fixture builds a small project, and each test on it
 * puts a coordinator over some stations, edits through it or through a page, and compares the
 * result with what the project stores. The page coordinator works on an edited copy: edits are
 * applied to its page sets first and reach the stations with a commit. The theme coordinator
 * likewise writes on commit, but through undo steps. Several tests also save a picture of the
 * widgets.
 */
#include "touch_station_project.h"
#include "station_theme_support.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/pages_for_space_property_model.h"
#include "orbisk/helpers/touch_station/project_page_card_delegate.h"
#include "orbisk/helpers/touch_station/preview_station_widget.h"
#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/helpers/touch_station/project_pages_pages.h"
#include "orbisk/helpers/touch_station/select_pages_for_space_page.h"
#include "orbisk/helpers/touch_station/select_theme_page.h"
#include "orbisk/helpers/touch_station/skin_pages.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"
#include "orbisk/helpers/touch_station/touch_station_space_model.h"
#include "orbisk/helpers/touch_station/welcome_options_page.h"
#include "tarnix_widgets/file_path_widget.h"
#include "orbisk/models/cloud_site_model.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/property_models/touch_station_property_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/models/tag_model.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/util/edit_hooks.h"
#include "touch_engine/appengine/theme_library.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include "orbisk/widgets/lumek_segmented_control.h"
#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QListView>
#include <QStandardPaths>
#include <QTreeView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

using Touch::PageTemplateType;

// A project of a building space with three rooms numbered against their id
// order, two touch stations in the building and one in a room, and a tag
// set of two tags.
class TouchStationModels : public TouchStationProject
{
protected:
    // The base set-up comes first because the helpers used here belong to it. roomHigh is created
    // before the two tie rooms but has the higher number, 5 against 2, so an order by id and an
    // order by number give different results.
    void SetUp() override
    {
        TouchStationProject::SetUp();
        commit([&] {
            building = addSpace(0, 40);
            roomHigh = addSpace(building, 5);
            roomTie1 = addSpace(building, 2);
            roomTie2 = addSpace(building, 2);
            first = addStation(building);
            second = addStation(building);
            apart = addStation(roomHigh);
            addMoods();
        });
        // Delivers what the commit left in the event queue, so that a test starts from settled
        // models.
        QCoreApplication::processEvents();
        // The set of the two stations directly in the building; the third one sits in a room and
        // is used where stations must not share a space.
        both = ids({first, second});
    }
    // Reduces page entries to their type numbers and keeps their order, which several tests
    // compare.
    static std::vector<quint8> typesOf(const PageSet::PageList &pages)
    {
        std::vector<quint8> types;
        for (const auto &entry : pages)
            types.push_back(entry.type);
        return types;
    }

    Archive::ObjectId building = 0, roomHigh = 0, roomTie1 = 0, roomTie2 = 0;
    Archive::ObjectId first = 0, second = 0, apart = 0;
    bitvector both;
};

// The row texts of a model's top level, in order.
QStringList rowTexts(const QAbstractItemModel &model, int role = Qt::DisplayRole)
{
    // Goes through data() of the model, so a text the model puts in place of the item's own is the
    // one returned.
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data(role).toString());
    return texts;
}

} // namespace

TEST(ProjectPageTemplates, RowsNamesFilterAndTheWelcomeSettingsButton)
{
    ProjectPageTemplatesModel model;
    // Stays attached for the whole test and checks the model's consistency whenever it signals a
    // change.
    QAbstractItemModelTester tester(&model);
    EXPECT_EQ(rowTexts(model), (QStringList{"Welcome", "Spaces", "Tags", "Schedule"}));
    EXPECT_EQ(rowTexts(model, ProjectPageTemplatesModel::DescriptionRole),
              (QStringList{"Introduction page", "Control fixtures in spaces", "View and activate tags", "View the schedule"}));
    // Role 257 holds the page type. The rows follow the order of display, not of type: Welcome is
    // 203, Spaces 202, Tags 200 and Schedule 201.
    std::vector<int> types;
    for (int row = 0; row < 4; ++row) {
        types.push_back(int(model.index(row, 0).data(257).value<PageTemplateType>()));
        EXPECT_EQ(model.index(row, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // An exact match, so the rows are neither selectable nor editable; ticking is the one
        // thing a user can do to them.
        EXPECT_EQ(model.flags(model.index(row, 0)), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    }
    EXPECT_EQ(types, (std::vector<int>{203, 202, 200, 201}));

    // A custom name shows through role 0; the item keeps its own text and an
    // empty name brings the default back.
    const QModelIndex tags = model.indexOfType(Touch::Tags);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(tags, QStringLiteral("Moods")));
    EXPECT_EQ(tags.data().toString(), "Moods");
    // The item is read directly here, past the model's data(), which shows that the custom name is
    // kept beside the item's text and not written over it.
    EXPECT_EQ(model.item(tags.row())->text(), "Tags");
    EXPECT_EQ(changed.size(), 1);
    // The third argument of dataChanged lists the changed roles: the display role and nothing
    // else.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{0});
    EXPECT_EQ(model.pageNames().at(Touch::Tags), "Moods");
    // One page was renamed, yet the map has an entry for each of the four rows.
    EXPECT_EQ(model.pageNames().size(), 4u);
    EXPECT_TRUE(model.setData(tags, QVariant()));
    EXPECT_EQ(tags.data().toString(), "Tags");
    EXPECT_EQ(model.displayName(Touch::Tags), "Tags");
    // Scene Recall is a page of a space, not of the project, so the lookups have no row to find
    // and must answer with an empty value, an invalid index or false.
    EXPECT_TRUE(model.customName(Touch::SceneRecall).isEmpty());
    EXPECT_FALSE(model.indexOfType(Touch::SceneRecall).isValid());
    EXPECT_FALSE(model.isPageChecked(Touch::SceneRecall));
    EXPECT_FALSE(model.data(QModelIndex()).isValid());

    // A row whose type is no project page takes no name.
    model.item(3)->setData(QVariant::fromValue(Touch::SceneRecall), 257);
    EXPECT_FALSE(model.setData(model.index(3, 0), QStringLiteral("x"), Qt::DisplayRole));
    // Gives the row its own type back before the filter and the delegate use the model.
    model.item(3)->setData(QVariant::fromValue(Touch::Schedule), 257);

    // The types passed in are those to leave out, so three of the four rows remain.
    PageTypeFilterModel filter({Touch::Welcome});
    filter.setSourceModel(&model);
    EXPECT_EQ(rowTexts(filter), (QStringList{"Spaces", "Tags", "Schedule"}));

    // The settings button: on the ticked welcome row only, and a press there
    // names the welcome page.
    ProjectPageCardDelegate delegate;
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(400, 400);
    view.show();
    // Finds the button without knowing the card's geometry: it walks along the middle line of the
    // row pixel by pixel and asks which button lies there. The first point on button 0 is
    // returned, or nothing if the row has none. The view must be shown and sized before, as the
    // row's rectangle comes from its layout.
    const auto buttonPoint = [&](int row) -> std::optional<QPoint> {
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.rect = view.visualRect(model.index(row, 0));
        const CardStyle card = delegate.cardLayout(option, model.index(row, 0));
        for (int x = option.rect.left(); x <= option.rect.right(); ++x)
            if (cardButtonAt(card, QPointF(x, option.rect.center().y())).first == 0)
                return QPoint(x, option.rect.center().y());
        return std::nullopt;
    };
    // No row is ticked yet, so even the welcome row has no button.
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(buttonPoint(row)) << row;
    model.item(0)->setCheckState(Qt::Checked);
    model.item(1)->setCheckState(Qt::Checked);
    ASSERT_TRUE(buttonPoint(0));
    EXPECT_FALSE(buttonPoint(1)) << "only the welcome row has settings";
    QSignalSpy settings(&delegate, &ProjectPageCardDelegate::settingsClicked);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(model.index(0, 0));
    QMouseEvent press(QEvent::MouseButtonPress, *buttonPoint(0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The event goes straight to the delegate with the same rectangle the point was searched in. A
    // true result means the delegate took the press itself.
    EXPECT_TRUE(delegate.editorEvent(&press, &model, option, model.index(0, 0)));
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.at(0).at(0).value<PageTemplateType>(), Touch::Welcome);
    EXPECT_EQ(model.item(0)->checkState(), Qt::Checked) << "the button press ticks nothing off";
}

// The station created first has the lower id and supplies both the ticks and the names; the other
// one is given a different name for Tags to show that it is not read.
TEST_F(TouchStationModels, ProjectPagesLoadFromTheLowestStation)
{
    editStation(second, [](TouchStation &s) { s.setPageNames({{quint8(Touch::Tags), QStringLiteral("Other")}}); });
    editStation(first, [](TouchStation &s) {
        s.setPageNames({{quint8(Touch::Schedule), QStringLiteral("Diary")}});
        PageSet set;
        // The entries are listed as Tags, then Welcome; Schedule is left out so that one row must
        // stay unticked.
        set.projectPages = {{Touch::Tags, 0}, {Touch::Welcome, 0}};
        s.pageSets = {set};
    });
    PageModelCoordinator coordinator(both, engine());
    ProjectPageTemplatesModel *model = coordinator.templatesModel();
    EXPECT_TRUE(model->isPageChecked(Touch::Tags));
    EXPECT_TRUE(model->isPageChecked(Touch::Welcome));
    EXPECT_FALSE(model->isPageChecked(Touch::Schedule));
    EXPECT_EQ(model->displayName(Touch::Schedule), "Diary");
    // The default text, and not "Other", which the second station stores.
    EXPECT_EQ(model->displayName(Touch::Tags), "Tags");

    // A station without page sets ticks nothing but still names.
    editStation(first, [](TouchStation &s) { s.pageSets.clear(); });
    ProjectPageTemplatesModel fresh;
    // Loads a new model directly from the stored station, without a coordinator, so no default set
    // can supply a tick.
    fresh.loadFromStation(*stored(first));
    for (PageTemplateType type : {Touch::Tags, Touch::Schedule, Touch::Spaces, Touch::Welcome})
        EXPECT_FALSE(fresh.isPageChecked(type));
    EXPECT_EQ(fresh.displayName(Touch::Schedule), "Diary");
    // ... and the coordinator starts from a default set.
    coordinator.setStations(both);
    const PageSet &edited = coordinator.editedPageSet();
    EXPECT_EQ(typesOf(edited.projectPages), std::vector<quint8>{Touch::Welcome});
    EXPECT_EQ(edited.welcome.zoneA.mode, Touch::TextAndTime);
    EXPECT_EQ(edited.welcome.zoneA.data.toString(), "Welcome");
    EXPECT_EQ(edited.welcome.zoneB.mode, Touch::Nothing);
    EXPECT_FALSE(edited.welcome.zoneB.data.isValid());
    EXPECT_TRUE(edited.defaultPage.isNoPage());
}

// Checks the return values and signals of the edit calls: true and one signal for a real change,
// false and silence for a value that is already there.
TEST_F(TouchStationModels, SpacePagesChangeOnlyWhereTheyDiffer)
{
    PageModelCoordinator coordinator(ids({first}), engine());
    QSignalSpy changed(&coordinator, &PageModelCoordinator::spacePagesChanged);
    // One of the two rooms gets the page beforehand, so the call for both rooms below has a single
    // room left to change.
    EXPECT_TRUE(coordinator.setSpacePageEnabled(roomTie1, Touch::ColourOverride, true));
    changed.clear();
    const bitvector rooms = ids({roomTie1, roomTie2});
    EXPECT_TRUE(coordinator.setSpacePagesEnabled(rooms, Touch::ColourOverride, true));
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the changed spaces and not the requested ones. The set is still as long
    // as the one passed in, so the bits can be compared by position.
    const auto named = changed.at(0).at(0).value<bitvector>();
    EXPECT_FALSE(named.testBit(roomTie1));
    EXPECT_TRUE(named.testBit(roomTie2));
    EXPECT_EQ(named.size(), rooms.size());
    EXPECT_FALSE(coordinator.setSpacePagesEnabled(rooms, Touch::ColourOverride, true));
    EXPECT_EQ(changed.size(), 1);

    // Entries follow the order of enabling; disabling keeps the rest in order.
    coordinator.setSpacePageEnabled(roomTie1, Touch::SceneRecall, true);
    coordinator.setSpacePageEnabled(roomTie1, Touch::IntensityMaster, true);
    // Colour Override is 4, Scene Recall 0 and Intensity Master 1. The list reads 4, 0, 1 because
    // that is the order they were enabled in, and taking out 0 leaves 4, 1.
    EXPECT_EQ(typesOf(coordinator.editedPageSet().spacePages.at(roomTie1)), (std::vector<quint8>{4, 0, 1}));
    coordinator.setSpacePageEnabled(roomTie1, Touch::SceneRecall, false);
    EXPECT_EQ(typesOf(coordinator.editedPageSet().spacePages.at(roomTie1)), (std::vector<quint8>{4, 1}));

    // Options: only on a page that is on.
    changed.clear();
    // The page is off in this room, so the option is refused and its value stays 0.
    EXPECT_FALSE(coordinator.setSpacePageOption(roomHigh, Touch::ColourOverride, 2, true));
    EXPECT_EQ(coordinator.spacePageOptions(roomHigh).at(Touch::ColourOverride), 0u);
    EXPECT_TRUE(coordinator.setSpacePagesOption(rooms, Touch::ColourOverride, 2, true));
    // Options are kept as bits in one number per page: option 2 alone reads as 2, and options 1
    // and 2 together read as 3.
    EXPECT_EQ(coordinator.spacePageOptions(roomTie2).at(Touch::ColourOverride), 2u);
    // The map has an entry for each of the five space page types, including those that are off in
    // this room.
    EXPECT_EQ(coordinator.spacePageOptions(roomTie2).size(), 5u);
    EXPECT_FALSE(coordinator.setSpacePagesOption(rooms, Touch::ColourOverride, 2, true));
    EXPECT_TRUE(coordinator.setSpacePageOption(roomTie2, Touch::ColourOverride, 2, false));
    EXPECT_EQ(coordinator.spacePageOptions(roomTie2).at(Touch::ColourOverride), 0u);

    // Welcome settings: equal settings change nothing.
    QSignalSpy welcome(&coordinator, &PageModelCoordinator::welcomePageOptionsChanged);
    // A copy, so the changes made to it below do not touch the edited set until it is passed back.
    WelcomePageSettings settings = coordinator.editedPageSet().welcome;
    EXPECT_FALSE(coordinator.setWelcomePageSettings(settings));
    settings.zoneB = {Touch::Text, QStringLiteral("Hello")};
    EXPECT_TRUE(coordinator.setWelcomePageSettings(settings));
    EXPECT_EQ(welcome.size(), 1);
    EXPECT_EQ(coordinator.editedPageSet().welcome.zoneB.data.toString(), "Hello");

    // Project pages come from the ticked rows, in type order; revert goes
    // back to what is stored.
    coordinator.templatesModel()->item(0)->setCheckState(Qt::Checked);
    coordinator.templatesModel()->item(3)->setCheckState(Qt::Checked);
    // Takes the ticks over into the edited set, so it has to come before the set is read. Rows 0
    // and 3 are Welcome and Schedule, and the result is sorted by type: 201, then 203.
    coordinator.updateProjectPages();
    EXPECT_EQ(typesOf(coordinator.editedPageSet().projectPages), (std::vector<quint8>{201, 203}));
    // Makes the edited set the coordinator's stored state, which is the point the revert below
    // returns to.
    coordinator.applyEditedPageSet();
    ASSERT_EQ(coordinator.pageSets().size(), 1);
    coordinator.setSpacePageEnabled(roomHigh, Touch::SceneRecall, true);
    coordinator.revertEditedPageSet();
    // This page was switched on after the apply and is gone, while the pages of the other room
    // were there before it and stay.
    EXPECT_TRUE(coordinator.spacePages(roomHigh).empty());
    EXPECT_EQ(coordinator.spacePages(roomTie1), (std::set<PageTemplateType>{Touch::IntensityMaster, Touch::ColourOverride}));
}

// Covers the model that presents the pages of several spaces as one list of properties. Where the
// spaces differ a property has no value, and each change made through the model becomes a step on
// the stack that was passed in.
TEST_F(TouchStationModels, PagePropertiesAggregateAndUndoOnThePageStack)
{
    PageModelCoordinator coordinator(ids({first}), engine());
    QUndoStack stack;
    PagesForSpacePropertyModel model(&coordinator, &stack);
    const std::vector<int32_t> properties = model.properties();
    // Five space pages with one property for the page and two for its options give 15.
    ASSERT_EQ(properties.size(), 15u);
    EXPECT_EQ(properties.at(0), 0);
    // An id holds the page type in its low 16 bits and the option number above them. Page 0 with
    // option 1 is 1 << 16 = 65536, with option 2 it is 131072, and page 4 with option 2 closes the
    // list.
    EXPECT_EQ(properties.at(1), 65536);
    EXPECT_EQ(properties.at(2), 131072);
    EXPECT_EQ(properties.at(14), 4 | (2 << 16));
    EXPECT_EQ(pagePropertyId(Touch::ColourOverride, 2), 4 | (2 << 16));
    // With nothing above the low 16 bits the id stands for the page itself, so the option comes
    // back empty and not as 0.
    EXPECT_EQ(splitPagePropertyId(3), std::make_pair(Touch::ColourTemperatureOverride, std::optional<int>()));
    EXPECT_EQ(splitPagePropertyId(3 | (1 << 16)), std::make_pair(Touch::ColourTemperatureOverride, std::optional<int>(1)));
    for (int32_t id : properties)
        EXPECT_EQ(model.flags(id), AbstractPropertyModel::Flags(3));
    EXPECT_FALSE(model.value(0).isValid()) << "no space shown";

    coordinator.setSpacePageEnabled(roomTie1, Touch::IntensityMaster, true);
    coordinator.setSpacePageOption(roomTie1, Touch::IntensityMaster, 1, true);
    // One room has the page with option 1 and the other has neither, so both properties are mixed.
    // Option 2 and Scene Recall are off in both rooms, which is agreement and gives a plain false.
    model.setSpaceIds(ids({roomTie1, roomTie2}));
    EXPECT_FALSE(model.value(Touch::IntensityMaster).isValid()) << "mixed";
    EXPECT_FALSE(model.value(pagePropertyId(Touch::IntensityMaster, 1)).isValid());
    EXPECT_EQ(model.value(pagePropertyId(Touch::IntensityMaster, 2)), QVariant(false));
    EXPECT_EQ(model.value(Touch::SceneRecall), QVariant(false));

    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    EXPECT_TRUE(model.setValue(Touch::IntensityMaster, true));
    EXPECT_EQ(model.value(Touch::IntensityMaster), QVariant(true));
    // Switching one page reports at least as many value changes as there are properties.
    EXPECT_GE(values.size(), 15);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Enable page");
    EXPECT_TRUE(model.setValue(pagePropertyId(Touch::IntensityMaster, 2), true));
    EXPECT_EQ(stack.text(1), "Enable page option");
    EXPECT_EQ(coordinator.spacePageOptions(roomTie2).at(Touch::IntensityMaster), 2u);
    // This room had option 1 already, so adding option 2 makes 1 + 2 = 3, while the other room has
    // just the new 2.
    EXPECT_EQ(coordinator.spacePageOptions(roomTie1).at(Touch::IntensityMaster), 3u);

    // Takes back the option step: the rooms return to 1 and 0, the differing values they had
    // before it.
    stack.undo();
    EXPECT_EQ(coordinator.spacePageOptions(roomTie1).at(Touch::IntensityMaster), 1u);
    EXPECT_EQ(coordinator.spacePageOptions(roomTie2).at(Touch::IntensityMaster), 0u);
    stack.undo();
    // The page was on in this room before the step, so undoing must leave it on here and switch it
    // off in the other room. Turning it off in both would be wrong.
    EXPECT_EQ(coordinator.spacePages(roomTie1), std::set<PageTemplateType>{Touch::IntensityMaster});
    EXPECT_TRUE(coordinator.spacePages(roomTie2).empty()) << "undo restores each space's own state";
    EXPECT_FALSE(model.value(Touch::IntensityMaster).isValid());
    stack.redo();
    EXPECT_EQ(model.value(Touch::IntensityMaster), QVariant(true));

    EXPECT_TRUE(model.setValue(Touch::IntensityMaster, false));
    // One step was still undone when the new one was pushed, and the stack drops such steps. The
    // latest step is therefore looked up from the stack's index.
    EXPECT_EQ(stack.text(stack.index() - 1), "Disable page");
    // The option is off already, and its page too, yet the call succeeds and adds a step of its
    // own.
    EXPECT_TRUE(model.setValue(pagePropertyId(Touch::SceneRecall, 1), false));
    EXPECT_EQ(stack.text(stack.index() - 1), "Disable page option");
}

TEST_F(TouchStationModels, TheSpaceTreeRootsAtTheStationsCommonSpace)
{
    PageModelCoordinator coordinator(both, engine());
    TouchStationSpaceModel *tree = coordinator.spaceModel();
    QAbstractItemModelTester tester(tree);
    ASSERT_EQ(tree->rowCount(), 1);
    const QModelIndex root = tree->index(0, 0);
    EXPECT_EQ(root.data(257).toUInt(), building);
    std::vector<uint> children;
    for (int row = 0; row < tree->rowCount(root); ++row)
        children.push_back(tree->index(row, 0, root).data(257).toUInt());
    // The numbers are 2, 2 and 5, so the room created first comes last.
    EXPECT_EQ(children, (std::vector<uint>{roomTie1, roomTie2, roomHigh})) << "by number, ties by id";
    EXPECT_TRUE(coordinator.hasCommonSpace());
    EXPECT_EQ(coordinator.childSpaceFilter()->parentSpace(), building);

    QSignalSpy rows(tree, &QAbstractItemModel::dataChanged);
    coordinator.setSpacePageEnabled(roomHigh, Touch::ColourOverride, true);
    coordinator.setSpacePageEnabled(roomHigh, Touch::SceneRecall, true);
    const QModelIndex high = tree->indexOfSpace(roomHigh);
    // The names come in type order, 0 before 4, although Colour Override was enabled first.
    EXPECT_EQ(high.data(260).toString(), "Scene Recall, Colour Override");
    EXPECT_EQ(high.data(259).value<std::set<PageTemplateType>>(),
              (std::set<PageTemplateType>{Touch::SceneRecall, Touch::ColourOverride}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(0).toModelIndex(), high);
    // Each of the two edits signals the one row it concerns, and names role 260, the text with the
    // page names, as the role to read again.
    EXPECT_EQ(rows.at(0).at(2).value<QVector<int>>(), QVector<int>{260});
    EXPECT_TRUE(tree->indexOfSpace(roomTie1).data(260).toString().isEmpty());

    // Stations apart, no station at all, or ids that name no station: an
    // empty tree and no space to edit, never a crash.
    for (const bitvector &set : {ids({first, apart}), ids({}), ids({tagSet + 150})}) {
        coordinator.setStations(set);
        EXPECT_EQ(tree->rowCount(), 0);
        EXPECT_FALSE(coordinator.hasCommonSpace());
    }
    // A single station is enough, and its space becomes the root even though that space is a room.
    // It also shows that the coordinator recovers from an empty set.
    coordinator.setStations(ids({apart}));
    ASSERT_EQ(tree->rowCount(), 1);
    EXPECT_EQ(tree->index(0, 0).data(257).toUInt(), roomHigh);
}

// Follows a full set of edits, with space pages, a renamed and ticked project page, welcome zones
// and a first page, from the coordinator into both stations.
TEST_F(TouchStationModels, CommitWritesEveryStationInOneEditOutsideTheUndoHistory)
{
    QTemporaryDir pictures;
    const QString zoneA = pictures.filePath(QStringLiteral("a.png"));
    // A real image has to exist at this path, as the commit stores the picture as a resource of
    // the project and fails on a missing file.
    QImage(8, 8, QImage::Format_RGB32).save(zoneA);
    editStation(first, [&](TouchStation &s) {
        PageSet old;
        // The path names a file that does not exist. It may stay in the station because the commit
        // below does not need to load it once zone B shows text.
        old.welcome.zoneB = {Touch::Image, QStringLiteral("/gone/b.png")};
        s.pageSets = {old};
        s.setWelcomeZoneImagePath(1, QStringLiteral("/gone/b.png"));
    });
    PageModelCoordinator coordinator(both, engine());
    coordinator.setSpacePageEnabled(roomHigh, Touch::SceneRecall, true);
    coordinator.templatesModel()->setData(coordinator.templatesModel()->indexOfType(Touch::Tags), QStringLiteral("Moods"));
    // Row 2 is Tags, the page that has just been renamed.
    coordinator.templatesModel()->item(2)->setCheckState(Qt::Checked);
    coordinator.updateProjectPages();
    WelcomePageSettings welcome = coordinator.editedPageSet().welcome;
    welcome.zoneA = {Touch::Image, zoneA};
    // Zone B leaves image mode: the station keeps what it stores for it.
    welcome.zoneB = {Touch::Text, QStringLiteral("Hi")};
    coordinator.setWelcomePageSettings(welcome);
    // A first page whose space page is gone is reset; a project page stays.
    coordinator.editedPageSet().defaultPage.set(Touch::IntensityMaster, roomHigh);
    coordinator.applyEditedPageSet();
    // Counted after the edits and right before the commit, so that a step added by the commit
    // itself would show.
    const int undoSteps = stack()->count();

    ASSERT_TRUE(coordinator.commit());
    EXPECT_EQ(stack()->count(), undoSteps);
    // Both stations must end up the same, although they started with different page sets.
    for (Archive::ObjectId id : {first, second}) {
        const auto station = stored(id);
        ASSERT_TRUE(station);
        ASSERT_EQ(station->pageSets.size(), 1);
        const PageSet &set = station->pageSets.first();
        EXPECT_EQ(typesOf(set.spacePages.at(roomHigh)), std::vector<quint8>{0});
        // Tags was ticked above; Welcome is there as well without a tick from this test.
        EXPECT_EQ(typesOf(set.projectPages), (std::vector<quint8>{200, 203}));
        EXPECT_TRUE(set.defaultPage.isNoPage());
        // The stored map has the one custom name. Pages with their default name are left out,
        // unlike in the map the templates model returns.
        EXPECT_EQ(station->pageNames(), (std::map<quint8, QString>{{200, "Moods"}}));
        EXPECT_EQ(station->welcomeZoneImagePath(0), zoneA);
        EXPECT_FALSE(station->welcomeZoneImageId(0).isNull());
    }
    // The switch to text left the old image path in the station's storage.
    EXPECT_EQ(stored(first)->welcomeZoneImagePath(1), "/gone/b.png");
    const auto resources = Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
    ASSERT_TRUE(resources);
    // The image is recorded as used by stations, under the id the station refers to.
    EXPECT_TRUE(resources->isUsed(stored(first)->welcomeZoneImageId(0), VastelOperations::StationImageResourceUsage));

    // A project page as first page survives while it is offered.
    coordinator.editedPageSet().defaultPage.set(Touch::Tags, Touch::NO_SPACE);
    coordinator.applyEditedPageSet();
    ASSERT_TRUE(coordinator.commit());
    EXPECT_EQ(stored(second)->pageSets.first().defaultPage.pageType, Touch::Tags);
}

// Makes the commit fail on its image and checks that the edits which could have succeeded are not
// written either.
TEST_F(TouchStationModels, AFailedCommitLeavesEveryStationAsItWas)
{
    QTemporaryDir pictures;
    const QString kept = pictures.filePath(QStringLiteral("kept.png"));
    QImage(8, 8, QImage::Format_RGB32).save(kept);
    {
        PageModelCoordinator coordinator(both, engine());
        WelcomePageSettings welcome = coordinator.editedPageSet().welcome;
        welcome.zoneA = {Touch::Image, kept};
        coordinator.setWelcomePageSettings(welcome);
        coordinator.applyEditedPageSet();
        ASSERT_TRUE(coordinator.commit());
    }
    const auto before = [&](Archive::ObjectId id) { return stored(id); };
    // Read before the failing commit, to be compared with the stations afterwards.
    const auto firstBefore = before(first), secondBefore = before(second);

    std::vector<QString> reports;
    auto previousArchive = EditHooks::archiveError();
    // Replaces the global error report by one that collects the texts. It refers to a local
    // vector, so the old function has to be put back before the test ends.
    EditHooks::archiveError() = [&](const QString &text, const Archive::archive_exception &) { reports.push_back(text); };
    PageModelCoordinator coordinator(both, engine());
    // A space page here and a page name further down are valid edits; they are what a partial
    // write would leave behind.
    coordinator.setSpacePageEnabled(building, Touch::ColourOverride, true);
    WelcomePageSettings welcome = coordinator.editedPageSet().welcome;
    // The file is gone by the time the wizard finishes.
    welcome.zoneA = {Touch::Image, pictures.filePath(QStringLiteral("missing.png"))};
    coordinator.setWelcomePageSettings(welcome);
    coordinator.templatesModel()->setData(coordinator.templatesModel()->indexOfType(Touch::Schedule), QStringLiteral("X"));
    coordinator.applyEditedPageSet();
    // A check that lets the test go on when it fails, so that the next line still restores the
    // error report.
    EXPECT_FALSE(coordinator.commit());
    EditHooks::archiveError() = previousArchive;
    EXPECT_EQ(reports, std::vector<QString>{"Error updating touch station pages"});
    for (const auto &pair : {std::make_pair(first, firstBefore), std::make_pair(second, secondBefore)}) {
        const auto now = stored(pair.first);
        EXPECT_TRUE(now->pageSets == pair.second->pageSets);
        EXPECT_EQ(now->pageNames(), pair.second->pageNames());
        // The path is that of the image stored earlier, not of the missing file, and the image id
        // below has to match it.
        EXPECT_EQ(now->welcomeZoneImagePath(0), kept);
        EXPECT_EQ(now->welcomeZoneImageId(0), pair.second->welcomeZoneImageId(0));
    }
}

using ShellTest::TwoSkinTheme;

// Covers how the skins of several stations are merged, how a tag without a skin of its own shows
// the default one, and what changing the tag set does to the rows.
TEST_F(TouchStationModels, TaggedSkinsAreTheStationsCommonOnes)
{
    TwoSkinTheme theme(engine(), 7);
    // The stations agree on skin 1 for the first tag and differ on the second, so just the first
    // pair is common to them.
    editStation(first, [&](TouchStation &s) { s.taggedSkins = {{calm, 1}, {lively, 2}}; });
    editStation(second, [&](TouchStation &s) { s.taggedSkins = {{calm, 1}, {lively, 1}}; });
    TouchStationPropertyModel stations(both, engine());
    ThemeModelCoordinator coordinator(both, &stations, engine());
    EXPECT_EQ(coordinator.commonTaggedSkins(), (ThemeModelCoordinator::TaggedSkins{{calm, 1}}));
    EXPECT_EQ(coordinator.stationsSkinTagset(), tagSet);
    EXPECT_EQ(coordinator.skinTagset(), tagSet);
    EXPECT_EQ(coordinator.taggedSkinsModel()->skinsByTag(), (ThemeModelCoordinator::TaggedSkins{{calm, 1}}));

    // One station without tagged skins: no common tag set.
    editStation(second, [&](TouchStation &s) { s.taggedSkins.clear(); });
    // The stations were edited behind the coordinator's back, so it has to be told to read them
    // again.
    coordinator.setStations(both);
    EXPECT_EQ(coordinator.skinTagset(), Archive::INVALID_OBJECT);
    EXPECT_TRUE(coordinator.taggedSkinsModel()->skinsByTag().empty());
    // From here the first station is the only real one, so its two skins, 1 and 2, are the common
    // ones. The check further down relies on this.
    coordinator.setStations(ids({first, tagSet + 150}));
    EXPECT_EQ(coordinator.skinTagset(), tagSet) << "an id that is no touch station is skipped";

    // The rows: a chosen skin, else the default skin with "Default (%1)".
    coordinator.setThemeId(TwoSkinTheme::uuid());
    TaggedSkinsModel *model = coordinator.taggedSkinsModel();
    model->clear();
    model->setSkin(calm, 1);
    QAbstractItemModelTester tester(model);
    const QModelIndex calmRow = model->indexForTag(calm), livelyRow = model->indexForTag(lively);
    ASSERT_TRUE(calmRow.isValid());
    EXPECT_EQ(calmRow.data(512).userType(), int(QMetaType::UChar));
    // Role 512 gives the number of the skin and role 513 its name.
    EXPECT_EQ(calmRow.data(512).toInt(), 1);
    EXPECT_EQ(calmRow.data(513).toString(), "Day");
    coordinator.setDefaultSkin(2);
    // This tag has no skin of its own since the clear, so its row follows the default skin in
    // number and name and needs no edit.
    EXPECT_EQ(livelyRow.data(512), QVariant(2));
    EXPECT_EQ(livelyRow.data(513).toString(), "Default (Night)");
    coordinator.setDefaultSkin(255);
    EXPECT_FALSE(livelyRow.data(513).isValid());
    QSignalSpy rows(model, &QAbstractItemModel::dataChanged);
    model->setSkin(lively, 2);
    // One signal for the one row, and the brackets around the name are gone as the skin is now the
    // tag's own.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).at(0).toModelIndex(), livelyRow);
    EXPECT_EQ(livelyRow.data(513).toString(), "Night");

    // Another tag set starts empty; the stations' own brings their skins back.
    QSignalSpy tagsets(&coordinator, &ThemeModelCoordinator::currentSkinTagsetChanged);
    coordinator.setSkinTagset(tagSet + 1);
    EXPECT_TRUE(model->skinsByTag().empty());
    // The skins come from the stations: calm has 1 and lively 2, as the first station was set up
    // at the top of the test.
    coordinator.setSkinTagset(tagSet);
    EXPECT_EQ(model->skinsByTag(), (ThemeModelCoordinator::TaggedSkins{{calm, 1}, {lively, 2}}));
    EXPECT_EQ(tagsets.size(), 2);
    coordinator.setSkinTagset(tagSet);
    EXPECT_EQ(tagsets.size(), 2) << "emitted only on a change";

    // A disabled tag set's row is disabled.
    const QModelIndex setRow = model->mapFromSource(engine()->tagModel()->indexForTagSet(tagSet));
    EXPECT_TRUE(model->flags(setRow).testFlag(Qt::ItemIsEnabled));
    commit([&] { Archive::editObject<TagSet>(tagSet, db)->enabled = false; });
    // The index was taken before the commit and is still valid: the change reaches the row without
    // a reset.
    EXPECT_FALSE(model->flags(setRow).testFlag(Qt::ItemIsEnabled));
    // The row of a tag passes on the flags of the tag model unchanged.
    EXPECT_EQ(model->flags(calmRow), engine()->tagModel()->flags(model->mapToSource(calmRow)));
}

// Checks which undo steps a commit adds, that a second one does not set the theme again, and that
// undoing leads back to stations without a theme.
TEST_F(TouchStationModels, ThemeCommitPushesOnlyWhatChanges)
{
    TwoSkinTheme theme(engine(), 7);
    TouchStationPropertyModel stations(both, engine());
    ThemeModelCoordinator coordinator(both, &stations, engine());
    QSignalSpy themes(&coordinator, &ThemeModelCoordinator::currentThemeIdChanged);
    // The library's default may be this theme: start from another one.
    coordinator.setThemeId(QUuid::createUuid());
    coordinator.setThemeId(TwoSkinTheme::uuid());
    coordinator.setThemeId(TwoSkinTheme::uuid());
    // Three calls and two signals, as the last one repeats the theme that is already set.
    EXPECT_EQ(themes.size(), 2) << "emitted only on a change";
    coordinator.setDefaultSkin(2);
    coordinator.taggedSkinsModel()->setSkin(calm, 1);
    const int steps = stack()->count();
    EXPECT_TRUE(coordinator.commit());
    // Two steps, the theme before the skins per tag. The default skin is in the stations
    // afterwards without a third step.
    ASSERT_EQ(stack()->count(), steps + 2);
    EXPECT_EQ(stack()->text(steps), "Set Theme");
    EXPECT_EQ(stack()->text(steps + 1), "Assign touch station skins to tags");
    EXPECT_EQ(stations.value(TouchStationPropertyModel::DefaultSkin).toInt(), 2);
    for (Archive::ObjectId id : {first, second}) {
        // A station stores the theme together with its revision, here the 7 the test theme was
        // made with.
        EXPECT_EQ(stored(id)->theme, qMakePair(TwoSkinTheme::uuid(), quint32(7)));
        EXPECT_EQ(stored(id)->taggedSkins, (std::map<quint32, quint8>{{calm, 1}}));
    }

    // Every station has the theme with that revision: no theme step again.
    coordinator.commit();
    // Allows one further step, and the line below requires the last one to be the assignment of
    // skins; a repeated theme step would break the limit or the order.
    ASSERT_LE(stack()->count(), steps + 3);
    EXPECT_EQ(stack()->text(stack()->count() - 1), "Assign touch station skins to tags");

    // Stops at the number of steps taken before the commit, so that earlier edits stay in place.
    while (stack()->count() > steps && stack()->canUndo() && stack()->index() > steps)
        stack()->undo();
    for (Archive::ObjectId id : {first, second}) {
        // The fixture's stations have neither a theme nor skins per tag, which is the state undo
        // must reach.
        EXPECT_TRUE(stored(id)->theme.first.isNull());
        EXPECT_TRUE(stored(id)->taggedSkins.empty());
    }
}

// A station may have a theme that the library does not contain. Opening and finishing the wizard
// without a choice must not replace it.
TEST_F(TouchStationModels, AThemeTheLibraryLacksKeepsTheStationsTheme)
{
    const QUuid foreign = QUuid::createUuid();
    editStation(first, [&](TouchStation &s) { s.theme = qMakePair(foreign, quint32(4)); });
    editStation(second, [&](TouchStation &s) { s.theme = qMakePair(foreign, quint32(4)); });
    TouchStationPropertyModel stations(both, engine());
    ThemeModelCoordinator coordinator(both, &stations, engine());
    // The coordinator takes the id from the stations without needing the theme itself.
    EXPECT_EQ(coordinator.themeId(), foreign);
    const int steps = stack()->count();
    coordinator.commit();
    // Looks at just the steps this commit added. Their number does not matter, as long as none of
    // them sets a theme.
    for (int i = steps; i < stack()->count(); ++i)
        EXPECT_NE(stack()->text(i), "Set Theme");
    // The revision is compared as well, so the whole pair must be untouched.
    EXPECT_EQ(stored(first)->theme, qMakePair(foreign, quint32(4)));
}

// The three lists the station wizard shows, in a test window as a person
// sees them: the project pages with Welcome ticked, the space tree with the
// page names, the skins per tag with one default row.
TEST_F(TouchStationModels, TheListsInATestWindow)
{
    TwoSkinTheme theme(engine(), 2);
    PageModelCoordinator pages(both, engine());
    pages.templatesModel()->item(0)->setCheckState(Qt::Checked);
    pages.setSpacePageEnabled(roomHigh, Touch::SceneRecall, true);
    pages.setSpacePageEnabled(roomHigh, Touch::ColourOverride, true);
    TouchStationPropertyModel stations(both, engine());
    ThemeModelCoordinator skins(both, &stations, engine());
    skins.setThemeId(TwoSkinTheme::uuid());
    skins.setDefaultSkin(1);
    // One tag gets its own skin and the other is left to the default, so both kinds of row appear
    // in the picture.
    skins.taggedSkinsModel()->setSkin(lively, 2);

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *templates = new QListView;
    // A view does not take ownership of its delegate, so the delegates are locals that last until
    // the end of the test.
    ProjectPageCardDelegate templateCards;
    templates->setModel(pages.templatesModel());
    templates->setItemDelegate(&templateCards);
    auto *spaces = new QTreeView;
    SpaceItemDelegate spaceCards;
    // The second line of each card shows the names of the pages enabled for that space.
    spaceCards.setSubtitleRole(TouchStationSpaceModel::PageNamesRole);
    spaces->setHeaderHidden(true);
    spaces->setModel(pages.spaceModel());
    spaces->setItemDelegate(&spaceCards);
    // Comes after the model is set, because it expands the rows that exist at that moment.
    spaces->expandAll();
    auto *tags = new QTreeView;
    LumekItemDelegate tagCards;
    // Switches the second line of the card on; the next line says which role fills it.
    tagCards.cardTemplate().flags |= CardStyle::ShowSubtitle;
    tagCards.setSubtitleRole(TaggedSkinsModel::SkinNameRole);
    tags->setHeaderHidden(true);
    tags->setModel(skins.taggedSkinsModel());
    tags->setItemDelegate(&tagCards);
    // Starts the view below the tag set, so that it lists the tags and not the set itself.
    tags->setRootIndex(skins.taggedSkinsModel()->mapFromSource(engine()->tagModel()->indexForTagSet(tagSet)));
    for (QWidget *view : std::initializer_list<QWidget *>{templates, spaces, tags})
        layout->addWidget(view);
    window.resize(1200, 500);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(ShellTest::shotPath("touch_station_models_lists.png")));

    EXPECT_EQ(rowTexts(*pages.templatesModel()), (QStringList{"Welcome", "Spaces", "Tags", "Schedule"}));
    const QModelIndex high = pages.spaceModel()->indexOfSpace(roomHigh);
    // Its number 5 puts this room behind the two rooms with number 2.
    EXPECT_EQ(high.row(), 2);
    EXPECT_EQ(high.data(TouchStationSpaceModel::PageNamesRole).toString(), "Scene Recall, Colour Override");
    const QModelIndex set = tags->rootIndex();
    ASSERT_EQ(skins.taggedSkinsModel()->rowCount(set), 2);
    EXPECT_EQ(skins.taggedSkinsModel()->index(0, 0, set).data(TaggedSkinsModel::SkinNameRole).toString(), "Default (Day)");
    EXPECT_EQ(skins.taggedSkinsModel()->index(1, 0, set).data(TaggedSkinsModel::SkinNameRole).toString(), "Night");
}

TEST_F(TouchStationModels, TheThemeStepPicksTheStationsThemeOrTheFirst)
{
    TwoSkinTheme theme(engine(), 2);
    // Fills the library model again after the test theme was created, so that the carousel has a
    // row for it.
    engine()->themeLibraryModel()->populate(*engine()->themeLibrary());
    ThemeLibraryModel *themes = engine()->themeLibraryModel();
    ASSERT_GE(themes->rowCount(), 1);
    {
        // A theme the library lacks: the carousel stays on row 0.
        const QUuid foreign = QUuid::createUuid();
        editStation(first, [&](TouchStation &s) { s.theme = qMakePair(foreign, quint32(1)); });
        TouchStationPropertyModel stations(ids({first}), engine());
        ThemeModelCoordinator coordinator(ids({first}), &stations, engine());
        SelectThemePage page(nullptr, &coordinator);
        EXPECT_EQ(page.currentIndex().row(), 0);
    }
    // Now the station has a theme that is in the library, and a page opened afterwards must start
    // on its row.
    editStation(first, [&](TouchStation &s) { s.theme = qMakePair(TwoSkinTheme::uuid(), quint32(2)); });
    TouchStationPropertyModel stations(ids({first}), engine());
    ThemeModelCoordinator coordinator(ids({first}), &stations, engine());
    SelectThemePage page(nullptr, &coordinator);
    EXPECT_EQ(page.currentIndex(), themes->indexForTheme(TwoSkinTheme::uuid()));
    // The number of themes depends on the library. With a single one the next action would lead
    // back to the same row and there would be nothing to signal.
    if (themes->rowCount() > 1) {
        QSignalSpy chosen(&page, &SelectThemePage::selectionChanged);
        page.carousel()->nextAction()->trigger();
        ASSERT_EQ(chosen.size(), 1);
        // The page passes the choice to the coordinator at once, without waiting for the step to
        // be left.
        EXPECT_EQ(coordinator.themeId(), page.currentIndex().data(ThemeLibraryModel::UuidRole).toUuid());
        EXPECT_NE(coordinator.themeId(), TwoSkinTheme::uuid());
    }
}

// Goes through the steps for skins in the order a user would: one skin for the station, then the
// link to a tag set, a skin for one tag and the default skin.
TEST_F(TouchStationModels, TheSkinStepsLinkTagsAndChooseSkins)
{
    TwoSkinTheme theme(engine(), 2);
    engine()->themeLibraryModel()->populate(*engine()->themeLibrary());
    editStation(first, [&](TouchStation &s) {
        s.theme = qMakePair(TwoSkinTheme::uuid(), quint32(2));
        s.defaultSkin = 1;
    });
    TouchStationPropertyModel stations(ids({first}), engine());
    ThemeModelCoordinator coordinator(ids({first}), &stations, engine());
    // The later checks on skins need this theme, so the test stops here if the station's theme was
    // not taken over.
    ASSERT_EQ(coordinator.themeId(), TwoSkinTheme::uuid());

    // The carousel of one theme's skins.
    AvailableSkinsWidget skins(engine()->themeLibraryModel());
    QSignalSpy changed(&skins, &AvailableSkinsWidget::skinChanged);
    skins.setTheme(TwoSkinTheme::uuid());
    skins.setCurrentSkin(2);
    EXPECT_EQ(skins.currentSkin(), 2);
    EXPECT_EQ(skins.carousel()->captionLabel()->text(), "Night");
    skins.setCurrentSkin(7);
    EXPECT_EQ(skins.currentSkin(), 2) << "a skin the theme lacks";
    // Skin 2 is the last of the two, so the next one wraps round to skin 1.
    skins.carousel()->nextAction()->trigger();
    EXPECT_EQ(skins.currentSkin(), 1);
    // One change for setting the theme, one for skin 2 and one for the wrap; asking for skin 7
    // adds none.
    EXPECT_EQ(changed.size(), 3);

    QWidget host;
    host.resize(700, 600);
    auto *layout = new QHBoxLayout(&host);
    // Made without a parent: adding it to the layout makes the host its owner.
    auto *step = new SetSkinMainPage(nullptr, &coordinator);
    layout->addWidget(step);
    host.show();
    QCoreApplication::processEvents();
    // The station has no skins per tag, so the step opens with one skin for the whole station, the
    // stored default 1.
    EXPECT_FALSE(step->isLinked());
    EXPECT_FALSE(step->linkButton()->isHidden()) << "the project has a tag set";
    EXPECT_EQ(step->linkButton()->text(), "Link skins to tags");
    EXPECT_EQ(step->skins()->currentSkin(), 1);
    EXPECT_TRUE(host.grab().save(ShellTest::shotPath("touch_station_skin_unlinked.png")));
    QSignalSpy states(step, &SetSkinMainPage::stateChangeRequested);
    step->linkButton()->click();
    // The button asks for the linked state and does not enter it. That happens further down, when
    // the coordinator gets a tag set.
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states.at(0).at(0).toInt(), int(SetSkinMainPage::Linked));

    // The tag-set choice: disabled sets take no click.
    SelectTagsetPage tagSets(nullptr, &coordinator);
    QSignalSpy pressed(&tagSets, &SelectTagsetPage::tagSetPressed);
    const QModelIndex setRow = coordinator.taggedSkinsModel()->mapFromSource(engine()->tagModel()->indexForTagSet(tagSet));
    // Emits the view's own signal in place of a mouse click, so no position on the screen is
    // needed.
    emit tagSets.clicked(setRow);
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<Archive::ObjectId>(), tagSet);

    coordinator.setSkinTagset(tagSet);
    // Lets the step catch up with the new tag set before its state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(step->isLinked());
    EXPECT_EQ(step->linkButton()->text(), "Unlink skins from tags");
    EXPECT_EQ(step->tags()->view()->model()->rowCount(step->tags()->view()->rootIndex()), 2);
    coordinator.taggedSkinsModel()->setSkin(lively, 2);
    // This tag has no skin of its own and shows the station's default, skin 1.
    EXPECT_EQ(coordinator.taggedSkinsModel()->indexForTag(calm).data(513).toString(), "Default (Day)");
    EXPECT_TRUE(host.grab().save(ShellTest::shotPath("touch_station_skin_linked.png")));
    QSignalSpy tags(step, &SetSkinMainPage::tagPressed);
    emit step->tags()->view()->clicked(coordinator.taggedSkinsModel()->indexForTag(lively));
    EXPECT_EQ(tags.size(), 1);

    // The per-tag choice shows the tag's skin and names the tag.
    SelectSkinForTagPage forTag(nullptr, &coordinator);
    // The page exists before the tag is chosen, so title and skin have to follow the coordinator's
    // signal. Skin 2 was given to this tag a few lines earlier.
    coordinator.setCurrentTag(lively);
    EXPECT_EQ(forTag.title()->text(), "Select a skin for Lively");
    EXPECT_EQ(forTag.selectedSkin(), 2);
    EXPECT_EQ(forTag.finishText(), "Select");
    SetDefaultSkinPage defaultSkin(nullptr, &coordinator);
    coordinator.setDefaultSkin(2);
    EXPECT_EQ(defaultSkin.selectedSkin(), 2);

    commit([&] { Archive::editObject<TagSet>(tagSet, db)->enabled = false; });
    // The same row as before, but its set is now disabled: the count of presses stays at 1.
    emit tagSets.clicked(setRow);
    EXPECT_EQ(pressed.size(), 1);
}

// Two rooms with different pages are selected together, so the editor has to show a mixed state,
// resolve it with one click and restore it with undo.
TEST_F(TouchStationModels, TheSpacePagesStepEditsTheSelectedSpaces)
{
    PageModelCoordinator coordinator(ids({first}), engine());
    // One room has the page with option 1 and the other has nothing, which makes both controls
    // mixed.
    coordinator.setSpacePageEnabled(roomTie1, Touch::IntensityMaster, true);
    coordinator.setSpacePageOption(roomTie1, Touch::IntensityMaster, 1, true);
    QWidget host;
    host.resize(900, 600);
    auto *layout = new QHBoxLayout(&host);
    auto *page = new SelectPagesForSpacePage(nullptr, &coordinator, engine()->undoManager());
    layout->addWidget(page);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->properties()->isHidden()) << "no space selected";
    page->entered();

    QTreeView *tree = page->spaces()->view();
    TouchStationSpaceModel *spaces = coordinator.spaceModel();
    // Each call adds a room to the selection, so both are selected after the loop.
    for (Archive::ObjectId room : {roomTie1, roomTie2})
        tree->selectionModel()->select(spaces->indexOfSpace(room), QItemSelectionModel::Select);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->properties()->isHidden());
    ConfigurePagePropertiesForSpaceWidget *editor = page->properties();
    EXPECT_EQ(editor->pageControl(Touch::IntensityMaster)->currentIndex(), -1) << "mixed: no segment";
    // Segment 0 is off and segment 1 is on; -1 is left for spaces that differ.
    EXPECT_EQ(editor->pageControl(Touch::SceneRecall)->currentIndex(), 0);
    // Asks whether the options would show inside the editor, so the answer does not depend on the
    // window.
    EXPECT_FALSE(editor->optionsContainer(Touch::SceneRecall)->isVisibleTo(editor));
    EXPECT_TRUE(host.grab().save(ShellTest::shotPath("touch_station_space_pages_mixed.png")));

    editor->pageControl(Touch::IntensityMaster)->clickSegment(1);
    EXPECT_EQ(coordinator.spacePages(roomTie2), std::set<PageTemplateType>{Touch::IntensityMaster});
    EXPECT_EQ(editor->pageControl(Touch::IntensityMaster)->currentIndex(), 1);
    EXPECT_TRUE(editor->optionsContainer(Touch::IntensityMaster)->isVisibleTo(editor));
    // The page is now on in both rooms, but option 1 is set in just one of them, hence the half
    // tick.
    EXPECT_EQ(editor->optionBox(Touch::IntensityMaster, 1)->checkState(), Qt::PartiallyChecked);
    // The click adds one step for both rooms, on the stack of this page.
    ASSERT_EQ(page->undoStack()->count(), 1);
    EXPECT_EQ(page->undoStack()->text(0), "Enable page");
    page->undoStack()->undo();
    // Undo takes the page away from the room that did not have it before.
    EXPECT_TRUE(coordinator.spacePages(roomTie2).empty());

    // Collapsing the building deselects the rooms below it.
    tree->collapse(spaces->indexOfSpace(building));
    EXPECT_TRUE(tree->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(page->properties()->isHidden());

    // Leaving ends the step's own undo history.
    EXPECT_TRUE(page->canLeave(HelperLeave::Next));
    EXPECT_EQ(page->undoStack()->count(), 0);
}

// Both steps share one templates model, so a name given in one shows in the other.
TEST_F(TouchStationModels, TheProjectPagesStepsTickAndRename)
{
    ProjectPageTemplatesModel templates;
    // Renamed before the step is created, so the list must show the custom name from the start.
    templates.setData(templates.indexOfType(Touch::Tags), QStringLiteral("Moods"), Qt::DisplayRole);
    QWidget host;
    host.resize(600, 500);
    auto *layout = new QHBoxLayout(&host);
    auto *select = new SelectProjectPagesPage(nullptr, &templates);
    layout->addWidget(select);
    templates.item(0)->setCheckState(Qt::Checked);
    host.show();
    QCoreApplication::processEvents();
    // The view's own model is read, and not the templates model, because the step filters the
    // rows.
    QAbstractItemModel *shown = select->view()->model();
    EXPECT_EQ(rowTexts(*shown), (QStringList{"Welcome", "Moods", "Schedule"})) << "Spaces is not offered here";
    QSignalSpy rename(select, &SelectProjectPagesPage::renamePagesRequested);
    select->renameButton()->click();
    EXPECT_EQ(rename.size(), 1);
    QSignalSpy settings(select, &SelectProjectPagesPage::pageSettingsRequested);
    // Stands in for a press on the card's button, which the step passes on as its own signal.
    emit select->delegate()->settingsClicked(Touch::Welcome);
    ASSERT_EQ(settings.size(), 1);
    EXPECT_TRUE(host.grab().save(ShellTest::shotPath("touch_station_project_pages.png")));

    RenameProjectPagesPage names(nullptr, &templates);
    names.retranslateUi();
    // Loads the names into the edit fields: a custom name becomes text, while a default one
    // appears as the placeholder of an empty field.
    names.entered();
    EXPECT_EQ(names.nameEdit(Touch::Tags)->text(), "Moods");
    EXPECT_EQ(names.nameEdit(Touch::Spaces)->placeholderText(), "Spaces");
    EXPECT_EQ(names.finishText(), "Commit");
    names.nameEdit(Touch::Spaces)->setText(QStringLiteral("Rooms"));
    names.nameEdit(Touch::Tags)->clear();
    EXPECT_TRUE(names.canLeave(HelperLeave::Cancel));
    EXPECT_EQ(templates.displayName(Touch::Spaces), "Spaces") << "Cancel discards";
    // Enters the page again and repeats the same two edits, so that the way of leaving is the one
    // difference between the two runs.
    names.entered();
    names.nameEdit(Touch::Spaces)->setText(QStringLiteral("Rooms"));
    names.nameEdit(Touch::Tags)->clear();
    // Finish writes the fields to the model: one page gets a new name and the emptied field
    // removes a custom one.
    EXPECT_TRUE(names.canLeave(HelperLeave::Finish));
    EXPECT_EQ(templates.displayName(Touch::Spaces), "Rooms");
    EXPECT_EQ(templates.displayName(Touch::Tags), "Tags") << "an empty name restores the default";
}

TEST_F(TouchStationModels, TheWelcomeZonesGoToTheCoordinatorAtOnce)
{
    PageModelCoordinator coordinator(ids({first}), engine());
    QWidget host;
    host.resize(700, 400);
    auto *layout = new QHBoxLayout(&host);
    auto *page = new WelcomeOptionsPage(nullptr, &coordinator, engine());
    layout->addWidget(page);
    host.show();
    QCoreApplication::processEvents();
    WelcomeZoneEditWidget *zoneA = page->zone(0), *zoneB = page->zone(1);
    EXPECT_EQ(zoneA->zoneSettings(), (WelcomePageZoneSettings{Touch::TextAndTime, QStringLiteral("Welcome")}));
    EXPECT_EQ(zoneB->zoneSettings().mode, Touch::Nothing);
    // A fixed expectation about the project, which has a tag set here. The test stops if it fails,
    // as the next line reads the sixth entry.
    ASSERT_EQ(zoneA->kindCombo()->count(), 6) << "the project has a tag set: tag controls are offered";
    EXPECT_EQ(zoneA->kindCombo()->itemText(5), "Tag controls");

    QSignalSpy zone(zoneA, &WelcomeZoneEditWidget::zoneSettingsChanged);
    // Within this test the name means the spy and hides the fixture's function for reading a
    // stored station.
    QSignalSpy stored(&coordinator, &PageModelCoordinator::welcomePageOptionsChanged);
    zoneA->setZoneSettings(zoneA->zoneSettings());
    EXPECT_EQ(zone.size(), 0) << "the current value emits nothing";

    zoneA->textEdit()->setText(QStringLiteral("Hello"));
    EXPECT_EQ(stored.size(), 0) << "only when editing finishes";
    // Setting the text from code does not emit this signal, so it is emitted by hand as the end of
    // the user's input.
    emit zoneA->textEdit()->editingFinished();
    EXPECT_EQ(coordinator.editedPageSet().welcome.zoneA.data.toString(), "Hello");
    EXPECT_EQ(stored.size(), 1);

    // An image zone without a path starts the chooser in the pictures folder.
    zoneB->setZoneSettings({Touch::Image, QString()});
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    // The system may report no such folder, in which case the default path stays empty.
    EXPECT_EQ(zoneB->fileEdit()->defaultPath(), pictures.isEmpty() ? QString() : pictures.first());
    zoneB->kindCombo()->setCurrentIndex(zoneB->kindCombo()->findData(int(Touch::Image)));
    EXPECT_TRUE(host.grab().save(ShellTest::shotPath("touch_station_welcome_image.png")));
    // A path set in the chooser reaches the coordinator without a further step, and nothing here
    // needs the file to exist.
    zoneB->fileEdit()->setFilePath(QStringLiteral("/pictures/lobby.png"));
    EXPECT_EQ(coordinator.editedPageSet().welcome.zoneB,
              (WelcomePageZoneSettings{Touch::Image, QStringLiteral("/pictures/lobby.png")}));

    zoneA->kindCombo()->setCurrentIndex(0);
    // Choosing the first kind also drops the text: the data is an invalid value again and not the
    // earlier "Hello".
    EXPECT_EQ(coordinator.editedPageSet().welcome.zoneA, (WelcomePageZoneSettings{Touch::Nothing, QVariant()}));
}
