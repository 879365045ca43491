/*
 * Test support in two parts: a log sink that records engine lines, and a gtest fixture that opens
 * a fresh project database in a temporary folder. Tests fill the database through the add helpers,
 * each of which commits its own edit transaction, so an object is in the database as soon as its
 * helper returns. A trigger is stored first and then filed in the directory object under its sort
 * key. The fixture's database id is the state the helpers share; it is replaced on a reopen.
 */
#pragma once

// A real project database holding triggers, and a capture of engine log lines.

#include "lx_engine/io/trigger_manager.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/registrations.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace TriggersTest {

// Every engine line while alive, as (area, level, text).
class LogCapture
{
public:
    struct Line
    {
        uint32_t area;
        int32_t level;
        std::string text;
    };

    LogCapture() { Tarnix::addLogSink(&LogCapture::sink, this); }
    ~LogCapture() { Tarnix::removeLogSink(&LogCapture::sink); }

    std::vector<Line> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Takes no lock itself, because lines() locks the same non-recursive mutex; holding it here as
    // well would deadlock. The search runs on the copy that lines() returns.
    bool contains(uint32_t area, int32_t level, const std::string &text)
    {
        for (const Line &line : lines())
            if (line.area == area && line.level == level && line.text == text)
                return true;
        return false;
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const Line &line : lines())
            out.push_back(line.text);
        return out;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    // Log codes from 130 up pack area and level as 130 + area * 8 + level. Code 172 gives 42,
    // hence area 5 and level 2. Lower codes are dropped, which also keeps the unsigned subtraction
    // from wrapping.
    static void sink(uint32_t code, int64_t, const char *text, void *user)
    {
        auto *self = static_cast<LogCapture *>(user);
        if (code < 130)
            return;
        std::string line(text);
        // Trailing line ends are cut so that tests can compare the bare message.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.push_back({(code - 130) / 8, int32_t((code - 130) % 8), line});
    }

    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

// A project folder with its database open as the current one.
class TriggerProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(LxObjects::registrationCount(), 0);
        ASSERT_TRUE(folder.isValid());
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder.path(), false, "version 505");
        db = ProjectDatabase::open(settings);
        Archive::setCurrentDatabase(db);
        // file() casts object 7 of array 0 to the directory unchecked, so one has to exist before
        // the first trigger is filed. The cast gives null for a missing object as well as for one
        // of another type.
        if (!dynamic_cast<const TriggerDirectory *>(Archive::getObject(0, 7, db).get()))
            add(0, new TriggerDirectory, 7);
    }
    // The trigger manager is shared by the tests of a process, so its triggers and both callbacks
    // are reset here, before the database goes away.
    void TearDown() override
    {
        TriggerManager::instance().clear();
        TriggerManager::instance().setActionRun({});
        TriggerManager::instance().setConditionTest({});
        Archive::deleteDatabase(db);
    }

    // Saves the project, closes it and opens it again from its folder.
    void reopen()
    {
        Archive::saveDatabase(db, 0);
        Archive::deleteDatabase(db);
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder.path(), true, QByteArray());
        db = ProjectDatabase::open(settings);
        Archive::setCurrentDatabase(db);
    }

    // Takes a fresh heap object, which the caller must not delete. With the default id the
    // database picks one, and addObject writes it back into the local that is returned.
    Archive::ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object,
                          Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }

    // An action whose params[0] the tests read as a tag of what to do.
    Archive::ObjectId addAction(quint32 tag)
    {
        auto *action = new TriggerAction;
        action->action.params[0] = tag;
        return add(TriggerAction::ARRAY_ID, action);
    }

    // What addTrigger() writes into a new trigger. The module index -1 leaves the event's module
    // id untouched, and inDirectory = false stores the trigger without filing it.
    struct TriggerSetup
    {
        quint32 number = 1;
        qint32 kind = 0;
        double key = 1.0;
        bool enabled = true;
        bool stop = true;
        qint32 scopeDetail = -6;
        std::array<quint32, 8> params{};
        std::vector<quint32> conditions;
        std::vector<quint32> actions;
        int ioModuleIndex = -1;
        bool inDirectory = true;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
    };

    // A key of 0 means "use the number": setup(3, 0) files under 3.0. To file under 0 itself, set
    // the key on the returned struct.
    static TriggerSetup setup(quint32 number, qint32 kind, double key = 0)
    {
        TriggerSetup s;
        s.number = number;
        s.kind = kind;
        s.key = key ? key : number;
        return s;
    }

    Archive::ObjectId addTrigger(const TriggerSetup &setup)
    {
        auto *trigger = new Trigger;
        trigger->id = UserObjectId(setup.number, QString());
        trigger->enabled = setup.enabled;
        trigger->exclusive = setup.stop;
        trigger->event.setType(setup.kind);
        trigger->event.scopeDetail = setup.scopeDetail;
        trigger->event.params = setup.params;
        // The event type is set before this point, and the index is written only if the event then
        // has a module part.
        if (setup.ioModuleIndex >= 0 && trigger->event.ioModule.get())
            trigger->event.ioModule.get()->moduleId = quint16(setup.ioModuleIndex);
        for (quint32 c : setup.conditions)
            trigger->conditionIds.append(c);
        for (quint32 a : setup.actions)
            trigger->actionIds.append(a);
        // The id must be known before filing, so the trigger and its directory entry are two
        // separate commits.
        const Archive::ObjectId id = add(Trigger::ARRAY_ID, trigger, setup.id);
        if (setup.inDirectory)
            file(id, setup.key);
        return id;
    }

    void file(Archive::ObjectId id, double key)
    {
        Archive::EditTransaction edit(db);
        auto directory = Archive::editObject(0, 7, db);
        static_cast<TriggerDirectory *>(directory.get())->assign(id, key);
        edit.commit();
    }

    Archive::ObjectId addTimeline(quint32 number)
    {
        auto *timeline = new Timeline;
        timeline->setUserId(UserObjectId(number, QString()));
        return add(Timeline::ARRAY_ID, timeline);
    }

    QTemporaryDir folder;
    uint32_t db = 0;
};

} // namespace TriggersTest
