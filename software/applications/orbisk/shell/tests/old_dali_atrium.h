#pragma once

// An old project whose DALI line a controller drives, as the streams before
// 380 hold it; shared by the tests that open it.
#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "old_project_support.h"
#include "shell_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include "tarnix_core/io/archive_project.h"

#include "hardware/controller_actions/dali_controller.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace OldFiles {

// An atrium lit by one DALI line that a touch-screen controller drives:
// three dimmers, the first two on short addresses 0 and 2 of the line's own
// list (1 empty), the third not on the line; the line's groups "Stairs" (0
// and 2) and "Cafe" (2); a static scene "Evening" that sets the stairs to
// 200 and 100 with the fade code of 2 s.
struct Atrium
{
    quint16 version;
    quint8 controllerKind = 3;
    quint32 controllerLink = 0; // the DALI line the controller drives
    bool gateway = false;       // a DALI gateway of a second controller drives the line too
    std::vector<quint32> elements{0, 1, 2};
    std::vector<OldBallastSettings> settings{
        {10, 200, 150, 100, 4, 9, 0}, {20, 180, 120, 90, 2, 7, 0}, DefaultBallastSettings};

    OldProject project() const
    {
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] =
            arrayFile(version, {{0, ProjectProperties::TYPE_CODE, propertiesBody(version, OldProperties())}});
        std::vector<Slot> controllers{
            {0, Controller::TYPE_CODE,
             daliControllerBody(version, controllerKind, 1, QStringLiteral("Atrium panel"), controllerLink)}};
        if (gateway) {
            controllers.push_back({1, Controller::TYPE_CODE,
                                   daliControllerBody(version, 7, 2, QStringLiteral("Cafe"), 0xFFFFFFFF)});
            old.files[QStringLiteral("remote_device.wrel")] =
                arrayFile(version, {{0, RemoteDevice::TYPE_CODE, daliGatewayBody(version, 1, 0)}});
        }
        old.files[QStringLiteral("controller.wrel")] = arrayFile(version, controllers);
        old.files[QStringLiteral("dali_interface.wrel")] = arrayFile(
            version,
            {{0, DaliInterface::TYPE_CODE,
              daliInterfaceBody(version, 1, QStringLiteral("Atrium line"), {{0, 0}, {NoOldId, 0}, {1, 0}},
                                {{0, QStringLiteral("Stairs"), {0, 2}}, {5, QStringLiteral("Cafe"), {2}}})}});
        old.files[QStringLiteral("fixture_model.wrel")] = arrayFile(
            version,
            {{0, FixtureModel::TYPE_CODE,
              daliModelBody(version, 70, QStringLiteral("DALI dimmer"), {0}, 1, version < 166 ? 1 : 0)}});
        std::vector<Slot> fixtures, elementSlots;
        for (quint32 f = 0; f < 3; ++f) {
            fixtures.push_back({f, Fixture::TYPE_CODE,
                                daliFixtureBody(version, 0, f + 1, QStringLiteral("Dimmer %1").arg(f + 1),
                                                {elements[f]}, settings[f])});
            elementSlots.push_back(
                {elements[f], FixtureElement::TYPE_CODE, fixtureElementBody(version, f, 0)});
        }
        old.files[QStringLiteral("fixture.wrel")] = arrayFile(version, fixtures);
        old.files[QStringLiteral("fixture_element.wrel")] = arrayFile(version, elementSlots);
        old.files[QStringLiteral("static_scene.wrel")] =
            arrayFile(version, {{0, StaticScene::TYPE_CODE,
                                 daliStaticSceneBody(version, 1, QStringLiteral("Evening"), 200,
                                                     {{0, {{0, 200}}, 4}, {1, {{0, 100}}, 4}})}});
        if (version < 300) {
            // The fixed groups of those versions: group 0 lists the old
            // group 3.
            const quint64 oldGroup3 = 3 | (quint64(3) << 16);
            old.files[QStringLiteral("group.wrel")] = arrayFile(
                version,
                {{0, Group::TYPE_CODE, oldGroupBody(version, 0, QStringLiteral("All Groups"), {oldGroup3})},
                 {1, Group::TYPE_CODE, oldGroupBody(version, 0, QStringLiteral("All Fixtures"), {})},
                 {3, Group::TYPE_CODE, oldGroupBody(version, 0, QStringLiteral("All DALI"), {})}});
        }
        return old;
    }
};

// A test that opens atria: live output and the project are closed after
// each test.
class OldDaliLineTest : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    ShellTest::UnansweredModals unanswered;
    void TearDown() override
    {
        if (engine() && engine()->liveOutputManager())
            engine()->liveOutputManager()->liveOutputAction()->setChecked(false);
        ShellTest::closeProjectUnsaved();
    }

    // The atrium written as its old file and opened; the file's path.
    QString open(const Atrium &atrium) { return open(atrium.version, atrium.project()); }
    QString open(quint16 version, const OldProject &old)
    {
        const QString path = folder.path() + QStringLiteral("/atrium-%1.kmproj").arg(version);
        writeFile(path, old.pack(folder.path()));
        AppTestSupport::ModalScript script(2000);
        script.click(QStringLiteral("Ignore")).click(QStringLiteral("OK"));
        const bool opened = app.openProjectFile(path);
        EXPECT_TRUE(opened);
        if (!opened) {
            for (const auto &seen : script.seen)
                ADD_FAILURE() << seen.title.toStdString() << ": " << seen.text.toStdString() << " / "
                              << seen.informative.toStdString();
        }
        return path;
    }
    uint32_t db() const { return uint32_t(app.project()->dbId()); }

    std::vector<Archive::ObjectPtr<Universe>> daliUniverses() const
    {
        std::vector<Archive::ObjectPtr<Universe>> found;
        for (auto it = Archive::objects<Universe>(db()); it.next();) {
            if (it.current()->key().kind == UniverseKey::Dali)
                found.push_back(it.current());
        }
        return found;
    }
    // A patch entry as (element, patch point, start address, width).
    using Patch = std::tuple<quint32, quint32, quint16, quint16>;
    static std::set<Patch> patchOf(const Universe &universe)
    {
        std::set<Patch> out;
        for (const PatchRecord &r : universe.patchRecords())
            out.insert({r.first, r.second, r.third, r.fourth});
        return out;
    }
    Archive::ObjectId addObject(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db());
        return id;
    }
    // The patch page on the line shows the two ballasts at their old short
    // addresses; its picture is saved under `shotName`.
    void expectPatchPage(const QString &shotName)
    {
        PatchWidget page(engine(), nullptr, engine()->universeModel());
        page.resize(900, 480);
        page.show();
        engine()->selectionManager()->selectUniverse(daliUniverses().front()->objectId(),
                                                     SelectionManager::Replace);
        QCoreApplication::processEvents();
        EXPECT_EQ(page.universeChooser()->currentText(), QStringLiteral("DALI"));
        EXPECT_EQ(page.patchView()->geometry().channelCount, 64);
        std::vector<qint32> starts;
        for (const PatchModel::PatchRecord &record : engine()->patchModel()->records())
            starts.push_back(record.startChannel);
        EXPECT_EQ(starts, (std::vector<qint32>{0, 2}));
        const QImage shot = page.grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(shotName)));
    }
    // A ballast the fake's bus holds at a short address, in group 3 only.
    static QJsonObject ballastOnBus(int address, int random)
    {
        return QJsonObject{{"short", address}, {"random", random}, {"groups", 0x8}};
    }
    // A fixture's ballast settings as the fake reports a ballast's.
    static QJsonObject busSettings(const OldBallastSettings &s)
    {
        return QJsonObject{{"min", s[0]},     {"max", s[1]},       {"power_on", s[2]},
                           {"failure", s[3]}, {"fade_time", s[4]}, {"fade_rate", s[5]}};
    }
    // Upload Configuration run on the line to its end; the ballasts on the
    // simulated bus as the fake then holds them.
    QJsonArray uploadConfiguration(NetTest::FakeNode &fake)
    {
        DaliController *controller = engine()->daliController();
        controller->setInterface(0);
        controller->uploadConfigurationAction()->trigger();
        EXPECT_NE(controller->operation(), 0) << "the upload runs";
        EXPECT_TRUE(NetTest::waitUntil([&] { return controller->operation() == 0; }, 30000));
        const size_t from = fake.eventCount();
        fake.command(QJsonObject{{"cmd", "dali_state"}, {"serial", ShellTest::FakeControllerSerial}});
        return fake
            .waitFor([](const QJsonObject &e) { return e.value("event") == QLatin1String("dali_state"); },
                     5000, from)
            .value("ballasts")
            .toArray();
    }
    // Trigger `number` on the start of static scene `scene`, running the
    // actions; it runs once the project is saved and opened again.
    void addSceneTrigger(quint32 number, const QString &name, quint32 scene,
                         const std::vector<TriggerActionSpec> &actions)
    {
        constexpr qint32 SceneStarted = 31;
        Archive::EditTransaction edit(db());
        auto *trigger = new Trigger;
        trigger->id = UserObjectId(number, name);
        trigger->event.setType(SceneStarted);
        trigger->event.params[0] = scene;
        for (const TriggerActionSpec &spec : actions) {
            auto *action = new TriggerAction;
            action->action = spec;
            trigger->actionIds.append(quint32(addObject(TriggerAction::ARRAY_ID, action)));
        }
        const Archive::ObjectId id = addObject(Trigger::ARRAY_ID, trigger);
        auto directory = Archive::editObject(0, 7, db());
        ASSERT_TRUE(directory.isValid()) << "the project's trigger directory";
        static_cast<TriggerDirectory *>(directory.get())->assign(id, double(number));
        edit.commit();
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
};

} // namespace OldFiles
