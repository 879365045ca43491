#pragma once

// The live-output wire fixture with the program's edit steps: models,
// universes and fixtures made as the patch view makes them, a static scene
// played on them, and what the controller then read, by channel.

#include "live_output_wire_support.h"

#include "engine_edit_steps.h"
#include "simulation_test_support.h"

#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/static_scene.h"

#include <functional>
#include <set>
#include <string>
#include <tuple>

namespace LiveWire {

constexpr int SLOT_OFFSET = 68, KINET_SLOT_OFFSET = 75;
constexpr quint32 NONE = 0xFFFFFFFF;

class LiveOutputEditFixture : public LiveOutputWireFixture, protected ShellTest::EngineEditSteps
{
protected:
    using LiveOutputWireFixture::engine;

    // A model of one element with three 8-bit colour functions (1, 2, 3).
    FixtureModelKey addColourModel() { return addModel(FixtureModelKey(9, 71, 0), QStringLiteral("Colour"), 3); }

    // A model of one element with `functions` 8-bit functions (1, 2, ...)
    // on consecutive channels from its start, each over its whole range
    // unless `adjust` changes them.
    FixtureModelKey addModel(FixtureModelKey key, const QString &name, quint16 functions,
                             const std::function<void(ParameterMap &)> &adjust = {})
    {
        FixtureModel model;
        model.spec.key = key;
        model.spec.name = name;
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        model.spec.geometry.clear();
        model.spec.geometry.append({0, 0});
        FixtureModelElement element;
        for (quint16 f = 1; f <= functions; ++f)
            element.parameters.insert(f, wireParameter(Parameter::Ltp8, quint16(f - 1)));
        if (adjust)
            adjust(element.parameters);
        element.patchPoints.append(PatchPointData{0, functions});
        model.elements.append(element);
        ShellTest::addProjectFixtureModel(model, db);
        return model.spec.key;
    }

    std::vector<Archive::ObjectId> addUniverses(const QList<UniverseKey> &keys)
    {
        auto command = std::make_unique<AddUniverseCommand>(engine, keys);
        AddUniverseCommand *added = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return added->createdUniverses();
    }

    static UniverseKey key(quint16 kind, quint32 number, quint16 port = 0)
    {
        UniverseKey k;
        k.kind = kind;
        k.number = number;
        k.port = port;
        return k;
    }

    // A fixture drawn into the patch at a 0-based channel, as the patch view
    // makes one; answers {fixture, element}, NONE when none was made.
    std::pair<quint32, quint32> patchNew(FixtureModelKey model, Archive::ObjectId universe, quint32 at)
    {
        auto command = std::make_unique<CreateAndPatchFixturesCommand>(model, 1, quint32(universe), at,
                                                                       PatchRecordContainer(), engine, nullptr);
        CreateAndPatchFixturesCommand *created = command.get();
        EXPECT_TRUE(push(std::move(command)));
        if (created->createdFixtures().size() != 1)
            return {NONE, NONE};
        const quint32 fixture = created->createdFixtures().front();
        const auto f = Archive::getObject<Fixture>(fixture, db);
        return {fixture, f && !f->elementIds().isEmpty() ? f->elementIds().front() : NONE};
    }

    // A static scene of three levels per element, played as Play and the
    // scene's start do it.
    void play(const std::vector<std::pair<quint32, QByteArray>> &levels)
    {
        Look look;
        for (const auto &[element, bytes] : levels)
            for (int f = 0; f < bytes.size(); ++f)
                look.appendElement(ShellTest::level(element, quint32(f + 1), uint8_t(bytes[f])));
        auto *scene = new StaticScene;
        scene->look = look;
        sceneId = add(StaticScene::ARRAY_ID, scene);
        ASSERT_TRUE(ShellTest::pressPlay(engine));
        PlaybackAPI::startScenePlayback(sceneId, PlaybackAPI::currentTime());
    }

    // The bytes of the universe's last record from event `from` on, at a
    // 0-based channel; empty while no record came.
    QByteArray sent(size_t from, const QByteArray &address, int at, int count = 3, int slotOffset = SLOT_OFFSET,
                    const char *serial = ShellTest::FakeControllerSerial) const
    {
        const auto last = latest(from, serial);
        const auto it = last.find(address);
        return it == last.end() ? QByteArray() : it->second.mid(slotOffset + at, count);
    }

    // Waits for every expectation (address, channel, bytes) to hold in the
    // records that came after now; says what was seen when they do not.
    bool wireShows(const std::vector<std::tuple<QByteArray, int, QByteArray>> &expected, std::string *why,
                   const char *serial = ShellTest::FakeControllerSerial)
    {
        const size_t from = fake.eventCount();
        const auto holds = [&] {
            for (const auto &[address, at, bytes] : expected)
                if (sent(from, address, at, bytes.size(), SLOT_OFFSET, serial) != bytes)
                    return false;
            return true;
        };
        if (NetTest::waitUntil(holds, 10000))
            return true;
        *why = std::string();
        for (const auto &[address, r] : latest(from, serial))
            *why += address.toHex().toStdString() + ": " + r.left(80).toHex().toStdString() + "\n";
        for (const auto &[address, at, bytes] : expected)
            *why += address.toHex().toStdString() + "@" + std::to_string(at) + " wanted " +
                    bytes.toHex().toStdString() + " got " +
                    sent(from, address, at, bytes.size(), SLOT_OFFSET, serial).toHex().toStdString() + "; ";
        return false;
    }

    // The addresses of the network protocols (not the controller's DMX
    // ports) that the controller saw records for over a few frames from now.
    std::set<QByteArray> addressesNow(const char *serial = ShellTest::FakeControllerSerial)
    {
        // Records of frames built before the edit may still be on their way.
        NetTest::spin(300);
        const size_t from = fake.eventCount();
        NetTest::spin(600);
        std::set<QByteArray> seen;
        for (const QByteArray &r : records(from, serial))
            if (r.left(2) != QByteArray::fromHex("0001"))
                seen.insert(wireAddress(r));
        return seen;
    }

    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
};

} // namespace LiveWire
