#pragma once

// A new project with the fake controller bound as its controller, and what
// that controller read of the program's live output: the full records by
// universe address, and the stop form. Callers run in their own network
// namespace.

#include "live_controller_support.h"
#include "shell_test_support.h"

#include "found_node.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"

#include "hardware/controller_network/net_message.h"

#include "lx_engine/playback/output_live.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QAction>
#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace LiveWire {

constexpr int RECORD_OFFSET = 28;
constexpr int SLOTS = 512;

// Which universe a record is for: its kind and its address fields.
inline QByteArray wireAddress(const QByteArray &record)
{
    const uint16_t kind = uint16_t((uint8_t(record[0]) << 8) | uint8_t(record[1]));
    return record.left(2) + record.mid(66, kind == UniverseKey::Kinet ? 9 : 2);
}

// A function over its whole range, as fixture libraries give an 8- or
// 16-bit one.
inline Parameter wireParameter(Parameter::Type type, quint16 offset)
{
    Parameter p;
    p.type = type;
    p.offset = offset;
    ParamRange all;
    all.low = 0;
    all.high = p.fullScale();
    p.ranges.append(all);
    return p;
}

// The address of a universe numbered on its protocol, as wireAddress gives it.
inline QByteArray numberedAddress(quint16 kind, quint16 number)
{
    QByteArray address(4, '\0');
    address[0] = char(kind >> 8);
    address[1] = char(kind);
    address[2] = char(number >> 8);
    address[3] = char(number);
    return address;
}

// Full records (not the short stop form) one controller saw from event
// `from` on, each sent for the project.
inline std::vector<QByteArray> fullRecords(const NetTest::FakeNode &fake, const QUuid &project, size_t from,
                                           const char *serial = ShellTest::FakeControllerSerial)
{
    std::vector<QByteArray> out;
    const auto &events = fake.events();
    for (size_t i = from; i < events.size(); ++i) {
        const QJsonObject &e = events[i];
        if (e.value("event") != QLatin1String("tcp") || e.value("type").toInt() != NetMessage::LIVE_OUTPUT ||
            e.value("serial") != QLatin1String(serial))
            continue;
        const QByteArray m = QByteArray::fromHex(e.value("hex").toString().toLatin1());
        if (m.size() != RECORD_OFFSET + OutputLive::PACKET_SIZE)
            continue;
        // The header with its length and type, then the open project.
        EXPECT_EQ(m.left(12).toHex(), QByteArrayLiteral("93817f5d00000267" "00240000"));
        EXPECT_EQ(m.mid(12, 16), project.toRfc4122());
        out.push_back(m.mid(RECORD_OFFSET));
    }
    return out;
}

class LiveOutputWireFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        engine = app.engine();
        db = Archive::currentDatabaseId();
        uuid = Archive::databaseUuid(db);
    }
    void TearDown() override
    {
        if (engine && engine->liveOutputManager())
            engine->liveOutputManager()->liveOutputAction()->setChecked(false);
        LumekApp &app = ShellTest::app();
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    // The controller on the link, set up for this project, until Live
    // Output is available.
    void connectController() { ASSERT_TRUE(ShellTest::connectFakeController(engine, fake, uuid, db)); }

    Archive::ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object,
                          Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }

    std::vector<QByteArray> records(size_t from, const char *serial = ShellTest::FakeControllerSerial) const
    {
        return fullRecords(fake, uuid, from, serial);
    }

    // The stop form, naming this project, that the controller saw from
    // event `from` on; `at` takes the event index of the last one.
    size_t stopsSince(size_t from, size_t *at = nullptr) const
    {
        size_t n = 0;
        const auto &events = fake.events();
        for (size_t i = from; i < events.size(); ++i) {
            const QJsonObject &e = events[i];
            if (e.value("event") == QLatin1String("tcp") && e.value("type").toInt() == NetMessage::LIVE_OUTPUT) {
                const QByteArray m = QByteArray::fromHex(e.value("hex").toString().toLatin1());
                const bool stop = m.size() == 30 && m.left(12).toHex() == QByteArrayLiteral("93817f5d0000001e00240000") &&
                                  m.mid(12, 16) == uuid.toRfc4122() && m.mid(RECORD_OFFSET) == QByteArray::fromHex("ffff");
                n += stop;
                if (stop && at)
                    *at = i;
            }
        }
        return n;
    }

    // The last record of each universe, by address.
    std::map<QByteArray, QByteArray> latest(size_t from, const char *serial = ShellTest::FakeControllerSerial) const
    {
        std::map<QByteArray, QByteArray> last;
        for (const QByteArray &r : records(from, serial))
            last[wireAddress(r)] = r;
        return last;
    }

    LumekAppEngine *engine = nullptr;
    uint32_t db = 0;
    QUuid uuid;
    NetTest::FakeNode fake;
};

} // namespace LiveWire
