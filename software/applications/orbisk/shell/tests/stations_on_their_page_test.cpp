// Stations as a designer meets them in the main window: picked from the
// painter panel's station library, placed, then named, numbered, moved and
// deleted on the properties panel's station page, with undo and redo, saved
// and opened again.
#include "page_input_steps.h"
#include "refused_edits.h"
#include "station_panel_fixture.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/properties/station_property_widget.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"
#include "orbisk/widgets/station_library_widget.h"
#include "orbisk/widgets/tests/widget_shots.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/layout.h"
#include "lx_objects/page_set.h"
#include "lx_objects/remote_device.h"

#include "tarnix_widgets/length_spin_box.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <set>

namespace {

// Adds the visible main window to the base fixture, with shortcuts to the properties panel's
// station page and to the project's undo stack. The helpers that act on the interface run the
// pending events before they return, so a test can check the page straight away.
class StationsOnTheirPage : public StationPanelOnThePlayback
{
protected:
    void SetUp() override
    {
        StationPanelOnThePlayback::SetUp();
        gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The painter keeps the model it was armed with, so it is disarmed here, before the base
        // class takes the project down.
        engine()->stationPainter()->setStationModelKey(StationModelKey());
        StationPanelOnThePlayback::TearDown();
    }
    static LumekGui *gui() { return engine()->gui(); }
    static StationPropertyWidget *page()
    {
        // Null when the editor is not a station page. The pointer is asked for anew on each call,
        // so it also holds after a project has been reopened.
        return qobject_cast<StationPropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::StationProperties));
    }
    static QString shownEditor()
    {
        // Runs the pending events first, since the panel changes its editor after the selection
        // does. Tests also call this to let the page settle. The answer is empty when no editor is
        // shown.
        QCoreApplication::processEvents();
        return gui()->propertiesWidget()->currentEditorName();
    }
    static QUndoStack *stack() { return engine()->undoManager()->projectStack(); }
    static void undo()
    {
        // Undo and redo go through the group, which passes them to its active stack, as the menu
        // would. The texts and positions the tests check are read from the project's stack.
        engine()->undoManager()->group()->undo();
        QCoreApplication::processEvents();
    }
    static void redo()
    {
        engine()->undoManager()->group()->redo();
        QCoreApplication::processEvents();
    }
    static QString undoText() { return stack()->undoText(); }
    ObjectId place(const QUuid &model, ObjectId space, const QPointF &at)
    {
        auto command = std::make_unique<CreateStationCommand>(model, SpaceLocation{quint32(space), at}, engine());
        // The command is handed over by push, so a plain pointer is kept to read the new station's
        // id from it. A station that could not be made shows as -1 when the id is read as qint32,
        // which is what the tests compare with.
        CreateStationCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(made->stationId());
    }
    // Reads the station from the database each time and gives a null pointer once it is deleted,
    // so tests can use the result directly as a check for existence.
    Archive::ConstObjectPtr<Station> stored(ObjectId id) const { return Archive::getObject<Station>(id, db); }
    static void typeInto(QWidget *field, const QString &text)
    {
        // Works as a user would: focus, select the whole text, type over it, and Return to commit.
        // Without the Return the field would just hold unfinished input.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static const StationModel &panelModel() { return *engine()->stationLibrary()->at(0); }
    // A panel in the hall with the hall's scene page and the project's tags
    // page.
    ObjectId placeWithHallPages(const QPointF &at, PageSet &pages)
    {
        // The pages are also handed back through the parameter, so a test can later compare the
        // stored sets with exactly what was written. One page belongs to the hall and one to the
        // project, because they fare differently when the panel changes its space.
        const ObjectId panel = place(panelModel().modelId, hall, at);
        EXPECT_NE(qint32(panel), -1);
        pages = PageSet();
        pages.spacePages[quint32(hall)] = {{Touch::SceneRecall, 0}};
        pages.projectPages = {{Touch::Tags, 0}};
        edit([&] { Archive::editObject<TouchStation>(panel, db)->pageSets = {pages}; });
        return panel;
    }
};

} // namespace

TEST_F(StationsOnTheirPage, PickedFromTheLibraryPlacedAndEdited)
{
    PainterWidget *painter = gui()->painterWidget();
    painter->action(PainterWidget::StationsAction)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(painter->currentPage(), PainterWidget::StationLibraryPage);
    auto *library = painter->findChild<StationLibraryWidget *>();
    ASSERT_NE(library, nullptr);
    QAbstractItemModel *rows = library->view()->model();
    ASSERT_EQ(rows->rowCount(), engine()->stationLibrary()->count());
    // Walks neighbouring rows, so equal names are allowed but a step down in the order is not.
    for (int row = 1; row < rows->rowCount(); ++row)
        EXPECT_LE(rows->index(row - 1, 0).data().toString(), rows->index(row, 0).data().toString()) << row;

    // A click arms the painter with that model and draws it selected; a
    // second click disarms it.
    const QModelIndex first = rows->index(0, 0);
    // 257 is Qt::UserRole + 1, the role under which the library's rows give the model's UUID.
    const QUuid key = first.data(257).toUuid();
    const QPoint at = library->view()->visualRect(first).center();
    QTest::mouseClick(library->view()->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine()->stationPainter()->stationModelKey(), key);
    QTest::mouseClick(library->view()->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine()->stationPainter()->stationModelKey().isNull());

    const ObjectId lobby = place(key, hall, QPointF(150, 150));
    ASSERT_NE(qint32(lobby), -1);
    EXPECT_EQ(shownEditor(), "StationPropertyWidget");
    StationPropertyWidget *widget = page();
    ASSERT_NE(widget, nullptr);
    // The label's text depends on the kind of device, so the expected wording is built from the
    // model picked and not written out for one device.
    const quint8 kind = stationKindForModelUuid(key);
    EXPECT_EQ(widget->onlineLabel()->text(),
              QStringLiteral("No %1 is assigned to the station.").arg(deviceModelName(kind, 0, false)));
    EXPECT_TRUE(widget->nameEdit()->text().isEmpty());
    EXPECT_FALSE(widget->nameEdit()->placeholderText().isEmpty()) << "a generated name shows as the placeholder";
    EXPECT_EQ(widget->numberBox()->value(), 1);
    EXPECT_EQ(widget->xBox()->value(), 150.0);
    keepWidgetShot(*gui()->propertiesWidget(), "stations_new_station_page");

    typeInto(widget->nameEdit(), QStringLiteral("Lobby panel"));
    EXPECT_EQ(stored(lobby)->name(), "Lobby panel");
    EXPECT_EQ(undoText(), "Set Station Name");
    EXPECT_EQ(widget->nameEdit()->text(), "Lobby panel");
    undo();
    EXPECT_EQ(stored(lobby)->name(), "");
    EXPECT_TRUE(widget->nameEdit()->text().isEmpty());
    redo();
    EXPECT_EQ(widget->nameEdit()->text(), "Lobby panel");

    // A number another station holds is refused and the old one comes back.
    const ObjectId door = place(key, hall, QPointF(400, 300));
    EXPECT_EQ(stored(door)->identity.number(), 2u);
    engine()->selectionManager()->selectStation(lobby, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget->numberBox()->value(), 1);
    typeInto(widget->numberBox(), QStringLiteral("2"));
    EXPECT_EQ(stored(lobby)->identity.number(), 1u);
    EXPECT_EQ(widget->numberBox()->value(), 1);
    typeInto(widget->numberBox(), QStringLiteral("7"));
    EXPECT_EQ(stored(lobby)->identity.number(), 7u);
    EXPECT_EQ(undoText(), "Set Station Number");

    // X to 12.6 mm goes in as 13.
    auto *shownX = widget->xBox()->findChild<QDoubleSpinBox *>();
    ASSERT_NE(shownX, nullptr);
    // The box shows its value in the project's unit but holds it in millimetres. The ratio of the
    // two converts 12.6 mm into whatever is displayed, so the test does not depend on the unit.
    // Were metres shown, 150 / 0.15 would give 1000 and 0.0126 would be entered.
    const double perShown = widget->xBox()->value() / shownX->value();
    shownX->setValue(12.6 / perShown);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(lobby)->location.position, QPointF(13, 150));
    EXPECT_EQ(undoText(), "Set Station Position");
    undo();
    EXPECT_EQ(stored(lobby)->location.position, QPointF(150, 150));
    EXPECT_EQ(widget->xBox()->value(), 150.0);

    // The space chooser offers the spaces that hold the station; the
    // project space keeps its place on the plan.
    QComboBox *spaces = widget->spaceCombo();
    EXPECT_EQ(spaces->currentData(257).toUInt(), quint32(hall));
    // The project space is the entry with id 0. Its row is searched for, as its place in the list
    // is not fixed here.
    int projectRow = -1;
    for (int row = 0; row < spaces->count(); ++row)
        if (spaces->itemData(row, 257).toUInt() == 0u)
            projectRow = row;
    ASSERT_NE(projectRow, -1);
    spaces->setCurrentIndex(projectRow);
    // QComboBox sends activated() for a user's choice and not for setCurrentIndex(), so the signal
    // is sent by hand to have the page act on it.
    emit spaces->activated(projectRow);
    QCoreApplication::processEvents();
    // Positions are relative to the space that holds the station. Moved from the hall to the
    // project, the station must have the hall's own position added to its 150, 150 to stay where
    // it was on the plan.
    const QPointF hallAt = Archive::getObject<Space>(hall, db)->location.position;
    EXPECT_EQ(stored(lobby)->location, (SpaceLocation{0, hallAt + QPointF(150, 150)}));
    EXPECT_EQ(widget->xBox()->value(), hallAt.x() + 150);
    undo();
    EXPECT_EQ(stored(lobby)->location, (SpaceLocation{quint32(hall), QPointF(150, 150)}));
    EXPECT_EQ(spaces->currentData(257).toUInt(), quint32(hall));

    // Deleted from the page's toolbar, with its device; undone, both back.
    const ObjectId device = UsageTracker::remoteDeviceFor(lobby, db);
    ASSERT_NE(device, Archive::INVALID_OBJECT);
    engine()->stationPropertyModel()->action(StationPropertyModel::DeleteAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(lobby));
    EXPECT_FALSE(Archive::getObject<RemoteDevice>(device, db));
    EXPECT_EQ(shownEditor(), "");
    undo();
    ASSERT_TRUE(stored(lobby));
    EXPECT_EQ(stored(lobby)->name(), "Lobby panel");
    EXPECT_EQ(stored(lobby)->identity.number(), 7u);
    EXPECT_EQ(UsageTracker::remoteDeviceFor(lobby, db), device);
    redo();
    EXPECT_FALSE(stored(lobby));
    // Leaves the station in place again, so that there is something to save.
    undo();

    // Saved and opened again.
    QTemporaryDir folder;
    // A fatal failure inside the helper merely returns from the helper. The wrapper ends the test
    // as well, so it does not go on with a project that never opened.
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(folder.filePath(QStringLiteral("stations.kmproj"))));
    QCoreApplication::processEvents();
    ASSERT_TRUE(stored(lobby));
    EXPECT_EQ(stored(lobby)->name(), "Lobby panel");
    EXPECT_EQ(stored(lobby)->identity.number(), 7u);
    EXPECT_EQ(stored(lobby)->location, (SpaceLocation{quint32(hall), QPointF(150, 150)}));
    EXPECT_EQ(UsageTracker::remoteDeviceFor(lobby, db), device);
    // The reopened project is given a selection and the station context anew, and the page is
    // fetched again through page() instead of the widget pointer from before.
    engine()->selectionManager()->selectStation(lobby, 5);
    engine()->contextManager()->setContext(StationContext);
    EXPECT_EQ(shownEditor(), "StationPropertyWidget");
    EXPECT_EQ(page()->nameEdit()->text(), "Lobby panel");
    EXPECT_EQ(page()->numberBox()->value(), 7);
}

// While the project plays: the page's preview opens the station's panel,
// deleting the station takes its device and its panel away, and undo
// brings the station back with its pages.
TEST_F(StationsOnTheirPage, PreviewedDeletedAndBroughtBackWhilePlaying)
{
    // Pages and device are noted before the simulation starts, to be compared after the delete and
    // the undo.
    PageSet pages;
    const ObjectId panel = placeWithHallPages(QPointF(300, 200), pages);
    ASSERT_NE(qint32(panel), -1);
    const ObjectId device = UsageTracker::remoteDeviceFor(panel, db);
    ASSERT_NE(device, Archive::INVALID_OBJECT);
    play();

    engine()->selectionManager()->selectStation(panel, 5);
    EXPECT_EQ(shownEditor(), "StationPropertyWidget");
    // The action is kept and triggered twice: for the station first selected, and again after that
    // station was deleted and restored.
    QAction *preview = engine()->stationPropertyModel()->action(StationPropertyModel::PreviewInterfaceAction);
    ASSERT_TRUE(preview->isEnabled());
    preview->trigger();
    QCoreApplication::processEvents();
    StationSimulationManager &panels = *engine()->stationSimulationManager();
    EXPECT_NE(panels.window(panel), nullptr);

    engine()->stationPropertyModel()->action(StationPropertyModel::DeleteAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(undoText(), "Delete Station");
    EXPECT_FALSE(stored(panel));
    EXPECT_FALSE(Archive::getObject<RemoteDevice>(device, db));
    // The window goes through a deferred delete, which may take some turns of the event loop. The
    // check therefore sends those deletes and looks again until the window is gone or the time
    // given is up.
    EXPECT_TRUE(ShellTest::within([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panels.window(panel) == nullptr;
    }, 2000)) << "its panel closes";
    EXPECT_TRUE(simulating());

    undo();
    ASSERT_TRUE(stored(panel));
    // The whole list is compared, so a set that was lost, doubled or changed on the way through
    // delete and undo would show.
    EXPECT_EQ(Archive::ConstObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, panel, db))->pageSets,
              QList<PageSet>{pages});
    EXPECT_EQ(UsageTracker::remoteDeviceFor(panel, db), device);
    // The delete took the station out of the selection, so it is selected again before the preview
    // is triggered for it.
    engine()->selectionManager()->selectStation(panel, 5);
    QCoreApplication::processEvents();
    preview->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(panels.window(panel), nullptr) << "its panel opens again";
}

// A previewed station renamed on its page, undone, and turned to portrait
// (as its configuration writes it): the open window's title and size follow.
TEST_F(StationsOnTheirPage, APreviewFollowsItsStationsNameAndTurn)
{
    const ObjectId panel = place(panelModel().modelId, hall, QPointF(300, 200));
    ASSERT_NE(qint32(panel), -1);
    engine()->selectionManager()->selectStation(panel, 5);
    ASSERT_EQ(shownEditor(), "StationPropertyWidget");
    engine()->stationPropertyModel()->action(StationPropertyModel::PreviewInterfaceAction)->trigger();
    QCoreApplication::processEvents();
    StationSimulationWidget *window = engine()->stationSimulationManager()->window(panel);
    ASSERT_NE(window, nullptr);
    // Kept from the moment of opening, so that the undo can be checked against the very text the
    // window started with.
    const QString opened = window->windowTitle();
    EXPECT_EQ(opened, Station::getDisplayName(panel, true));
    const QSize screen = StationSimulationWidget::stationWindowSize(panel);
    ASSERT_TRUE(screen.isValid());
    // Width and height must differ, or a turned window could not be told from one that was not
    // turned.
    ASSERT_NE(screen.width(), screen.height());
    EXPECT_EQ(window->size(), screen);

    typeInto(page()->nameEdit(), QStringLiteral("Foyer panel"));
    ASSERT_EQ(stored(panel)->name(), "Foyer panel");
    EXPECT_EQ(window->windowTitle(), Station::getDisplayName(panel, true));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Foyer panel")));
    undo();
    EXPECT_EQ(window->windowTitle(), opened) << "undone";

    edit([&] {
        auto touch = Archive::editObject<TouchStation>(panel, db);
        // Flips whatever direction the model starts with, so the test holds for a library whose
        // first model is portrait as well.
        touch->landscape = !touch->landscape;
    });
    // The turned size is the old one with width and height exchanged. The window must take it
    // while staying the same object and fixed in size, which the next two checks cover.
    EXPECT_EQ(window->size(), screen.transposed());
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "still fixed";
    EXPECT_EQ(engine()->stationSimulationManager()->window(panel), window) << "the same window";
}

// A copy dragged into another space is selected alone with its own device;
// then two stations in two spaces on one page: no position to edit, one
// name for both, and one step that deletes and restores both.
TEST_F(StationsOnTheirPage, ACopyElsewhereAndTwoStationsOnOnePage)
{
    // A second space directly in the project, 300 by 200, apart from the hall. The first point of
    // the outline is repeated to close it.
    auto space = std::make_unique<CreateSpaceCommand>(
        0, QPointF(1000, 100), QPolygonF({{0, 0}, {300, 0}, {300, 200}, {0, 200}, {0, 0}}), engine());
    CreateSpaceCommand *madeSpace = space.get();
    ASSERT_TRUE(push(std::move(space)));
    const ObjectId foyer = ObjectId(madeSpace->spaceId());
    PageSet pages;
    const ObjectId original = placeWithHallPages(QPointF(300, 200), pages);

    auto copy = std::make_unique<CopyStationCommand>(original, SpaceLocation{quint32(foyer), QPointF(50, 60)}, engine());
    CopyStationCommand *madeCopy = copy.get();
    ASSERT_TRUE(push(std::move(copy)));
    const ObjectId copied = ObjectId(madeCopy->stationId());
    EXPECT_EQ(undoText(), "Copy Station");
    EXPECT_EQ(shownEditor(), "StationPropertyWidget");
    EXPECT_EQ(engine()->selectionManager()->selection(19).count(), 0u);
    EXPECT_EQ(engine()->selectionManager()->selection(Station::ARRAY_ID).count(), 1u);
    const ObjectId copiedDevice = UsageTracker::remoteDeviceFor(copied, db);
    ASSERT_NE(copiedDevice, Archive::INVALID_OBJECT);
    EXPECT_NE(copiedDevice, UsageTracker::remoteDeviceFor(original, db));
    // The copy's device is selected along with the copy. It must be a device of its own, because
    // two stations on one would answer for each other.
    EXPECT_TRUE(engine()->selectionManager()->isSelected(RemoteDevice::ARRAY_ID, copiedDevice));
    const auto copiedTouch = Archive::ConstObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, copied, db));
    ASSERT_TRUE(copiedTouch);
    ASSERT_EQ(copiedTouch->pageSets.size(), 1);
    EXPECT_TRUE(copiedTouch->pageSets[0].spacePages.empty()) << "the hall's pages stay with the hall";
    EXPECT_EQ(copiedTouch->pageSets[0].projectPages, pages.projectPages);

    // One bit per station id, with room for ids 0 to 99, which the few stations of this project
    // stay within.
    bitvector both(100);
    both.setBit(original, true);
    both.setBit(copied, true);
    engine()->selectionManager()->selectStations(both, 5);
    QCoreApplication::processEvents();
    StationPropertyWidget *widget = page();
    // The two stations stand in different spaces and have different numbers, so place and number
    // offer nothing to edit for both at once. The name stays editable and is written to both.
    EXPECT_FALSE(widget->xBox()->isEnabled());
    EXPECT_FALSE(widget->yBox()->isEnabled());
    EXPECT_FALSE(widget->numberBox()->isEnabled());
    EXPECT_FALSE(engine()->stationPropertyModel()->action(StationPropertyModel::EditInterfaceAction)->isEnabled());
    EXPECT_TRUE(widget->nameEdit()->text().isEmpty());
    typeInto(widget->nameEdit(), QStringLiteral("Panel"));
    EXPECT_EQ(stored(original)->name(), "Panel");
    EXPECT_EQ(stored(copied)->name(), "Panel");
    EXPECT_EQ(widget->nameEdit()->text(), "Panel");

    // The position on the stack and not its text is compared: one step more means that both
    // deletes share a single undo.
    const int steps = stack()->index();
    engine()->stationPropertyModel()->action(StationPropertyModel::DeleteAction)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(stack()->index(), steps + 1);
    EXPECT_FALSE(stored(original));
    EXPECT_FALSE(stored(copied));
    undo();
    EXPECT_EQ(stored(original)->name(), "Panel");
    EXPECT_EQ(stored(copied)->name(), "Panel");
    // The copy gets the very device it had, not another free one.
    EXPECT_EQ(UsageTracker::remoteDeviceFor(copied, db), copiedDevice);
}

// The project's unit changed through feet, inches and back: the station's
// place shows in each unit what a fresh selection shows, never a value
// rounded through the unit before.
TEST_F(StationsOnTheirPage, EveryUnitShowsTheStoredPlace)
{
    const ObjectId lobby = place(panelModel().modelId, hall, QPointF(300, 200));
    const ObjectId door = place(panelModel().modelId, hall, QPointF(410, 130));
    ASSERT_NE(qint32(lobby), -1);
    ASSERT_NE(qint32(door), -1);
    // An ASSERT inside a lambda leaves just the lambda, so a failed selection is reported but the
    // test goes on.
    const auto select = [](ObjectId station) {
        engine()->selectionManager()->selectStation(station, 5);
        ASSERT_EQ(shownEditor(), "StationPropertyWidget");
    };
    // Compares the displayed texts, unit sign included, because a rounding error would show there
    // and not in the stored position.
    const auto shown = [] { return QStringList{page()->xBox()->widget()->text(), page()->yBox()->widget()->text()}; };
    const auto setUnit = [](int unit) {
        ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Units, unit));
        QCoreApplication::processEvents();
    };
    setUnit(1);
    select(lobby);
    const QStringList millimetres = shown();
    EXPECT_EQ(millimetres, (QStringList{QStringLiteral("300mm"), QStringLiteral("200mm")}));
    // Goes through the other units and ends in the first one again, so the texts can be compared
    // with those from the start after all the changes.
    for (int unit : {4, 5, 3, 2, 1}) {
        SCOPED_TRACE(unit);
        setUnit(unit);
        const QStringList followed = shown();
        // Another station is selected in between, so that the page has to load the lobby's place
        // afresh from the project. The text that followed the unit change was taken before this.
        select(door);
        select(lobby);
        EXPECT_EQ(followed, shown());
    }
    EXPECT_EQ(shown(), millimetres);
    // Changing the unit is a matter of display, so the stored position must be untouched.
    EXPECT_EQ(stored(lobby)->location.position, QPointF(300, 200));
}

// The canvas made wider and higher while a panel's page is shown: its place
// fields reach as far as the canvas does, a place past the old edges is
// taken, and with the canvas undone they reach as far as it does again.
TEST_F(StationsOnTheirPage, ThePlaceReachesAsFarAsTheCanvasDoesNow)
{
    ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Units, 1));
    // Placed in the project space, id 0, so its position is counted from the same corner as the
    // canvas.
    const ObjectId panel = place(panelModel().modelId, 0, QPointF(300, 200));
    ASSERT_NE(qint32(panel), -1);
    engine()->selectionManager()->selectStation(panel, 5);
    ASSERT_EQ(shownEditor(), "StationPropertyWidget");
    const QSize fresh = Archive::getObject<Layout>(0, db)->canvas.size;
    const QSize wide = fresh * 2;
    ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Size, wide));
    ASSERT_EQ(shownEditor(), "StationPropertyWidget");
    EXPECT_EQ(page()->xBox()->maximum(), wide.width());
    EXPECT_EQ(page()->yBox()->maximum(), wide.height());

    // Taken after the canvas was resized. The loop below undoes the typed places back to this
    // point, however many steps the typing made, and leaves the canvas change for the undo that
    // follows it.
    const int resized = stack()->index();
    // Past the old right and lower edges but still inside the doubled canvas, provided the fresh
    // canvas is larger than 100 by 50.
    const QPointF typed(fresh.width() + 100, fresh.height() + 50);
    PageInput::type(page()->xBox(), QString::number(typed.x()));
    PageInput::type(page()->yBox(), QString::number(typed.y()));
    EXPECT_EQ(stored(panel)->location.position, typed);
    while (stack()->index() > resized)
        undo();
    // The place goes back while the canvas is still wide, so this is the undo of the typing and
    // not an effect of the smaller canvas.
    EXPECT_EQ(stored(panel)->location.position, QPointF(300, 200));
    undo();
    ASSERT_EQ(Archive::getObject<Layout>(0, db)->canvas.size, fresh);
    EXPECT_EQ(page()->xBox()->maximum(), fresh.width());
    EXPECT_EQ(page()->yBox()->maximum(), fresh.height());
}

// A smaller space drawn around a panel while the project plays takes the
// panel in, placed from the new space's corner; its pages for the hall,
// which no longer holds it, go. Undo gives back its place, its membership
// and its pages; redo takes it in again, as does the project opened again.
TEST_F(StationsOnTheirPage, ASpaceDrawnAroundAPanelTakesItInAndUndoGivesItBack)
{
    PageSet pages;
    const ObjectId panel = placeWithHallPages(QPointF(300, 200), pages);
    ASSERT_NE(qint32(panel), -1);
    play();

    // The alcove's corner lies at 250, 150 in the hall and it is 100 wide and high, so the panel
    // at 300, 200 falls inside. Counted from that corner its place is 300 - 250 = 50 and 200 - 150
    // = 50.
    auto space = std::make_unique<CreateSpaceCommand>(
        hall, QPointF(250, 150), QPolygonF({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), engine());
    CreateSpaceCommand *madeSpace = space.get();
    ASSERT_TRUE(push(std::move(space)));
    const ObjectId alcove = ObjectId(madeSpace->spaceId());
    // Checks the panel's record and the usage tracker together at each step, as the two hold the
    // membership separately and both have to follow undo and redo.
    const auto expectIn = [&](ObjectId where, const QPointF &at, const char *step) {
        const auto touch = Archive::ConstObjectPtr<TouchStation>(Archive::getObject(Station::ARRAY_ID, panel, db));
        ASSERT_TRUE(touch) << step;
        EXPECT_EQ(touch->location.spaceId, quint32(where)) << step;
        EXPECT_EQ(touch->location.position, at) << step;
        EXPECT_TRUE(UsageTracker::stationsInSpace(where, db).test(panel)) << step;
        const ObjectId other = where == hall ? alcove : hall;
        const bitvector &elsewhere = UsageTracker::stationsInSpace(other, db);
        // The other space's set may be shorter than the panel's id, so the size is compared before
        // the bit is read. A set that does not reach that far does not contain the panel.
        EXPECT_FALSE(panel < elsewhere.size() && elsewhere.test(panel)) << step;
        ASSERT_EQ(touch->pageSets.size(), 1) << step;
        EXPECT_EQ(touch->pageSets[0].projectPages, pages.projectPages) << step;
        // In the hall the complete page set must be back. In the alcove the hall's pages are gone,
        // while the project's page, checked above, is kept in both.
        if (where == hall)
            EXPECT_EQ(touch->pageSets, QList<PageSet>{pages}) << step;
        else
            EXPECT_TRUE(touch->pageSets[0].spacePages.empty()) << step;
        EXPECT_NE(UsageTracker::remoteDeviceFor(panel, db), Archive::INVALID_OBJECT) << step;
    };
    expectIn(alcove, QPointF(50, 50), "drawn around");
    undo();
    expectIn(hall, QPointF(300, 200), "undone");
    redo();
    expectIn(alcove, QPointF(50, 50), "redone");
    EXPECT_TRUE(simulating());
    // The simulation is ended before the project is saved and opened again.
    stop();

    QTemporaryDir folder;
    saveAndReopen(folder.path() + QStringLiteral("/alcove.kmproj"));
    expectIn(alcove, QPointF(50, 50), "opened again");
}

// Panels take the lowest free device number: one deleted from the middle
// gives its number to the next panel placed. Undo and redo hand every
// panel back its own number and user number, and no two ever share one.
TEST_F(StationsOnTheirPage, ADeletedPanelsDeviceNumberGoesToTheNextAndUndoKeepsEachItsOwn)
{
    const QUuid model = panelModel().modelId;
    const ObjectId first = place(model, hall, QPointF(200, 200));
    const ObjectId middle = place(model, hall, QPointF(300, 200));
    const ObjectId last = place(model, hall, QPointF(400, 200));
    // Answers -1 for a panel without a device, a value that matches none of the numbers expected
    // below.
    const auto deviceNumber = [&](ObjectId panel) {
        const ObjectId device = UsageTracker::remoteDeviceFor(panel, db);
        const auto stored = Archive::getObject<RemoteDevice>(device, db);
        return stored ? int(stored->key().variant) : -1;
    };
    ASSERT_EQ(deviceNumber(first), 1);
    ASSERT_EQ(deviceNumber(middle), 2);
    ASSERT_EQ(deviceNumber(last), 3);
    const quint32 middleNumber = stored(middle)->identity.number();

    play();
    // The selection to delete is a vector of middle + 1 bits, just long enough to hold the bit of
    // the middle panel.
    ASSERT_TRUE(push(std::make_unique<DeleteStationCommand>(bitvector(middle + 1, quint32(middle)), engine())));
    ASSERT_FALSE(stored(middle));
    const ObjectId next = place(model, hall, QPointF(500, 200));
    ASSERT_NE(qint32(next), -1);
    // Devices 1 and 3 are still taken, so the lowest free number is 2, not 4.
    EXPECT_EQ(deviceNumber(next), 2) << "the middle panel's number is free";
    const quint32 nextNumber = stored(next)->identity.number();

    // A set drops duplicates, so its size equals the number of panels exactly when no two of them
    // share a number. Device numbers and user numbers are checked apart.
    const auto expectDistinct = [&](const std::vector<ObjectId> &panels, const char *step) {
        std::set<int> devices;
        std::set<quint32> numbers;
        for (ObjectId panel : panels) {
            ASSERT_TRUE(stored(panel)) << step;
            devices.insert(deviceNumber(panel));
            numbers.insert(stored(panel)->identity.number());
        }
        EXPECT_EQ(devices.size(), panels.size()) << step;
        EXPECT_EQ(numbers.size(), panels.size()) << step;
    };
    expectDistinct({first, last, next}, "placed");
    // Two steps back in reverse order: first the new panel goes, which frees number 2, and then
    // the deleted one returns and takes it. The other way round both would claim it.
    undo();
    undo();
    EXPECT_FALSE(stored(next));
    EXPECT_EQ(deviceNumber(middle), 2) << "its own number back";
    EXPECT_EQ(stored(middle)->identity.number(), middleNumber);
    expectDistinct({first, middle, last}, "undone");
    // Forward again in the original order, the delete first and then the placing. The new panel
    // must come back with the numbers it was given the first time.
    redo();
    redo();
    EXPECT_FALSE(stored(middle));
    EXPECT_EQ(deviceNumber(next), 2);
    EXPECT_EQ(stored(next)->identity.number(), nextNumber);
    expectDistinct({first, last, next}, "redone");
    EXPECT_TRUE(simulating());
    stop();

    QTemporaryDir folder;
    saveAndReopen(folder.path() + QStringLiteral("/numbers.kmproj"));
    expectDistinct({first, last, next}, "opened again");
    EXPECT_EQ(deviceNumber(next), 2);
    // The next panel after opening again takes the number nobody holds.
    const ObjectId after = place(model, hall, QPointF(600, 200));
    // 1, 2 and 3 are held by the first, next and last panel, so 4 is the lowest left. Reopening
    // must not make a held number look free.
    EXPECT_EQ(deviceNumber(after), 4);
    expectDistinct({first, last, next, after}, "one more");
}

// The name typed and the space chosen with every edit refused: the page
// shows the panel as it is, and the same input once edits run is taken.
TEST_F(StationsOnTheirPage, RefusedNamesAndSpacesShowThePanelAsItIs)
{
    const ObjectId panel = place(panelModel().modelId, hall, QPointF(300, 200));
    ASSERT_NE(qint32(panel), -1);
    play();
    engine()->selectionManager()->selectStation(panel, 5);
    ASSERT_EQ(shownEditor(), "StationPropertyWidget");
    // Describes one field to try: its name for the trace, the widget, the input a user would give,
    // and a reader for the value stored in the project.
    struct Field
    {
        const char *what;
        QWidget *field;
        std::function<void()> give;
        std::function<QString()> held;
    };
    QComboBox *spaces = page()->spaceCombo();
    ASSERT_GT(spaces->count(), 1);
    // Any entry other than the current one will do, so the pick is a real change.
    const int otherSpace = spaces->currentIndex() == 0 ? 1 : 0;
    const Field fields[] = {
        {"name", page()->nameEdit(), [&] { typeInto(page()->nameEdit(), QStringLiteral("Renamed")); },
         [&] { return stored(panel)->name(); }},
        {"space", spaces, [&] { PageInput::pick(spaces, otherSpace); },
         [&] { return QString::number(stored(panel)->location.spaceId); }},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.what);
        // Read inside the loop, so the second field starts from the state the first one left
        // behind.
        const QString shown = shownInField(f.field), held = f.held();
        const int before = stack()->index();
        {
            // Edits are refused while this object lives. The braces end it before the same input
            // is given a second time, which must then succeed.
            const RefusedEdits refused(*engine()->undoManager());
            f.give();
            EXPECT_EQ(shownInField(f.field), shown);
            EXPECT_EQ(f.held(), held);
        }
        // A refused edit must not leave a step on the undo stack, while the accepted one below
        // adds exactly one.
        EXPECT_EQ(stack()->index(), before);
        f.give();
        EXPECT_NE(shownInField(f.field), shown);
        EXPECT_NE(f.held(), held);
        EXPECT_EQ(stack()->index(), before + 1);
    }
    EXPECT_TRUE(simulating());
}

// Odd names typed for a scene and a station while the project plays:
// ampersands, markup, other scripts and a very long one are kept as typed,
// shown in the plan's tool tips and on the page, kept through undo and redo
// and after saving and opening again.
TEST_F(StationsOnTheirPage, OddNamesAreKeptShownAndSaved)
{
    const ObjectId panel = place(panelModel().modelId, hall, QPointF(300, 200));
    ASSERT_NE(qint32(panel), -1);
    play();
    // An ampersand could be taken for a shortcut mark, and angle brackets or an entity for markup.
    // The letters of other scripts are written as escapes, so they do not depend on how this
    // source is stored. The last name, 3000 letters long, tries the length.
    const QString names[] = {QStringLiteral("Bar & Grill"), QStringLiteral("<b>Stage</b> &amp; pit"),
                             QStringLiteral(u"B\u00fchne \u821e\u53f0 \u0645\u0633\u0631\u062d"),
                             QString(3000, QLatin1Char('w'))};
    const auto sceneName = [&] { return Archive::getObject<Scene>(evening, db)->name(); };
    for (const QString &name : names) {
        SCOPED_TRACE(name.left(40).toStdString());
        engine()->selectionManager()->selectScene(evening, 5);
        QCoreApplication::processEvents();
        ASSERT_TRUE(engine()->scenePropertyModel()->setValue(ScenePropertyModel::Name, name));
        QCoreApplication::processEvents();
        EXPECT_EQ(sceneName(), name);
        // The scene's tool tip is the name as typed followed by a second line, so markup in the
        // name has to arrive unchanged.
        EXPECT_EQ(engine()->planScene()->sceneItem(evening)->toolTip(), name + QStringLiteral("\nStatic"));
        engine()->selectionManager()->selectStation(panel, 5);
        ASSERT_EQ(shownEditor(), "StationPropertyWidget");
        // Inserted as an input method would: the test's key clicks know ASCII only.
        QLineEdit *edit = page()->nameEdit();
        edit->setFocus();
        // With the whole text selected, insert() replaces the old name. The Return that follows
        // commits it like typed input.
        edit->selectAll();
        edit->insert(name);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(stored(panel)->name(), name);
        EXPECT_EQ(page()->nameEdit()->text(), name);
        EXPECT_EQ(engine()->planScene()->stationItem(panel)->toolTip(), Station::getDisplayName(panel, false));
        EXPECT_TRUE(engine()->planScene()->stationItem(panel)->toolTip().contains(name));
        // One step back for the station's name and one for the scene's, which was set first. After
        // the two redos both names must be there again.
        undo();
        undo();
        EXPECT_NE(sceneName(), name);
        redo();
        redo();
        EXPECT_EQ(sceneName(), name);
        EXPECT_EQ(stored(panel)->name(), name);
    }
    EXPECT_TRUE(simulating());
    stop();
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(folder.filePath(QStringLiteral("names.kmproj"))));
    QCoreApplication::processEvents();
    // Each round ended with its names redone, so the project was saved with the last one, the very
    // long name.
    EXPECT_EQ(sceneName(), names[3]);
    EXPECT_EQ(stored(panel)->name(), names[3]);
}

// Two panels of different numbers show no number rather than one that
// neither holds; each alone shows its own again.
TEST_F(StationsOnTheirPage, TwoNumbersShowNoneAndEachAloneItsOwn)
{
    const ObjectId a = place(panelModel().modelId, hall, QPointF(300, 200));
    const ObjectId b = place(panelModel().modelId, hall, QPointF(500, 200));
    // Selects exactly the given panels in one go, also when it is a single one, so each case takes
    // the same way to the page. The vector has room for ids 0 to 99.
    const auto select = [&](std::initializer_list<ObjectId> ids) {
        bitvector chosen(100);
        for (ObjectId id : ids)
            chosen.setBit(id, true);
        engine()->selectionManager()->selectStations(chosen, 5);
        QCoreApplication::processEvents();
    };
    select({a});
    // Gives the first panel a number far from the one the second panel took when it was placed, so
    // the two surely differ.
    typeInto(page()->numberBox(), QStringLiteral("9"));
    ASSERT_EQ(stored(a)->identity.number(), 9u);
    const int bs = int(stored(b)->identity.number());
    ASSERT_NE(bs, 1);

    select({a, b});
    EXPECT_FALSE(page()->numberBox()->isEnabled());
    // cleanText() leaves out any prefix or suffix, so the box must be truly empty and not show a
    // stale or default number.
    EXPECT_TRUE(page()->numberBox()->cleanText().isEmpty()) << page()->numberBox()->text().toStdString();
    select({b});
    EXPECT_EQ(page()->numberBox()->text(), QString::number(bs));
    // Both are selected again in between, so the box is emptied first and has to be filled anew
    // with the first panel's number.
    select({a, b});
    select({a});
    EXPECT_EQ(page()->numberBox()->text(), QStringLiteral("9"));
}
