// A show of 1000 fixtures (reported as 1000 fixture groups), 200 scenes and 50
// tag sets: building and serialising the full documents, and the cost of the
// change detection when one thing changes or nothing does.

#include "agent/object_list_operations.h"
#include "agent/status_update.h"

#include "core/shadow.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Cirrow;

namespace {

struct Show
{
    std::map<uint32_t, SetFixtureGroupParams> fixtures;
    std::vector<OrbiskSceneProperties> scenes;
    std::vector<OrbiskTagSetProperties> tag_sets;
    Status::HardwareProperties hardware;
    Status::NetworkInterfaceMap net;
    Status::PathwayProperties pathway;

    Show()
    {
        for (uint32_t id = 1; id <= 1000; ++id)
            fixtures[id] = {id, false, "Fixture " + std::to_string(id), FixtureGroupUser};
        for (uint32_t id = 1; id <= 200; ++id)
            scenes.push_back({id, id % 20, "Scene " + std::to_string(id)});
        for (uint32_t id = 1; id <= 50; ++id) {
            OrbiskTagSetProperties set{id, "Tag set " + std::to_string(id), {}, 1, 0};
            for (uint32_t v = 1; v <= 8; ++v)
                set.values.push_back({v, "Value " + std::to_string(v)});
            tag_sets.push_back(set);
        }
        hardware.present = {Status::HwManufacturer, Status::HwModel, Status::HwSerialNumber,
                            Status::HwUptime};
        hardware.mf = "Maker";
        hardware.md = "Model";
        hardware.sn = "SN";
        net[Status::NetManagement].present = {Status::NetIfIpv4, Status::NetIfNameServers};
        net[Status::NetManagement].ipv4 = "10.0.0.2";
        net[Status::NetManagement].ns = {"10.0.0.1"};
        for (uint32_t port = 1; port <= 8; ++port)
            pathway.dmx_p[port] = {"DMX " + std::to_string(port), "", "ok", "out", true, false, port};
    }

    void apply(StatusDom &device, StatusDom &scene_dom, StatusDom &tag_dom) const
    {
        Status::update_properties(device, hardware);
        Status::update_properties(device, net);
        Status::update_properties(device, pathway);
        Status::set_version(device);
        update_properties(scene_dom, scenes);
        update_properties(tag_dom, tag_sets);
    }
};

std::string serialise(const rapidjson::Value &value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void BM_FullDocuments(benchmark::State &state)
{
    cirrow_shadow_set_thing_name("thing-1");
    const Show show;
    size_t bytes = 0;
    for (auto _ : state) {
        StatusDom device, scene_dom, tag_dom;
        for (StatusDom *dom : {&device, &scene_dom, &tag_dom})
            status_dom_init(*dom);
        show.apply(device, scene_dom, tag_dom);
        DeviceStatus::SetFixtureGroupsOperation fixtures(show.fixtures);
        std::string text = serialise(fixtures.payload());
        for (StatusDom *dom : {&device, &scene_dom, &tag_dom})
            text += generate_status_shadow_update(*dom);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FullDocuments)->Unit(benchmark::kMillisecond);

// Documents already reported; each round applies the whole show again.
void delta_round(benchmark::State &state, bool change)
{
    cirrow_shadow_set_thing_name("thing-1");
    Show show;
    StatusDom device, scene_dom, tag_dom;
    for (StatusDom *dom : {&device, &scene_dom, &tag_dom})
        status_dom_init(*dom);
    show.apply(device, scene_dom, tag_dom);
    for (StatusDom *dom : {&device, &scene_dom, &tag_dom})
        generate_status_shadow_update(*dom);
    uint32_t round = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        if (change) {
            show.scenes[round % 200].name = "Renamed " + std::to_string(round);
            show.tag_sets[round % 50].values[3].name = "Changed " + std::to_string(round);
            ++round;
        }
        show.apply(device, scene_dom, tag_dom);
        for (StatusDom *dom : {&device, &scene_dom, &tag_dom}) {
            if (status_dom_has_update(*dom))
                bytes = generate_status_shadow_update(*dom).size();
        }
    }
    state.counters["last_update_bytes"] = double(bytes);
}

void BM_DeltaOneSceneAndOneTagValueChanged(benchmark::State &state)
{
    delta_round(state, true);
}
BENCHMARK(BM_DeltaOneSceneAndOneTagValueChanged)->Unit(benchmark::kMillisecond);

void BM_DeltaNothingChanged(benchmark::State &state)
{
    delta_round(state, false);
}
BENCHMARK(BM_DeltaNothingChanged)->Unit(benchmark::kMillisecond);

} // namespace
