/*
 * Gives the element tests a running engine and a fixture whose answers they can set. SetUp fills a
 * new database and commits it before the engine loads, and TearDown goes back in reverse order.
 * FakeFixture answers the parameter code from public members, which tests write before a refresh
 * and read after it, while channel() and level() build the descriptions and levels that go in.
 */
#pragma once

// A real project database with the built-in curve sets loaded into the
// engine, playbacks whose time the test sets, and a fixture element stand-in.

#include "playback_project.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace ElementsTest {

class Curves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        {
            // The inner block ends the transaction before the engine reloads, so the curves, paths
            // and effect tables are committed by then.
            Archive::EditTransaction edit(db);
            ensureDefaultDimmerCurves(db);
            ensureDefaultCrossfadePaths(db);
            ensureDefaultFxTables(db);
            edit.commit();
        }
        PlaybackEngine::instance().reload(QString(), false);
        driver = std::make_unique<EngineFrameDriver>(PlaybackEngine::instance());
    }
    void TearDown() override
    {
        // The driver works on the engine and the engine on the database, so each goes before the
        // thing it uses.
        driver.reset();
        PlaybackEngine::instance().unload();
        Archive::deleteDatabase(db);
    }

    // One engine frame; the playbacks' positions follow the caller's clock.
    void frame(uint64_t ms) { driver->runFrame(ms); }

    uint32_t db = 0;
    std::unique_ptr<EngineFrameDriver> driver;
};

class FakeFixture : public PlayFixContext
{
public:
    uint32_t flags() const override { return fixtureFlags; }
    int32_t fixtureObjectId() const override { return objectId; }
    bool hueComponentsEmpty() const override { return hueMapEmpty; }
    bool hasHueTable(uint32_t functionId) const override { return hueFunctions.count(functionId) != 0; }
    bool intensityTouched() const override { return touched; }
    void setIntensityTouched() override { touched = true; }
    // Levels pass through here and through masteredLevel unchanged, so the outputs a test expects
    // follow from the parameter alone.
    int32_t scaleValue(int32_t value, bool) const override { return value; }
    int32_t masteredLevel(int32_t value) const override { return value; }
    void setScale(uint32_t value) override { scale = value; }
    // A function without an entry reads 0, and operator[] adds that entry to the map.
    uint16_t hueComponent(uint32_t functionId) override { return hueLevels[functionId]; }
    uint32_t lumaWeight(int colour) const override { return luma[size_t(colour)]; }
    PlayParam *param(uint32_t functionId) override
    {
        const auto it = params.find(functionId);
        return it == params.end() ? nullptr : it->second;
    }

    uint32_t fixtureFlags = 0;
    int32_t objectId = 7;
    bool hueMapEmpty = false;
    std::set<uint32_t> hueFunctions;
    bool touched = false;
    uint32_t scale = 0;
    std::map<uint32_t, uint16_t> hueLevels;
    // The weights add up to 0x10000. The last is one larger because three times 0x5555 is only
    // 0xFFFF.
    std::array<uint32_t, 3> luma{{0x5555, 0x5555, 0x5556}};
    std::map<uint32_t, PlayParam *> params;
};

inline ChannelDescription channel(bool sixteenBit, uint16_t defaultValue = 0, uint16_t defaultPath = 1)
{
    ChannelDescription d;
    d.sixteenBit = sixteenBit;
    d.defaultValue = defaultValue;
    d.defaultPath = defaultPath;
    d.range.low = 0;
    // max() is read after sixteenBit is set, since the top of the range follows from the width.
    d.range.high = d.max();
    return d;
}

inline Lkel level(quint8 function, quint16 value, quint8 path = 1)
{
    Lkel e(function, value);
    e.setSourceFlags(path);
    return e;
}

} // namespace ElementsTest
