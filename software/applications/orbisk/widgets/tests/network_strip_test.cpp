// The Network tab's device strip and the painter panel's station library,
// as the running main window holds them, over a real project: order, hover,
// the right-click menus, the selection both ways, a style change; arming and
// disarming the station painter by clicks and a drag. Pictures for a look.

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/shell/browser.h"
#include "widget_shots.h"
#include "tarnix_core/models/archive_object_model.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/models/device_item_delegate.h"
#include "orbisk/models/lumek_selection_bridges.h"
#include "orbisk/models/network_model.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/property_models/tests/shell_project_fixture.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/timed_drag.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/context/system_context_widget.h"
#include "orbisk/widgets/properties/station_property_widget.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/station_library_widget.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/touch_station.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Archive::ObjectId;

// Creates the folder and any missing parents first; mkpath also succeeds when the folder is
// already there, so the tests can run in any order. The name comes without an extension and must
// differ between calls, since a later picture of the same name replaces the earlier one.
void stripKeepShot(QWidget &widget, const char *name)
{
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// The entries of the popup menu that the call opens, "" when none opens
// within a bounded wait; the menu is closed at once.
QString stripMenuOpenedBy(const std::function<void()> &open)
{
    QString seen;
    // Sixty polls at the timer's 5 ms give about 300 ms before the wait gives up, so each check
    // that no menu opens costs roughly that long.
    int polls = 60;
    QTimer timer;
    // The handler runs from whichever event loop is turning: the menu's own nested one if the
    // opening call blocks until the menu closes, or the loop at the end of this function if the
    // call returns with the menu still up.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (--polls == 0)
                timer.stop();
            return;
        }
        // Stopping the timer is what ends the waiting loop below, and it keeps the handler from
        // running again while the menu closes.
        timer.stop();
        QStringList texts;
        // Separators become "-" and entries are joined with "|", so a menu of Open, a separator
        // and Close would read "Open|-|Close". A caller that checks for a first entry followed by
        // "|" therefore checks its whole text and that something comes after it.
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        seen = texts.join(QLatin1Char('|'));
        menu->close();
    });
    // The timer has to run before the call: if the call blocks in the menu's loop, nothing after
    // it would be reached to close the menu.
    timer.start(5);
    open();
    // A call that opens nothing returns at once: wait out the polls.
    while (timer.isActive())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return seen;
}

// Delivers a move with no button held straight to the viewport. sendEvent returns only after the
// event is handled, so callers can read the item under the mouse on the next line without turning
// the event loop. The real cursor stays where it is.
void stripMoveTo(QWidget *viewport, const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// Puts one controller and two stations, each with a remote device, into the project and looks at
// them through two strips: the window's page and a separate strip on the same engine. Both follow
// the same selection manager, so a click in one can be checked in the other. A failed assertion in
// SetUp skips the test body but not TearDown, which must therefore cope with a strip that was
// never made.
class NetworkStrip : public ShellProject
{
protected:
    void SetUp() override
    {
        ShellProject::SetUp();
        gui = LumekGui::mainWindow();
        ASSERT_NE(gui, nullptr);
        commit([&] { Archive::editObject<Controller>(0, db)->setNameFor(0, QStringLiteral("123")); });
        const StationModel *model = engine()->stationLibrary()->at(0);
        ASSERT_NE(model, nullptr);
        // Number 2 is added before number 1 on purpose: the order of creation then differs from
        // the order by number, and a strip that did not sort would fail the order checks.
        commit([&] {
            for (int number : {2, 1}) {
                auto *station = new TouchStation(*model);
                station->identity = UserObjectId(quint32(number), QStringLiteral("Panel %1").arg(number));
                stations.push_back(add(Station::ARRAY_ID, station));
            }
        });
        // Device i is tied to station i and named "90" or "91". The name "90" and the type 112
        // come back in the offline text expected on the page of stations[0].
        commit([&] {
            for (size_t i = 0; i < stations.size(); ++i) {
                RDKey key;
                key.type = 112;
                auto *device = new RemoteDevice(key);
                device->setStationId(stations[i]);
                device->setNameFor(0, QStringLiteral("9%1").arg(i));
                devices.push_back(add(RemoteDevice::ARRAY_ID, device));
            }
        });
        // The index that tells a station's device, as a loaded project has it.
        commit([&] { UsageTracker::registerUsageTypes(db); });
        // Updates queued by the commits are handled before the page is fetched. The cast gives
        // null if the tab holds another kind of widget, which the assertion then reports.
        QCoreApplication::processEvents();
        inWindow = qobject_cast<SystemContextWidget *>(
            gui->contextWidget()->selectionContext()->page(SelectionContextWidget::NetworkTab));
        ASSERT_NE(inWindow, nullptr) << "the Network tab holds the strip";
        // A top-level strip of the test's own for the pointer; the window's
        // one for the selection the main window forwards.
        own = std::make_unique<SystemContextWidget>(engine());
        strip = own.get();
        // The width matters: tests point 40 pixels to the right of the third tile and expect empty
        // space there. The strip is shown, and events are handled, so that the view has laid out
        // its tiles before any test asks for their rectangles.
        strip->resize(900, 160);
        strip->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The selection lives in the engine's manager and not in the strips, so it is emptied
        // here. The test's own strip was built on that engine and goes before the base fixture is
        // torn down; resetting it is harmless if SetUp stopped early.
        engine()->selectionManager()->clear(-1);
        own.reset();
        ShellProject::TearDown();
    }
    // Rows are those of the sorted model, as seen on screen: row 0 is the controller and the
    // stations follow from row 1. An index should be fetched again after a change that moves
    // tiles.
    QModelIndex tile(int row) const { return strip->sortModel()->index(row, 0); }
    // The point is in viewport coordinates, as the mouse helpers expect, and is worked out anew on
    // each call, so it follows a tile order that has changed.
    QPoint centre(int row) const { return strip->view()->visualRect(tile(row)).center(); }

    LumekGui *gui = nullptr;
    // Belongs to the main window and is only borrowed here, unlike the strip held by own.
    SystemContextWidget *inWindow = nullptr;
    std::unique_ptr<SystemContextWidget> own;
    SystemContextWidget *strip = nullptr;
    // Kept in order of creation: stations[0] has number 2 and stations[1] has number 1. On screen
    // stations[1] is thus tile 1 and stations[0] is tile 2, the reverse of the index order.
    // devices[i] belongs to stations[i].
    std::vector<ObjectId> stations;
    std::vector<ObjectId> devices;
};

} // namespace

TEST_F(NetworkStrip, TilesInOrderHoverAndMenus)
{
    NetworkItemView *view = strip->view();
    EXPECT_EQ(view->flow(), QListView::LeftToRight);
    EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(view->testAttribute(Qt::WA_MouseTracking));
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The bridge is the view's selection model itself, not a copy beside it. Other tests rely on
    // this when they select on the bridge in place of a click or read the highlighted tiles from
    // it.
    EXPECT_EQ(view->selectionModel(), strip->selectionBridge());
    EXPECT_EQ(view->itemDelegate(), strip->delegate());
    EXPECT_EQ(strip->sortModel()->primaryRole, 263);
    EXPECT_EQ(strip->sortModel()->secondaryRole, 264);
    EXPECT_EQ(strip->sortModel()->tertiaryRole, 265);

    // The controller first, then the stations by number.
    ASSERT_EQ(strip->sortModel()->rowCount(), 3);
    EXPECT_EQ(tile(0).data(257).toInt(), 19);
    EXPECT_EQ(tile(1).data(259).toUInt(), stations[1]) << "Panel 1 before Panel 2";
    EXPECT_EQ(tile(2).data(259).toUInt(), stations[0]);

    ItemUnderMouse *under = engine()->itemUnderMouse();
    // The four moves below go to a station, the controller, the other station and empty space.
    // Each changes what is under the mouse, hence at least four signals; the check leaves room for
    // more.
    QSignalSpy changed(under, &ItemUnderMouse::changed);
    stripMoveTo(view->viewport(), centre(1));
    EXPECT_EQ(under->stationId(), stations[1]);
    stripKeepShot(*strip, "network_strip_hover");
    stripMoveTo(view->viewport(), centre(0));
    EXPECT_EQ(under->arrayId(), ItemUnderMouse::None) << "the controller tile clears the highlight";
    stripMoveTo(view->viewport(), centre(2));
    EXPECT_EQ(under->stationId(), stations[0]);
    // Taken once and used again for the right click on empty space, so both checks point at the
    // same spot beyond the last tile.
    const QRect last = view->visualRect(tile(2));
    stripMoveTo(view->viewport(), QPoint(last.right() + 40, last.center().y()));
    EXPECT_EQ(under->arrayId(), ItemUnderMouse::None) << "empty space clears it too";
    EXPECT_GE(changed.count(), 4);

    // Emits the view's own menu signal instead of sending a mouse press, so the test covers the
    // strip's answer to the signal at that position. The position is in the same viewport
    // coordinates as the tile centres.
    auto rightClick = [view](const QPoint &at) {
        return stripMenuOpenedBy([view, at] { emit view->customContextMenuRequested(at); });
    };
    EXPECT_TRUE(rightClick(centre(0)).startsWith(QStringLiteral("Change controller...|"))) << "the network menu";
    EXPECT_TRUE(rightClick(centre(1)).startsWith(QStringLiteral("Edit interface...|"))) << "the station menu";
    EXPECT_TRUE(rightClick(QPoint(last.right() + 40, last.center().y())).isEmpty()) << "nothing on empty space";
}

TEST_F(NetworkStrip, SelectionMirroredBothWaysWithoutEchoAndAStyleChange)
{
    LumekSelectionManager *selection = engine()->selectionManager();
    SelectionModelBridge *bridge = inWindow->selectionBridge();
    SpaceChildSortModel *rows = inWindow->sortModel();
    // Matches the array number as well as the id, because ids are counted within an array and the
    // controller's id 0 could equal a device's. An unknown device gives an invalid index, which
    // can equal no selected row.
    auto rowOfDevice = [rows](ObjectId device) {
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, 0).data(257).toInt() == 20 && rows->index(r, 0).data(258).toUInt() == device)
                return rows->index(r, 0);
        return QModelIndex();
    };
    // From the plan: through the main window's forwarding to the tiles.
    selection->selectRemoteDevice(devices[0], SelectionManager::Replace);
    QCoreApplication::processEvents();
    ASSERT_EQ(bridge->selectedRows().size(), 1);
    EXPECT_EQ(bridge->selectedRows()[0], rowOfDevice(devices[0]));
    // Add keeps the first device beside the second, so two rows are expected, where Replace would
    // leave one.
    selection->selectRemoteDevice(devices[1], SelectionManager::Add);
    QCoreApplication::processEvents();
    EXPECT_EQ(bridge->selectedRows().size(), 2);

    // From the view, as a click selects: the manager follows and nothing
    // comes back into the view.
    QSignalSpy viewChanges(bridge, &QItemSelectionModel::selectionChanged);
    // Two device tiles are selected at this point. ClearAndSelect drops them and takes the
    // controller in a single change, so the spy sees one signal; a second would mean the manager
    // had written a change back into the view.
    bridge->select(rows->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Anything the manager sends back through the event queue gets its chance to arrive before the
    // signals are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(selection->selection(19).any());
    EXPECT_FALSE(selection->selection(20).any());
    EXPECT_EQ(viewChanges.count(), 1) << "no echo from the manager";
    ASSERT_EQ(bridge->selectedRows().size(), 1);
    EXPECT_EQ(bridge->selectedRows()[0].data(257).toInt(), 19);

    // The pointer's click on the test's own strip reaches the manager too.
    QTest::mouseClick(strip->view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(selection->selection(20).any());
    EXPECT_FALSE(selection->selection(19).any());
    stripKeepShot(*strip, "network_strip_selected");

    // A style change reloads the pictures and keeps the view.
    NetworkItemView *view = strip->view();
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(strip, &styleChange);
    // The view must be the same object after the style change, not a rebuilt one, since callers
    // hold pointers to it.
    EXPECT_EQ(strip->view(), view);
    EXPECT_TRUE(strip->delegate()->deviceImageSize(7).isValid());
    EXPECT_EQ(strip->sortModel()->rowCount(), 3);
}

namespace {

// Runs the library widget over a small model of the test's own but with the engine's real station
// painter. The armed model is kept by the painter and not by the widget, so the tests read it
// there, and TearDown has to clear it.
class StationLibraryList : public ShellProject
{
protected:
    void SetUp() override
    {
        ShellProject::SetUp();
        LumekGui *gui = LumekGui::mainWindow();
        ASSERT_NE(gui, nullptr);
        ASSERT_NE(gui->painterWidget()->findChild<StationLibraryWidget *>(), nullptr)
            << "the painter panel holds the library";
        // The built-in library holds one model: three of the test's own, by
        // the first model's key and two more.
        const QUuid first = engine()->stationLibrary()->at(0)->modelId;
        // The rows go in as Wall panel, Desk panel, Kiosk, which is not alphabetical, so the proxy
        // has to sort them: Desk panel is row 0, Kiosk row 1 and Wall panel row 2.
        for (const auto &entry : {std::make_pair("Wall panel", first), std::make_pair("Desk panel", QUuid::createUuid()),
                                  std::make_pair("Kiosk", QUuid::createUuid())}) {
            auto *item = new QStandardItem(QString::fromLatin1(entry.first));
            // The key is stored under the same role that keyOf reads back, which lets a test
            // compare the painter's key with the row clicked.
            item->setData(entry.second, 257);
            models.appendRow(item);
        }
        own = std::make_unique<StationLibraryWidget>(&models, engine()->stationPainter());
        library = own.get();
        library->resize(280, 400);
        library->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // An empty key disarms the painter, in case a test ended with a model armed.
        engine()->stationPainter()->setStationModelKey(StationModelKey());
        // The runner set by the drag test captures that test's local variables by reference, so it
        // must not stay in place once the test is over.
        TimedDrag::setRunner({});
        own.reset();
        ShellProject::TearDown();
    }
    QModelIndex row(int r) const { return library->proxy()->index(r, 0); }
    void click(int r)
    {
        QTest::mouseClick(library->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          library->view()->visualRect(row(r)).center());
        QCoreApplication::processEvents();
    }
    // Asks the delegate how it would draw the row instead of asking the view's selection. The
    // option starts with the focus flag alone, so a selected state found afterwards was put there
    // by the delegate. Each call also checks that the delegate removes the focus flag.
    bool drawnSelected(int r) const
    {
        QStyleOptionViewItem option;
        option.state = QStyle::State_HasFocus;
        static_cast<StationLibraryDelegate *>(library->view()->itemDelegate())->initStyleOption(&option, row(r));
        EXPECT_FALSE(option.state & QStyle::State_HasFocus);
        return option.state & QStyle::State_Selected;
    }
    StationModelKey keyOf(int r) const { return row(r).data(257).toUuid(); }

    // Declared before the widget that is given its address, so it also outlives the widget when
    // the members are destroyed.
    QStandardItemModel models;
    std::unique_ptr<StationLibraryWidget> own;
    StationLibraryWidget *library = nullptr;
};

} // namespace

TEST_F(StationLibraryList, SortedClicksArmAndDisarmAndADragStarts)
{
    StationPainter *painter = engine()->stationPainter();
    const int count = library->proxy()->rowCount();
    ASSERT_GE(count, 2);
    QStringList names;
    for (int r = 0; r < count; ++r)
        names << row(r).data().toString();
    QStringList sorted = names;
    // The plain string sort is a fair yardstick here because the names start with different
    // capital letters, which leaves no question of case or locale.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.first(), QStringLiteral("Desk panel"));
    EXPECT_TRUE(row(0).flags() & Qt::ItemIsDragEnabled);
    // A model added later takes its place by name.
    models.appendRow(new QStandardItem(QStringLiteral("Bar panel")));
    EXPECT_EQ(row(0).data().toString(), QStringLiteral("Bar panel"));
    // The added row is first in the proxy but still last in the source model, so it is removed by
    // its source position.
    models.removeRow(models.rowCount() - 1);
    EXPECT_EQ(library->proxy()->rowCount(), count);

    // A station selected on the plan is let go when the painter arms.
    Archive::ObjectId station = Archive::INVALID_OBJECT;
    // The id is carried out of the commit because the station has to exist in the project before
    // it can be selected.
    commit([&] { station = add(Station::ARRAY_ID, new TouchStation(*engine()->stationLibrary()->at(0))); });
    engine()->selectionManager()->selectStation(station, SelectionManager::Replace);
    QSignalSpy keys(painter, &StationPainter::stationModelKeyChanged);
    // Row 1 is armed before row 0, so the later click on row 0 tests a change from one model to
    // another and not just a first arming.
    click(1);
    EXPECT_EQ(painter->stationModelKey(), keyOf(1));
    EXPECT_FALSE(engine()->selectionManager()->selection(50).any());
    EXPECT_TRUE(drawnSelected(1));
    EXPECT_FALSE(drawnSelected(0));
    stripKeepShot(*library, "station_library_armed");

    click(0);
    EXPECT_EQ(painter->stationModelKey(), keyOf(0)) << "another model in one step";
    EXPECT_TRUE(drawnSelected(0));
    EXPECT_FALSE(drawnSelected(1));
    click(0);
    EXPECT_TRUE(painter->stationModelKey().isNull()) << "a second click disarms";
    EXPECT_FALSE(drawnSelected(0));
    // One signal each for arming row 1, changing to row 0 and disarming. Had the change passed
    // through an empty key on the way, there would be four.
    EXPECT_EQ(keys.count(), 3);

    // A drag from a row hands the row's model to the painter's drag.
    QMimeData *dragged = nullptr;
    QObject *source = nullptr;
    // The runner stands in for the real drag and only notes what it was handed. The data pointer
    // is compared with null and never followed.
    TimedDrag::setRunner([&](QMimeData *data, Qt::DropActions, QObject *from) {
        dragged = data;
        source = from;
    });
    QWidget *viewport = library->view()->viewport();
    const QPoint from = library->view()->visualRect(row(1)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // Four moves of 10 pixels carry the pointer 40 pixels from the press, well beyond Qt's usual
    // start distance for a drag. Each event has no button of its own but reports the left one as
    // held, which is how a move during a press looks.
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + QPoint(0, step * 10);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    // Released where the last move ended, so that the press does not stay open in the view.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 40));
    EXPECT_NE(dragged, nullptr);
    EXPECT_EQ(source, library->view());
    library->scrollToTop();
}

// The running main window: the Network tab and the properties panel show
// the real pages for a selected station, the controller and a space.
TEST_F(NetworkStrip, TheMainWindowShowsThePagesInTheirPlaces)
{
    LumekSelectionManager *selection = engine()->selectionManager();
    // The context is set before anything is selected, as the check on the current tab concerns the
    // context alone.
    engine()->contextManager()->setContext(StationContext);
    QCoreApplication::processEvents();
    SelectionContextWidget *tabs = gui->contextWidget()->selectionContext();
    EXPECT_EQ(tabs->tabWidget()->currentWidget(), inWindow) << "the Network tab is on show";
    PropertiesWidget *properties = gui->propertiesWidget();

    selection->selectStation(stations[0], SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_EQ(properties->currentEditorName(), QStringLiteral("StationPropertyWidget"));
    auto *stationPage = qobject_cast<StationPropertyWidget *>(properties->editor(PropertiesWidget::StationProperties));
    ASSERT_NE(stationPage, nullptr);
    // The expected text comes from the values SetUp gave devices[0], the device of stations[0]:
    // its name "90" and its type 112.
    EXPECT_EQ(stationPage->onlineLabel()->text(),
              QStringLiteral("%1 is offline.").arg(deviceModelNameWithSerial(QStringLiteral("90"), 112, 0)));
    properties->resize(300, 600);
    stripKeepShot(*properties, "main_window_station_page");

    selection->selectController(0, SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_EQ(properties->currentEditorName(), QStringLiteral("ControllerPropertyWidget"));
    stripKeepShot(*properties, "main_window_controller_page");
    inWindow->resize(900, 180);
    stripKeepShot(*inWindow, "main_window_network_tab");

    Archive::ObjectId space = Archive::INVALID_OBJECT;
    // The space is a 400 by 400 square from the origin, and the point (50, 50) handed over with it
    // lies inside. Events are handled before the space is selected, so queued updates about the
    // new object come first.
    commit([&] { space = VastelOperations::createSpace(QPointF(50, 50), QPolygonF(QRectF(0, 0, 400, 400)), 0); });
    QCoreApplication::processEvents();
    engine()->contextManager()->setContext(SpaceContext);
    selection->selectSpace(space, SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_EQ(properties->currentEditorName(), QStringLiteral("SpacePropertiesWidget"));
    stripKeepShot(*properties, "main_window_space_page");
    // The test has changed the engine's context twice, while the fixture's own TearDown only
    // empties the selection, so the context is put back here.
    engine()->contextManager()->setContext(NoContext);
}

// A station's delete takes the station and its device out of the selection;
// the undo brings both rows back unselected, and the tiles and the station
// cards show what the selection holds, as the plan and the page do. Selected
// again, the device's tile is highlighted with its station.
TEST_F(NetworkStrip, AnUndoneStationDeleteShowsItsDeviceTileAsTheSelectionHoldsIt)
{
    LumekSelectionManager *selection = engine()->selectionManager();
    selection->selectStation(stations[0], SelectionManager::Replace);
    QCoreApplication::processEvents();
    // Only the station was selected by name; that its device is selected too is the starting point
    // for the checks that follow.
    ASSERT_TRUE(selection->isSelected(RemoteDevice::ARRAY_ID, devices[0]));
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<DeleteStationCommand>(bitvector(100, stations[0]), engine())));
    QCoreApplication::processEvents();
    // Of three tiles, the controller and stations[1] remain.
    ASSERT_EQ(inWindow->sortModel()->rowCount(), 2) << "the station's tile is gone";
    EXPECT_FALSE(selection->isSelected(RemoteDevice::ARRAY_ID, devices[0])) << "the device went with its station";
    stack()->undo();
    // Queued updates are handled before the checks, so a highlight that came back late with the
    // restored rows would be caught.
    QCoreApplication::processEvents();
    ASSERT_EQ(inWindow->sortModel()->rowCount(), 3);
    EXPECT_FALSE(selection->isSelected(RemoteDevice::ARRAY_ID, devices[0]));
    EXPECT_FALSE(selection->isSelected(Station::ARRAY_ID, stations[0]));
    EXPECT_TRUE(inWindow->selectionBridge()->selectedRows().isEmpty()) << "no restored tile is highlighted";
    EXPECT_TRUE(gui->browser()->bridge(Browser::StationList)->selectedRows().isEmpty());

    selection->selectStation(stations[0], SelectionManager::Replace);
    QCoreApplication::processEvents();
    const QModelIndexList tiles = inWindow->selectionBridge()->selectedRows();
    ASSERT_EQ(tiles.size(), 1) << "the restored tile is highlighted with its station";
    // The station was selected, yet the highlighted tile is recognised by the array and id of its
    // device.
    EXPECT_EQ(tiles[0].data(NetworkModel::ArrayRole).toInt(), 20);
    EXPECT_EQ(tiles[0].data(NetworkModel::ObjectIdRole).toUInt(), devices[0]);
    EXPECT_EQ(gui->browser()->bridge(Browser::StationList)->selectedRows().size(), 1);
    inWindow->resize(900, 180);
    keepWidgetShot(*inWindow, "network_tab_after_undone_station_delete");
}

// A station renumbered past the other moves its tile there, the tile stays
// selected, and the pointer over each place finds the station now shown
// there; undo and redo move it back and forth.
TEST_F(NetworkStrip, ARenumberedStationMovesItsTileAndKeepsItsSelection)
{
    LumekSelectionManager *selection = engine()->selectionManager();
    selection->selectStation(stations[1], SelectionManager::Replace);
    QCoreApplication::processEvents();
    // Starts at row 1 to leave out the controller, so the result is the station ids from left to
    // right and can be compared for either strip.
    const auto order = [&](SystemContextWidget *w) {
        std::vector<ObjectId> out;
        for (int r = 1; r < w->sortModel()->rowCount(); ++r)
            out.push_back(w->sortModel()->index(r, 0).data(NetworkModel::StationIdRole).toUInt());
        return out;
    };
    const auto selectedStations = [&] {
        std::vector<ObjectId> out;
        for (const QModelIndex &tile : inWindow->selectionBridge()->selectedRows())
            out.push_back(tile.data(NetworkModel::StationIdRole).toUInt());
        return out;
    };
    ItemUnderMouse *under = engine()->itemUnderMouse();
    // The pointer goes to the empty bottom right corner first. This clears the earlier answer, so
    // a station reported afterwards was really found at the tile's current place.
    const auto hovered = [&](int row) {
        stripMoveTo(strip->view()->viewport(), strip->view()->viewport()->rect().bottomRight());
        stripMoveTo(strip->view()->viewport(), centre(row));
        return ObjectId(under->stationId());
    };
    // Before, the numbers read 1, 2 for stations[1], stations[0]. Giving stations[1] the number 3
    // makes them 2, 3, so stations[0] comes first.
    const std::vector<ObjectId> before{stations[1], stations[0]}, after{stations[0], stations[1]};
    ASSERT_EQ(order(inWindow), before);
    ASSERT_EQ(selectedStations(), std::vector<ObjectId>{stations[1]});

    ASSERT_TRUE(engine()->undoManager()->push(
        std::make_unique<SetStationNumberCommand>(stations[1], 3, QStringLiteral("Set Station Number"))));
    QCoreApplication::processEvents();
    EXPECT_EQ(order(inWindow), after);
    EXPECT_EQ(order(strip), after);
    EXPECT_EQ(selectedStations(), std::vector<ObjectId>{stations[1]}) << "the selection moves with the tile";
    // The pointer is tried on the test's own strip while the selected tile is read from the
    // window's, so both strips have to follow the new order.
    EXPECT_EQ(hovered(1), stations[0]);
    EXPECT_EQ(hovered(2), stations[1]);
    EXPECT_TRUE(selection->isSelected(Station::ARRAY_ID, stations[1]));

    stack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(order(inWindow), before);
    EXPECT_EQ(selectedStations(), std::vector<ObjectId>{stations[1]});
    EXPECT_EQ(hovered(1), stations[1]);
    stack()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(order(strip), after);
    EXPECT_EQ(selectedStations(), std::vector<ObjectId>{stations[1]});
}

// Clicks that mix the controller and stations, as a user makes them: the
// application keeps one kind, and the tiles show what it keeps, in the
// strip clicked and in the window's, so a later click starts from there.
TEST_F(NetworkStrip, MixedClicksShowTheKindTheSelectionKeeps)
{
    LumekSelectionManager *selection = engine()->selectionManager();
    const auto heldTiles = [](SystemContextWidget *w) {
        std::set<int> rows;
        for (const QModelIndex &tile : w->selectionBridge()->selectedRows())
            rows.insert(tile.row());
        return rows;
    };
    const auto heldDevices = [&] {
        std::set<int> rows;
        // Row 0 is skipped because it carries the controller's id, which would be looked up among
        // the devices and could match one by chance.
        for (int r = 0; r < strip->sortModel()->rowCount(); ++r)
            if (r > 0 && selection->isSelected(RemoteDevice::ARRAY_ID, tile(r).data(NetworkModel::ObjectIdRole).toUInt()))
                rows.insert(r);
        return rows;
    };
    // The steps build on one another: each starts from the selection and the range anchor left by
    // the one before. The third and fourth, for example, show Ctrl replacing the kind held instead
    // of adding to it. Reordering them or adding one in between changes what the later ones should
    // expect.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        int row;
        bool controller;
        std::set<int> devices;
    } steps[] = {
        {Qt::NoModifier, 0, true, {}},
        {Qt::ShiftModifier, 2, false, {1, 2}},
        {Qt::ControlModifier, 0, true, {}},
        {Qt::ControlModifier, 1, false, {1}},
        // The range runs from the controller to the station: the station,
        // named last, is kept.
        {Qt::ShiftModifier, 0, false, {1}},
    };
    for (const auto &step : steps) {
        QTest::mouseClick(strip->view()->viewport(), Qt::LeftButton, step.modifiers, centre(step.row));
        QCoreApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "click on tile " << step.row << " with modifiers " << int(step.modifiers));
        EXPECT_EQ(selection->isSelected(Controller::ARRAY_ID, 0), step.controller);
        EXPECT_EQ(heldDevices(), step.devices);
        // The expected tiles are the device rows, plus row 0 when the controller is held. After
        // the Shift click on tile 2 that is {1, 2}, although the range also covered the
        // controller.
        std::set<int> shown = step.devices;
        if (step.controller)
            shown.insert(0);
        EXPECT_EQ(heldTiles(strip), shown) << "the strip clicked";
        EXPECT_EQ(heldTiles(inWindow), shown) << "the window's strip";
    }
    stripKeepShot(*strip, "network_strip_mixed_clicks");

    // The keyboard's toggle names one tile alone: from the controller, Ctrl+Right
    // then Ctrl+Space takes the station in its place, in the view too.
    QTest::mouseClick(strip->view()->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
    strip->view()->setFocus();
    // With Ctrl held, the arrow moves the current tile without selecting it, and Space then
    // toggles the tile it reached. The plain click before makes the controller both the current
    // tile and the only one selected.
    QTest::keyClick(strip->view(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(strip->view(), Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(selection->isSelected(Controller::ARRAY_ID, 0));
    EXPECT_EQ(heldDevices(), std::set<int>{1});
    EXPECT_EQ(heldTiles(strip), std::set<int>{1});
    EXPECT_EQ(heldTiles(inWindow), std::set<int>{1});
}

// Without an engine, or with nothing in the list, the strip shows no tile
// and the pointer over it opens and marks nothing.
TEST(NetworkStripAlone, AnEmptyListTakesThePointerQuietly)
{
    SystemContextWidget strip(nullptr);
    strip.resize(400, 160);
    strip.show();
    QApplication::processEvents();
    EXPECT_EQ(strip.sortModel()->rowCount(), 0);
    // There is nothing to read afterwards, as no engine keeps an item under the mouse; the move
    // only has to pass without harm.
    stripMoveTo(strip.view()->viewport(), QPoint(20, 20));
    EXPECT_TRUE(stripMenuOpenedBy([&] { emit strip.view()->customContextMenuRequested(QPoint(20, 20)); }).isEmpty());
    bitvector device(1024);
    device.setBit(3, false);
    // With no engine there is no manager to forward a selection, so the change is handed to the
    // strip directly. It concerns array 20, the devices, for which the empty list has no row.
    strip.selectionAboutToChange(IdChangeSet(), IdChangeSet(IdChangeSet::Map{{20, device}}));
    EXPECT_TRUE(strip.selectionBridge()->selectedRows().isEmpty());
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(&strip, &styleChange);
    EXPECT_EQ(strip.sortModel()->rowCount(), 0);
}
