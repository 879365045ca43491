// A project that carries triggers, built through the model and opened
// again as a user opens a project file, with the run controls to play it.

#pragma once

#include "editing_while_simulated_fixture.h"
#include "scheduled_days_fixture.h"

#include "app_test_support.h"

#include "lx_gui/operations/default_groups.h"

#include "lx_engine/io/trigger_manager.h"
#include "lx_engine/tests/triggers_test_support.h"

#include "lx_objects/group.h"
#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <string>
#include <vector>

namespace scheduled_days {

class ProjectTriggers : public ScheduledDays
{
protected:
    static constexpr quint32 NoVariable = 0xFFFF;
    enum EventKind : qint32
    {
        Startup = 0,
        TimelineStart = 2,
        SceneStart = 31,
        SceneRelease = 32,
        AstronomicalTime = 7,
    };
    enum ConditionKind : qint32
    {
        ScriptHolds = 5,
        SceneOnstage = 15,
    };
    enum ActionKind : qint32
    {
        StartScene = 41,
        ReleaseScene = 42,
        RunScript = 11,
        EnqueueTrigger = 10,
        LogMessage = 50,
    };

    // The hall: Welcome (50 %) and Bright (100 %); the foyer: Glow (75 %).
    // No schedule: what plays beyond the Off scenes comes from triggers.
    void build() override
    {
        addHallAndFoyer();
        welcome = addScene(hall, hallDimmer, 50, QPointF(100, 400));
        bright = addScene(hall, hallDimmer, 100, QPointF(250, 400));
        glow = addScene(foyer, foyerDimmer, 75, QPointF(100, 400));
        engine()->undoManager()->projectStack()->clear();
    }

    // The static scene a space's scene plays: what scene triggers and
    // actions name.
    ObjectId contentOf(ObjectId scene) const { return ObjectId(Archive::getObject<Scene>(scene, db)->contentId); }

    struct ActionSetup
    {
        qint32 kind;
        std::vector<std::pair<int, quint32>> params;
        // The message or template bytes with their insertion points.
        QByteArray text = {};
        std::vector<TriggerWildcard> points = {};
    };
    struct TriggerSetup
    {
        quint32 number;
        qint32 kind;
        quint32 param0 = 0xFFFFFFFF;
        std::vector<ActionSetup> actions = {};
        std::vector<ObjectId> conditions = {};
        bool enabled = true;
    };

    ObjectId addAction(const ActionSetup &setup)
    {
        auto *action = new TriggerAction;
        action->action.setType(setup.kind);
        for (const auto &p : setup.params)
            action->action.params[size_t(p.first)] = p.second;
        for (const char byte : setup.text)
            action->action.serial.bytes.append(quint8(byte));
        for (const TriggerWildcard &point : setup.points)
            action->action.serial.wildcards.append(point);
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(TriggerAction::ARRAY_ID, action);
        edit.commit();
        return id;
    }

    // A trigger filed after those before it, so that the project's order
    // is the order of the calls.
    ObjectId addTrigger(const TriggerSetup &setup)
    {
        auto *trigger = new Trigger;
        trigger->id = UserObjectId(setup.number, QStringLiteral("Trigger %1").arg(setup.number));
        trigger->enabled = setup.enabled;
        trigger->event.setType(setup.kind);
        trigger->event.params[0] = setup.param0;
        for (const ActionSetup &a : setup.actions)
            trigger->actionIds.append(quint32(addAction(a)));
        for (ObjectId c : setup.conditions)
            trigger->conditionIds.append(quint32(c));
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(Trigger::ARRAY_ID, trigger);
        auto directory = Archive::editObject(0, 7, db);
        static_cast<TriggerDirectory *>(directory.get())->assign(id, double(++filed));
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }

    // Master (13), Increase (14) and Decrease Intensity (15) share their
    // parameters: target, level, fade and delay.
    static ActionSetup levelAction(qint32 kind, quint32 targetKind, quint32 target, quint32 percent,
                                   quint32 fadeMs = 0, quint32 delayMs = 0)
    {
        return {kind,
                {{0, targetKind},
                 {1, target},
                 {2, NoVariable},
                 {3, percent},
                 {4, NoVariable},
                 {5, fadeMs},
                 {6, NoVariable},
                 {7, delayMs},
                 {8, NoVariable}}};
    }

    quint32 fixtureOf(quint32 element) const
    {
        auto it = Archive::objects<Fixture>(db);
        while (it.next())
            if (it->elementIds().contains(element))
                return it->objectId();
        ADD_FAILURE() << "no fixture holds element " << element;
        return Archive::INVALID_OBJECT;
    }

    // A named group, by number, that holds the fixture of one element.
    ObjectId addGroupOf(quint32 element, quint32 number, const QString &name)
    {
        Archive::EditTransaction edit(db);
        const ObjectId group = VastelOperations::createGroup(0, number);
        auto edited = Archive::editObject<Group>(group, db);
        edited->id.setName(name);
        edited->insertMember(FixOrGroupKey(Group::FixtureMember, quint16(fixtureOf(element))).value, -1);
        edit.commit();
        QCoreApplication::processEvents();
        return group;
    }

    static ActionSetup startScene(ObjectId staticScene)
    {
        return {StartScene, {{0, quint32(staticScene)}, {1, NoVariable}}};
    }
    static ActionSetup releaseScene(ObjectId staticScene, quint32 fade = 0)
    {
        return {ReleaseScene, {{0, quint32(staticScene)}, {1, NoVariable}, {2, fade}}};
    }

    ObjectId addCondition(qint32 kind, quint32 object, bool negate = false)
    {
        auto *condition = new TriggerCondition;
        condition->condition.setType(kind);
        condition->condition.params[0] = object;
        condition->negate = negate;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(TriggerCondition::ARRAY_ID, condition);
        edit.commit();
        return id;
    }

    ObjectId addScript(quint32 number, const QString &source)
    {
        auto *script = new TriggerScript;
        script->id = UserObjectId(number, QStringLiteral("Script %1").arg(number));
        script->source = source;
        Archive::EditTransaction edit(db);
        const ObjectId id = addObject(TriggerScript::ARRAY_ID, script);
        edit.commit();
        return id;
    }
    static ActionSetup runScript(ObjectId script) { return {RunScript, {{0, quint32(script)}}}; }

    // The user number by which scripts find the static scene of a scene.
    quint32 numberOf(ObjectId scene) const
    {
        return Archive::getObject<StaticScene>(contentOf(scene), db)->id.number();
    }

    // Start Scene plays the static scene itself, beside what its space
    // plays: the spaces keep their Off scenes and the dimmers show the
    // levels.
    void expectLevels(int hallLevel, int foyerLevel, const std::string &step)
    {
        expectPlaying({hallOff, hallLevel, foyerOff, foyerLevel}, step);
    }

    // The dimmers alone, whatever scene each space names; within the
    // tolerance (percent) where a fade is read part way.
    void expectDimmers(int hallLevel, int foyerLevel, const std::string &step, int tolerance = 0)
    {
        QCoreApplication::processEvents();
        PlaybackAPI::sync();
        const auto same = [&] {
            return std::abs(percent(hallDimmer) - hallLevel) <= tolerance &&
                   std::abs(percent(foyerDimmer) - foyerLevel) <= tolerance;
        };
        within(same, 3000);
        EXPECT_TRUE(same()) << step << " at " << clock()->dateTime().toString(Qt::ISODate).toStdString() << ": hall "
                            << percent(hallDimmer) << " %, foyer " << percent(foyerDimmer) << " %, expected "
                            << hallLevel << " % and " << foyerLevel << " %";
    }

    int logged(const std::string &text)
    {
        int count = 0;
        for (const std::string &line : log.texts())
            count += line == text;
        return count;
    }
    bool loggedStart(const std::string &start)
    {
        for (const std::string &line : log.texts())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    // Every line logged since the last reset, for a failure's message.
    std::string joinedLog()
    {
        std::string all;
        for (const std::string &line : log.texts())
            all += line + " | ";
        return all;
    }

    template <class Edit> void editTrigger(ObjectId trigger, Edit &&change)
    {
        Archive::EditTransaction edit(db);
        change(*Archive::editObject<Trigger>(trigger, db));
        edit.commit();
        QCoreApplication::processEvents();
    }

    // The project saved and opened again, as a user opens a project file
    // that carries triggers: the runtime takes them when it starts.
    void reopen()
    {
        ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.path() + QStringLiteral("/triggers.kmproj")));
        db = Archive::currentDatabaseId();
        // Timelines are built again when the project opens.
        EXPECT_TRUE(within([] { return TimelineBuilder::pendingCount() == 0; }, 10000));
        engine()->undoManager()->projectStack()->clear();
    }

    void forward()
    {
        action(SimulatorActions::Forward)->trigger();
        QCoreApplication::processEvents();
    }

    void forwardTo(const QTime &time)
    {
        for (int i = 0; i < 100 && clock()->dateTime().time() < time; ++i)
            forward();
        EXPECT_EQ(clock()->dateTime().time(), time);
    }

    void stop()
    {
        action(SimulatorActions::Stop)->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    TriggersTest::LogCapture log;
    double filed = 100;
    ObjectId welcome = 0, bright = 0, glow = 0;
};

// An IO module in the project's folder: a start-up trigger runs the
// module's action, and the module's trigger starts Glow through the project
// trigger that waits for it.
class ProjectIoModuleTriggers : public ProjectTriggers
{
protected:
    static constexpr quint16 Fired = 3, Arm = 5;

    // The module's instance script names its trigger "fired" and its
    // action "arm".
    void addModule(const QByteArray &instanceScript)
    {
        const QUuid uuid = QUuid::createUuid();
        const QString folder = app.projectFolderPath() + QStringLiteral("/io_modules/") + uuid.toString();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile script(folder + QStringLiteral("/instance.lua"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(instanceScript);
        script.close();
        auto *module = new IoModule;
        module->name = QStringLiteral("Timer");
        module->package.id = uuid;
        module->package.instanceMain = QStringLiteral("instance.lua");
        module->package.ioModuleApiVersion = SoftwareVersion(2, 4, 0);
        module->configuration.templates[IoMConfiguration::TRIGGERS] = {{"fired", {}, "Fired", {}}};
        module->configuration.templates[IoMConfiguration::ACTIONS] = {{"arm", {}, "Arm", {}}};
        module->typeNumbersByIndex[IoMConfiguration::TRIGGERS] = {{0, Fired}};
        module->typeNumbersByIndex[IoMConfiguration::ACTIONS] = {{0, Arm}};
        Archive::EditTransaction edit(db);
        const ObjectId moduleId = addObject(IoModule::ARRAY_ID, module);
        auto *made = new IoMInstance;
        made->ioModuleId = quint32(moduleId);
        instance = addObject(IoMInstance::ARRAY_ID, made);
        edit.commit();

        auto *arm = new TriggerAction;
        arm->action.setType(TRIGGER_ACTION_IO_MODULE);
        arm->action.ioModule.get()->moduleId = Arm;
        arm->action.ioModule.get()->instanceId = qint32(instance);
        Archive::EditTransaction actions(db);
        const ObjectId armId = addObject(TriggerAction::ARRAY_ID, arm);
        actions.commit();
        const ObjectId startup = addTrigger({1, Startup, 0, {}});
        editTrigger(startup, [&](Trigger &t) { t.actionIds.append(quint32(armId)); });
        const ObjectId onFire = addTrigger({2, TRIGGER_IO_MODULE, 0, {startScene(contentOf(glow))}});
        editTrigger(onFire, [&](Trigger &t) {
            t.event.ioModule.get()->moduleId = Fired;
            t.event.ioModule.get()->instanceId = qint32(instance);
        });
    }

    ObjectId instance = 0;
};

} // namespace scheduled_days
