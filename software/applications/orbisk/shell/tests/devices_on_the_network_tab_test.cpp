// The Network tab and the controller page of the running main window over
// the fake node's link: the controller assigned and found, a station given
// the serial of a panel that answers, undo and redo, Play, the project saved
// and opened again, the controller lost; and the page's project line as
// real saves make the controller's copy current and then older. Pictures
// for a look.

#include "engine_edit_steps.h"
#include "found_node.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/models/device_item_delegate.h"
#include "orbisk/models/network_model.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/context/system_context_widget.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include "tarnix_core/io/archive_project.h"

#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

// Drives the running main window against a fake controller and one fake touch panel, and checks
// what the tile strip and the controller page say after each edit, save or loss. SetUp opens a
// fresh project and looks up the strip; each test then starts the fake nodes, assigns a serial and
// reads the texts back. Edits go through push, undo and redo, so the window is tested by the same
// commands a user triggers. What depends on an answer from the network is awaited with settle,
// while effects of a command alone are checked at once.
class DevicesOnTheNetworkTab : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        // The database id and the strip are both taken after this project exists. db is not
        // refreshed when a test closes and opens the project again.
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        gui = LumekGui::mainWindow();
        ASSERT_NE(gui, nullptr);
        // The context is switched and pending events are handled before the page is looked up, so
        // the window has had its chance to react to the new context.
        engine()->contextManager()->setContext(StationContext);
        QCoreApplication::processEvents();
        strip = qobject_cast<SystemContextWidget *>(
            gui->contextWidget()->selectionContext()->page(SelectionContextWidget::NetworkTab));
        ASSERT_NE(strip, nullptr);
    }
    void TearDown() override
    {
        // The selection and the context are dropped while the project is still open, and only then
        // is it closed without saving.
        engine()->selectionManager()->clear(-1);
        engine()->contextManager()->setContext(NoContext);
        ShellTest::closeProjectUnsaved();
    }

    // The tile's title as the delegate draws it, line separator as "|".
    QString title(int row) const
    {
        // The row counts in the sort model, so titles come in the order the user sees. U+2028 is
        // the Unicode line separator; with a bar in its place a two-line title compares as one
        // plain string, a name followed by "|(77)" for example.
        CardStyle card;
        strip->delegate()->initCardStyle(card, strip->sortModel()->index(row, 0));
        return card.title.replace(QChar(0x2028), QLatin1Char('|'));
    }
    QStringList titles() const
    {
        // One entry per row, so a comparison with the whole list also catches a tile too many or
        // too few.
        QStringList out;
        for (int r = 0; r < strip->sortModel()->rowCount(); ++r)
            out << title(r);
        return out;
    }
    ControllerPropertyWidget *page() const
    {
        // The cast gives null when the editor is of another type, which is why both tests assert
        // on the result before using it.
        return qobject_cast<ControllerPropertyWidget *>(
            gui->propertiesWidget()->editor(PropertiesWidget::ControllerProperties));
    }
    void shot(const char *name)
    {
        // The fixed size keeps the pictures comparable from run to run, and the events are handled
        // before the grab so that the layout has settled.
        gui->resize(1400, 900);
        gui->show();
        QCoreApplication::processEvents();
        gui->grab().save(ShellTest::shotPath((std::string("network_tab_") + name + ".png").c_str()));
    }
    ObjectId placeStation(const QPointF &at)
    {
        auto place = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                            SpaceLocation{0, at}, engine());
        // push takes the ownership, so a plain pointer is kept to ask for the station's id once
        // the command has run. It stays valid because the undo history holds the command.
        CreateStationCommand *made = place.get();
        EXPECT_TRUE(push(std::move(place)));
        return ObjectId(made->stationId());
    }
    // The project's controller and one touch panel, answering on the link.
    bool startNodes(NetTest::FakeNode &fake, QJsonObject &controller)
    {
        // The login constants are set before the peer starts, so they are in place for the first
        // exchange with it.
        engine()->nodeController()->setLoginConstants(NetTest::testLoginConstants());
        if (!fake.startPeer())
            return false;
        fake.command(controller);
        // Serial 77 and device type 111 are what the first test relies on: a station is given that
        // serial, and the expected tile name is looked up for that type. A true result means the
        // nodes were started, not that the application has found them.
        fake.command({{"cmd", "node"}, {"serial", "77"}, {"type", "ZUN5"}, {"port", 38200}, {"version", "1.0.1"},
                      {"subnet", 24}, {"device_type", 111}, {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}});
        return true;
    }
    bool assign(const QString &serial, quint32 capacity)
    {
        return push(std::make_unique<AssignDeviceToControllerCommand>(serial, capacity, bitvector(), engine()));
    }
    template <class Ready> bool settle(Ready &&ready, int ms = 20000)
    {
        // Qt events are handled before each look at the condition, so changes that a reply has
        // queued for the models and labels are in place when it is tested.
        return NetTest::waitUntil([&] {
            QCoreApplication::processEvents();
            return ready();
        }, ms);
    }

    uint32_t db = 0;
    // Both widgets belong to the main window and are only borrowed here.
    LumekGui *gui = nullptr;
    SystemContextWidget *strip = nullptr;
};

} // namespace

// What the tiles and the page say as the controller is assigned and found,
// a station takes the serial of a panel that answers, the steps are undone
// and redone, the project plays, is saved and opened again, and the
// controller falls silent.
TEST_F(DevicesOnTheNetworkTab, TilesAndPageFollowTheDevicesThroughEditsPlaySaveAndLoss)
{
    NETTEST_IN_NAMESPACE();
    // The expected texts are built from the device model tables, type 7 for the controller and 111
    // for the panel, so a change of a model's name does not break the test.
    const QString ctl = deviceModelName(7, 0, false);
    const QString panel = deviceModelName(111, 0, false);
    const QString named = deviceModelNameWithSerial(QStringLiteral("C0FFEE"), 7, 0);
    NetTest::FakeNode fake;
    QJsonObject peer = NetTest::nodeSpec("C0FFEE");
    ASSERT_TRUE(startNodes(fake, peer));
    // The controller is selected while it is still unassigned, so its page is current from the
    // start and each later step can be read from it.
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    QCoreApplication::processEvents();
    ASSERT_EQ(gui->propertiesWidget()->currentEditorName(), QStringLiteral("ControllerPropertyWidget"));
    ControllerPropertyWidget *controllerPage = page();
    ASSERT_NE(controllerPage, nullptr);
    const QString unassignedTile = ctl + QStringLiteral("|(Unassigned)");
    const QString onlineTile = ctl + QStringLiteral("|(C0FFEE)");
    // The panel has been started too, but no station exists yet, so the controller is the only
    // tile expected.
    EXPECT_EQ(titles(), QStringList{unassignedTile});
    EXPECT_EQ(controllerPage->assignmentLabel()->text(), QStringLiteral("No %1 is assigned to the project.").arg(ctl));

    ASSERT_TRUE(assign(QStringLiteral("C0FFEE"), 1024));
    ASSERT_TRUE(settle([&] { return title(0) == onlineTile; })) << title(0).toStdString();
    // The tile and the page are waited for separately, so the test does not depend on which of
    // them updates first.
    ASSERT_TRUE(settle([&] { return controllerPage->assignmentLabel()->text() == named + QStringLiteral(" is online."); }))
        << controllerPage->assignmentLabel()->text().toStdString();
    EXPECT_EQ(controllerPage->detailValue(ControllerPropertyWidget::CapacityDetail)->text(), QStringLiteral("1024"));
    EXPECT_EQ(controllerPage->detailValue(ControllerPropertyWidget::IpAddressDetail)->text(),
              NetTest::FakeNode::PEER_ADDRESS);
    // The undo is checked without waiting: tile and page must follow the command itself. The redo
    // below may take time, as the controller has to show as online again.
    undo();
    EXPECT_EQ(titles(), QStringList{unassignedTile});
    EXPECT_EQ(controllerPage->assignmentLabel()->text(), QStringLiteral("No %1 is assigned to the project.").arg(ctl));
    // isVisibleTo asks about the caption within its page, so the answer does not depend on whether
    // the window is shown.
    EXPECT_FALSE(controllerPage->detailCaption(ControllerPropertyWidget::CapacityDetail)->isVisibleTo(controllerPage));
    redo();
    ASSERT_TRUE(settle([&] { return title(0) == onlineTile; }));

    const ObjectId first = placeStation(QPointF(100, 100));
    const ObjectId second = placeStation(QPointF(300, 100));
    ASSERT_TRUE(push(std::make_unique<SetStationSerialNumber>(engine(), second, QStringLiteral("77"))));
    // Only the second station gets the serial, so the first shows that an unassigned station keeps
    // its text. The list also needs the first built-in station model to carry the name of device
    // type 111.
    const QStringList found{onlineTile, panel + QStringLiteral("|(Unassigned)"), panel + QStringLiteral("|(77)")};
    ASSERT_TRUE(settle([&] { return titles() == found; })) << titles().join(' ').toStdString();
    EXPECT_EQ(strip->sortModel()->index(2, 0).data(NetworkModel::StationIdRole).toUInt(), second);
    undo();
    EXPECT_EQ(title(2), panel + QStringLiteral("|(Unassigned)"));
    redo();
    EXPECT_EQ(titles(), found);

    // Clicks while the project plays still reach the selection and the page.
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    // visualRect is in viewport coordinates, so the click is sent to the viewport and not to the
    // view.
    const auto click = [&](int row) {
        QTest::mouseClick(strip->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          strip->view()->visualRect(strip->sortModel()->index(row, 0)).center());
        QCoreApplication::processEvents();
    };
    click(1);
    EXPECT_TRUE(engine()->selectionManager()->isSelected(Station::ARRAY_ID, first));
    EXPECT_EQ(gui->propertiesWidget()->currentEditorName(), QStringLiteral("StationPropertyWidget"));
    click(0);
    EXPECT_TRUE(engine()->selectionManager()->isSelected(Controller::ARRAY_ID, 0));
    // A plain click replaces the selection, so the station chosen by the click before must be
    // gone.
    EXPECT_FALSE(engine()->selectionManager()->selection(Station::ARRAY_ID).any());
    EXPECT_EQ(gui->propertiesWidget()->currentEditorName(), QStringLiteral("ControllerPropertyWidget"));
    shot("playing");
    ShellTest::stopSimulation(engine());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("network.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    // Context and selection are set again for the opened project. The strip and the page are the
    // same objects as before, since they belong to the window and not to the project.
    engine()->contextManager()->setContext(StationContext);
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    ASSERT_TRUE(settle([&] { return titles() == found; })) << titles().join(' ').toStdString();
    ASSERT_TRUE(settle([&] { return controllerPage->assignmentLabel()->text() == named + QStringLiteral(" is online."); }));
    EXPECT_EQ(controllerPage->detailValue(ControllerPropertyWidget::CapacityDetail)->text(), QStringLiteral("1024"));
    shot("reopened");

    // The same spec is sent again with one key added, which silences the controller alone. Its
    // loss can be noticed only by missing answers, so the wait is longer than the usual 20
    // seconds.
    peer["silent"] = true;
    fake.command(peer);
    ASSERT_TRUE(settle([&] { return title(0) == ctl + QStringLiteral("|(C0FFEE, Offline)"); }, 30000))
        << title(0).toStdString();
    EXPECT_EQ(title(2), panel + QStringLiteral("|(77)")) << "the panel still answers";
    EXPECT_EQ(controllerPage->assignmentLabel()->text(), named + QStringLiteral(" is offline."));
    // With the controller offline there is no statement about which project it runs, so the line
    // must be empty and not keep its last text.
    EXPECT_TRUE(controllerPage->projectLabel()->text().isEmpty());
    shot("controller_lost");
}

// The controller holds this project at revision 1: each real save moves the
// project's revision, and the page's project line, its colour and the upload
// button follow without a word from the controller.
TEST_F(DevicesOnTheNetworkTab, TheProjectLineFollowsRealSaves)
{
    NETTEST_IN_NAMESPACE();
    const QString ctl = deviceModelName(7, 0, false);
    NetTest::FakeNode fake;
    QJsonObject peer = NetTest::nodeSpec("C0FFEE");
    // A QJsonObject taken out of another is a copy, so the changed config has to be put back. The
    // project's own uuid in it makes the controller count as running this project.
    QJsonObject config = peer["config"].toObject();
    config["uuid"] = Archive::databaseUuid(db).toString();
    peer["config"] = config;
    peer["identity"] = QJsonObject{{"revision", 1}};
    peer["extra"] = QJsonArray{QJsonValue(QJsonArray{"revision", "1"})};
    ASSERT_TRUE(startNodes(fake, peer));
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    ASSERT_TRUE(assign(QStringLiteral("C0FFEE"), 512));
    ControllerPropertyWidget *controllerPage = page();
    ASSERT_NE(controllerPage, nullptr);
    const QString newer = QStringLiteral("%1 is running a newer version of this project.").arg(ctl);
    ASSERT_TRUE(settle([&] { return controllerPage->projectLabel()->text() == newer; }))
        << controllerPage->projectLabel()->text().toStdString();

    QTemporaryDir folder;
    // The rows are in the order of the saves. The unsaved project is behind the controller's
    // revision 1, the first save draws level with it, and the second goes past it, so the
    // controller's copy is then the older one.
    const struct
    {
        const char *line;
        bool uploadOffered;
    } saves[] = {
        {"%1 is running this project.", false},
        {"%1 is running an older version of this project.", true},
    };
    QToolButton *upload = controllerPage->button(ControllerPropertyWidget::ProjectButton);
    for (const auto &save : saves) {
        // An edit comes before each save, so that there is a change to be saved.
        placeStation(QPointF(100, 100));
        // The first save asks where the project goes.
        AppTestSupport::ModalScript script;
        script.pick(folder.filePath(QStringLiteral("revisions.kmproj")));
        ASSERT_TRUE(app.saveProject());
        QCoreApplication::processEvents();
        SCOPED_TRACE(save.line);
        EXPECT_EQ(controllerPage->projectLabel()->text(), QString::fromLatin1(save.line).arg(ctl));
        EXPECT_EQ(upload->isVisibleTo(controllerPage), save.uploadOffered);
        // The site label serves as the reference for the normal text colour, so no colour value of
        // the theme is written here. After the first save the two colours must be equal, after the
        // second they must differ.
        EXPECT_EQ(controllerPage->projectLabel()->palette().color(QPalette::WindowText) ==
                      controllerPage->siteLabel()->palette().color(QPalette::WindowText),
                  !save.uploadOffered)
            << "the warning colour only while the copy differs";
    }
    // The controller is selected again so that the picture shows its page, whatever placing the
    // stations did to the selection.
    engine()->selectionManager()->selectController(0, SelectionManager::Replace);
    shot("older_copy");
}
