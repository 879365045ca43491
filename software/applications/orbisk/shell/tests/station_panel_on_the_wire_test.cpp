// A touch panel's fader and colour picker on a playing hall: what the
// fixtures play, what goes out on the universe and what the plan draws, and
// the foyer beside it left alone.
#include "editing_while_simulated_fixture.h"

#include "orbisk/appengine/simulation/simulated_station_comms_interface.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"

#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include <QColor>

namespace editing_while_simulated {

class PanelOnTheWire : public EditingWhileSimulated
{
protected:
    SimulatedStationCommsInterface *openPanelIn(ObjectId space)
    {
        Archive::ObjectId station = Archive::INVALID_OBJECT;
        {
            Archive::EditTransaction edit(db);
            auto *touch = new TouchStation;
            // Clear of the fixtures, so the plan shows them whole.
            touch->location = SpaceLocation{quint32(space), QPointF(700, 300)};
            Archive::ObjectPtr<Archive::ObjectBase> handle(touch, 0, 0);
            Archive::addObject(Station::ARRAY_ID, station, handle, db);
            edit.commit();
        }
        QCoreApplication::processEvents();
        StationSimulationManager &manager = *engine()->stationSimulationManager();
        manager.openStation(station);
        return manager.comms(station);
    }
    void TearDown() override
    {
        engine()->stationSimulationManager()->closeAll();
        EditingWhileSimulated::TearDown();
    }
    // The colour fixture's three 16-bit channels on the universe.
    std::vector<int> colourBytes(const Placed &p) const
    {
        std::vector<int> bytes;
        for (int c = 0; c < 6; ++c)
            bytes.push_back(channel(universe, int(startOf.at(p.fixture)) + c));
        return bytes;
    }
};

TEST_F(PanelOnTheWire, TheHallsFaderAndColourReachItsFixturesOnly)
{
    play({hallScene, foyerScene});
    expectPlaying(bothScenesPlaying(), "both scenes");
    SimulatedStationCommsInterface *panel = openPanelIn(hall);
    ASSERT_NE(panel, nullptr);

    // The fader scales the hall's intensities: full, half of full, and the
    // half-level dimmer at a quarter.
    panel->setSpaceIntensityMaster(Touch::SpaceId(hall), 0.5);
    expectPlaying({{dimmerA, {{Intensity, 50}}, QColor(186, 186, 186)},
                   {dimmerB, {{Intensity, 25}}, QColor()},
                   red(colourA),
                   dimmer(dimmerF, 100),
                   blue(colourF)},
                  "the hall's fader at half");
    panel->setSpaceIntensityMaster(Touch::SpaceId(hall), 1.0);
    expectPlaying(bothScenesPlaying(), "the hall's fader back at full");

    // Blue picked for the hall: cyan and magenta full, yellow out, on the
    // fixture, its channels and the plan.
    const std::vector<int> foyerBefore = colourBytes(colourF);
    panel->setSpaceColourOverride(Touch::SpaceId(hall), QColor(0, 0, 255));
    expectPlaying({blue(colourA), dimmer(dimmerF, 100), blue(colourF)}, "blue picked for the hall");
    EXPECT_TRUE(ShellTest::within([&] { return colourBytes(colourA) == std::vector<int>{255, 255, 255, 255, 0, 0}; }))
        << "the hall's colour fixture on the universe";
    EXPECT_EQ(colourBytes(colourF), foyerBefore) << "the foyer's untouched";
    plan().save(QDir::temp().filePath(QStringLiteral("station_panel_blue_hall.png")));
}

} // namespace editing_while_simulated
