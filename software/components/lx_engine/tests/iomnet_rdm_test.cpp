/*
 * Checks the Lua table rdm from two sides: snippets run through the fixture come back as text and
 * are compared with literal strings, while C++ code fills or inspects the Rdm structures directly.
 * Several results are often joined into one string inside Lua, so that one comparison covers many
 * members. A snippet that fails comes back as its error text, and the tests search that text to
 * prove a refusal. Objects without a Lua constructor are pushed from C++ and given a global name
 * before a snippet uses them. The last test takes its reference values from tshark, so it needs
 * that program installed.
 */
#include "iomnet_test_support.h"

#include "lx_engine/io_modules/io_m_rdm.h"

#include <algorithm>
#include <set>

namespace {

using IoMNetRdm = IoMNetTest::Lua;

// The second argument of run picks the software version the snippet sees. At 2.2.1 the global is
// plain nil, so the first snippet must not index it. The second expected text is seven type names
// run together; a member that went missing would show up as "nil" in its place.
TEST_F(IoMNetRdm, PresentFromVersion230)
{
    EXPECT_EQ(run("return tostring(rdm)", SoftwareVersion(2, 2, 1)), "nil");
    EXPECT_EQ(run("return type(rdm) .. type(rdm.DeviceId.new_whole) .. type(rdm.UniverseKey.new_dmx) .. "
                  "type(rdm.DeviceInfo) .. type(rdm.DiscoveryResponse) .. type(rdm.Response) .. type(rdm.get)",
                  SoftwareVersion(2, 3, 0)),
              "tablefunctionfunctiontabletabletablefunction");
}

TEST_F(IoMNetRdm, DeviceIdTextAndBroadcast)
{
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // The parts are 16 bits of manufacturer, 32 bits of device and a sub-device that is printed
    // only when it is not zero. For example 0x12345 keeps 0x2345, -1 becomes ffffffff and 0x10003
    // leaves 3. A broadcast id needs both the manufacturer ffff and the device ffffffff:
    // set_broadcast(0x1234) fills the device but still reads as false. It also keeps the
    // sub-device, while set_id_whole(9) clears it.
    const Case cases[] = {
        {"return tostring(rdm.DeviceId.new_in_parts(0x1234, 1, 0))", "1234:00000001"},
        {"return tostring(rdm.DeviceId.new_in_parts(0x1234, 1, 2))", "1234:00000001:2"},
        // Each part is taken modulo its width.
        {"return tostring(rdm.DeviceId.new_in_parts(0x12345, -1, 0x10003))", "2345:ffffffff:3"},
        {"return tostring(rdm.DeviceId.new_whole(5))", "0000:00000005"},
        {"return tostring(rdm.DeviceId.new_whole(-1))", "ffff:ffffffff"},
        {"return tostring(rdm.DeviceId.new_whole(-1).broadcast)", "true"},
        {"return tostring(rdm.DeviceId.new_whole(5).broadcast)", "false"},
        {"local d = rdm.DeviceId.new_in_parts(1, 2, 3) d:set_broadcast(0x1234) "
         "return tostring(d) .. ' ' .. tostring(d.broadcast)",
         "1234:ffffffff:3 false"},
        {"local d = rdm.DeviceId.new_whole(7) d:set_broadcast(0xFFFF) return tostring(d.broadcast)", "true"},
        {"local d = rdm.DeviceId.new_whole(-1) d:set_id_parts(1, 2, 3) return tostring(d)", "0001:00000002:3"},
        {"local d = rdm.DeviceId.new_in_parts(1, 2, 3) d:set_id_whole(9) return tostring(d)", "0000:00000009"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(IoMNetRdm, DeviceIdEqualityAndOrder)
{
    // Ids compare by device, then sub-device, then manufacturer, which is not the order in which
    // they are printed. That is why the sort puts 0002:00000001 and 0003:00000001 ahead of
    // 0001:00000002. Equality takes the sub-device into account too, so 1, 5, 2 differs from 1, 5,
    // 3.
    EXPECT_EQ(run("local P = rdm.DeviceId.new_in_parts "
                  "local r = {} "
                  "r[#r+1] = tostring(P(1, 5, 0) < P(2, 5, 0)) "        // manufacturer decides last
                  "r[#r+1] = tostring(P(0xFFFF, 4, 0) < P(1, 5, 0)) "   // smaller device first
                  "r[#r+1] = tostring(P(9, 5, 1) < P(1, 5, 2)) "        // then the sub-device
                  "r[#r+1] = tostring(P(1, 5, 2) == P(1, 5, 2)) "
                  "r[#r+1] = tostring(P(1, 5, 2) == P(1, 5, 3)) "
                  "r[#r+1] = tostring(P(1, 5, 2) <= P(1, 5, 2)) "
                  "local t = {P(3, 1, 0), P(1, 2, 0), P(2, 1, 0)} table.sort(t) "
                  "for i, v in ipairs(t) do r[#r+1] = tostring(v) end "
                  "return table.concat(r, ' ')"),
              "true true true true false true 0002:00000001 0003:00000001 0001:00000002");
    Rdm::DeviceId a;
    // The whole number is split with its sign bits kept: -2 gives ffff for the manufacturer and
    // fffffffe for the device. That is one below the broadcast id, so a test of the manufacturer
    // alone would wrongly pass here.
    a.setWhole(-2);
    EXPECT_EQ(a.manufacturer, 0xFFFF);
    EXPECT_EQ(a.device, 0xFFFFFFFEu);
    EXPECT_FALSE(a.isBroadcast());
}

TEST_F(IoMNetRdm, UniverseKeyTextPortAndOrder)
{
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // Ports are stored from zero, but the text counts DMX and WVK outputs from one, so a port of 9
    // prints as output 10. Art-Net universes print as stored. Setting the port of a WVK key
    // replaces the output and leaves the device number alone: number 2, output 1 becomes number 2,
    // output 6. Comparing a universe key with a device id raises an error, hence the pcall that
    // returns false.
    const Case cases[] = {
        {"return tostring(rdm.UniverseKey.new_dmx(0))", "DMX output 1"},
        {"return tostring(rdm.UniverseKey.new_artnet(0))", "Art-Net universe 0"},
        {"return tostring(rdm.UniverseKey.new_wvk20(3, 0))", "WVK 20 number 3, output 1"},
        {"return tostring(rdm.UniverseKey.new_wvk10(3, 255))", "WVK 10 number 3, output 256"},
        {"local k = rdm.UniverseKey.new_dmx(4) k.port = 9 return k.port .. ' ' .. tostring(k)", "9 DMX output 10"},
        {"local k = rdm.UniverseKey.new_wvk10(2, 1) k.port = 5 return k.port .. ' ' .. tostring(k)",
         "5 WVK 10 number 2, output 6"},
        {"local k = rdm.UniverseKey.new_artnet(-1) return k.port", "-1"},
        {"return tostring(rdm.UniverseKey.new_dmx(1) == rdm.UniverseKey.new_dmx(1))", "true"},
        {"return tostring(rdm.UniverseKey.new_dmx(1) == rdm.UniverseKey.new_artnet(1))", "false"},
        {"return tostring(rdm.UniverseKey.new_wvk10(1, 0) == rdm.UniverseKey.new_wvk20(1, 0))", "false"},
        {"return tostring(rdm.UniverseKey.new_artnet(0) < rdm.UniverseKey.new_dmx(7))", "false"}, // kind first
        {"return tostring(rdm.UniverseKey.new_dmx(2) < rdm.UniverseKey.new_dmx(7))", "true"},
        // Kind 128: type code in the low bytes, the output index in the highest.
        {"return tostring(rdm.UniverseKey.new_wvk10(9, 0) < rdm.UniverseKey.new_wvk10(1, 1))", "true"},
        {"return pcall(function() return rdm.UniverseKey.new_dmx(1) < rdm.DeviceId.new_whole(1) end)", "false"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;

    // Kind 2 has neither a device number nor a port. Setting a port must leave the universe at 7,
    // because writing through it would corrupt a key whose layout is not known, and the text falls
    // back to a fixed wording.
    Rdm::UniverseKey other;
    other.kind = 2;
    other.universe = 7;
    EXPECT_EQ(other.number(), 0u);
    other.setPort(3);
    EXPECT_EQ(other.universe, 7u) << "a key of another kind has no port";
    EXPECT_EQ(other.toText(), "unknown universe");
}

TEST_F(IoMNetRdm, FunctionsAnswerNilAndCheckTheirKeys)
{
    // The locals are declared in the same chunk as each snippet, since a local would not survive
    // from one run to the next.
    const char *setup = "local id, key = rdm.DeviceId.new_whole(5), rdm.UniverseKey.new_dmx(0) ";
    struct Case
    {
        const char *code;
        const char *expected; // the result, or a part of the error
    };
    // Well-formed calls answer nil here, even when the device id given to device_info is nil. A
    // universe key is mandatory: nil or a left-out argument raises an error. In device_info(1) it
    // is the missing key that gets reported, not the number standing in the id's place. Keys of
    // the wrong class are refused by name, so an id and a universe key can't be swapped unnoticed.
    const Case cases[] = {
        {"return tostring(rdm.discover('all', key))", "nil"},
        {"return tostring(rdm.get(id, key, rdm.DEVICE_INFO, {1, 2}))", "nil"},
        {"return tostring(rdm.set(id, key, rdm.DMX_START_ADDRESS, 'x'))", "nil"},
        {"return tostring(rdm.device_info(nil, key))", "nil"},
        {"return rdm.discover('all', nil)", "nil passed to reference"},
        {"return rdm.device_info(1)", "nil passed to reference"},
        {"return rdm.discover('all', id)", "IoM.UniverseKey expected"},
        {"return rdm.get(key, key, 1, nil)", "IoM.DeviceId expected"},
        {"return rdm.get(id, key, 'x', nil)", "integer expected"},
        {"return rdm.discover({}, key)", "string expected"},
    };
    for (const Case &c : cases) {
        const std::string result = run(std::string(setup) + c.code);
        // A substring search is enough, because error texts also carry the position and the
        // argument number, which would tie the test to the wording around the message.
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.code << " gave " << result;
    }
}

TEST_F(IoMNetRdm, ErrorStatusAndParameterConstants)
{
    // Each constant is a single digit, so the joined text shows both the values and their order:
    // TIMEOUT is 1 and CHECKSUM_INVALID is 6.
    EXPECT_EQ(run("return rdm.TIMEOUT .. rdm.COLLISION .. rdm.INTERNAL_ERROR .. rdm.USER_CANCELLED .. "
                  "rdm.LENGTH_INVALID .. rdm.CHECKSUM_INVALID"),
              "123456");
    EXPECT_EQ(run("return rdm.STATUS_NONE .. rdm.STATUS_GET_LAST_MESSAGE .. rdm.STATUS_ADVISORY .. "
                  "rdm.STATUS_WARNING .. rdm.STATUS_ERROR"),
              "01234");
    EXPECT_EQ(run("return string.format('%x %x %x %x %x %x', rdm.DISC_UNIQUE_BRANCH, rdm.DEVICE_INFO, "
                  "rdm.DMX_START_ADDRESS, rdm.IDENTIFY_DEVICE, rdm.PRESET_PLAYBACK, "
                  "rdm.LANGUAGE_CAPABILITES)"),
              "1 60 f0 1000 1031 a0");
    // Assignments to constants and to functions are both refused. The read that follows proves
    // that the refused write left TIMEOUT at 1 instead of changing it before raising the error.
    EXPECT_NE(run("rdm.TIMEOUT = 9").find("read-only"), std::string::npos);
    EXPECT_NE(run("rdm.get = print").find("read-only"), std::string::npos);
    EXPECT_EQ(run("return rdm.TIMEOUT"), "1");
}

// The objects the program hands to module code: a device's information,
// read-only, and the handler slots of a discovery and of a request.
TEST_F(IoMNetRdm, DeviceInfoAndResponseObjects)
{
    // Every field gets a value that differs from its default and, where possible, from its
    // neighbours, so that two swapped fields show up in the comparison.
    Rdm::DeviceInfo info;
    info.universe.kind = 4;
    info.universe.universe = 3;
    info.id.manufacturer = 0x1234;
    info.id.device = 0x56;
    info.protocolVersion = 0x0100;
    info.modelId = 77;
    info.productCategory = 0x0101;
    info.softwareVersion = 0x01020304;
    info.currentPersonality = 2;
    info.personalityCount = 5;
    info.footprint = 12;
    info.startAddress = 101;
    info.subDeviceCount = 1;
    info.sensorCount = 3;
    info.fixtureNumber = -1;
    IoMRdmLua::pushDeviceInfo(state(), info);
    setGlobal("info");
    // Lua's table.concat takes strings and numbers only, so the id needs tostring. The 16 and 32
    // bit fields come out in decimal: 0x0100 is 256, 0x0101 is 257 and 0x01020304 is 16909060. The
    // universe 3 appears twice, once in the device text and once as the port.
    EXPECT_EQ(run("return table.concat({info.output_device, info.port, tostring(info.rdm_uid), "
                  "info.rdm_protocol_version, info.model_id, info.product_category, info.software_version, "
                  "info.footprint, info.address, info.current_personality, info.personality_count, "
                  "info.sub_device_count, info.sensor_count, info.fixture_number}, ' ')"),
              "Art-Net universe 3 3 1234:00000056 256 77 257 16909060 12 101 2 5 1 3 -1");
    EXPECT_NE(run("info.address = 5").find("read-only"), std::string::npos);
    EXPECT_EQ(run("return info.address"), "101");

    auto *discovery = new IoMRdmDiscoveryResponse(state());
    IoMRdmLua::pushDiscoveryResponse(state(), discovery);
    setGlobal("discovery");
    auto *response = new IoMRdmResponse(state());
    IoMRdmLua::pushResponse(state(), response);
    setGlobal("response");
    struct Case
    {
        const char *object, *slot;
    };
    const Case cases[] = {{"discovery", "started_handler"}, {"discovery", "device_found_handler"},
                          {"discovery", "finished_handler"}, {"discovery", "error_handler"},
                          {"response", "started_handler"},  {"response", "rx_handler"},
                          {"response", "finished_handler"},  {"response", "error_handler"}};
    // Each round checks that a slot starts as nil, gives back the very function stored in it and
    // is nil again after being cleared. Leaving it empty also keeps the slots clean for the
    // independence check below.
    for (const Case &c : cases) {
        const std::string slot = std::string(c.object) + "." + c.slot;
        EXPECT_EQ(run("local f = function() end local before = tostring(" + slot + ") " + slot + " = f " +
                      "local same = " + slot + " == f " + slot + " = nil " +
                      "return before .. ' ' .. tostring(same) .. ' ' .. tostring(" + slot + ")"),
                  "nil true nil")
            << slot;
    }
    // Each slot is its own: setting one leaves the others empty.
    EXPECT_EQ(run("discovery.device_found_handler = print "
                  "return tostring(discovery.started_handler) .. tostring(discovery.device_found_handler == print)"),
              "niltrue");
    // A misspelt or unsupported handler name raises an error instead of being stored silently and
    // then never called.
    EXPECT_NE(run("response.tx_handler = print").find("no writable member 'tx_handler'"), std::string::npos);
    EXPECT_EQ(run("return tostring(discovery):match('^DiscoveryResponse: ') ~= nil and "
                  "tostring(response):match('^Response: ') ~= nil"),
              "true");
    // No constructors: such objects come from the program only.
    EXPECT_EQ(run("return tostring(rdm.DeviceInfo.new) .. tostring(rdm.Response.new) .. "
                  "tostring(pcall(rdm.DiscoveryResponse))"),
              "nilnilfalse");
}

// The parameter ids against the E1.20 table of tshark's RDM dissector.
TEST_F(IoMNetRdm, ParameterIdsMatchTheDissector)
{
    QByteArray output;
    // The listing is tab-separated text. A failed run stops the test here, with the start of the
    // output as a hint, since nothing below makes sense without the table.
    ASSERT_EQ(IoMNetTest::runProgram("tshark", {"-G", "values"}, &output, 180000), 0) << output.left(400).constData();
    std::map<int, std::string> dissector;
    for (const QByteArray &line : output.split('\n')) {
        // Value rows have four columns: the letter V, the field name, the number and its wording.
        // Base 0 lets toInt accept a number with a 0x prefix as well as a decimal one. The wording
        // is put in upper case to match the names of the constants.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 4 && fields[0] == "V" && fields[1] == "rdm.pid")
            dissector[fields[2].toInt(nullptr, 0)] = fields[3].toUpper().toStdString();
    }
    // A lower bound catches a changed listing format, which would otherwise leave the map empty
    // and make every id below look unknown.
    ASSERT_GT(dissector.size(), 100u);

    // Where the dissector's wording differs from the constant's name.
    const std::map<std::string, std::string> wording{
        {"DISC_UNIQUE_BRANCH", "DISCOVERY UNIQUE BRANCH"},
        {"DISC_MUTE", "DISCOVERY MUTE"},
        {"DISC_UN_MUTE", "DISCOVERY UN-MUTE"},
        {"QUEUED_MESSAGE", "QUEUED MESSAGES"},
        {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", "DEVICE STATUS REPORTING THRESHOLD"},
        {"LANGUAGE_CAPABILITES", "LANGUAGE CAPABILITIES"},
        {"PERFORM_SELFTEST", "PERFORM SELF TEST"},
        {"SELF_TEST_DESCRIPTION", "SELF TEST DESCRIPTION"},
    };
    const std::vector<std::string> names{
        "DISC_UNIQUE_BRANCH", "DISC_MUTE", "DISC_UN_MUTE", "PROXIED_DEVICES", "PROXIED_DEVICE_COUNT",
        "QUEUED_MESSAGE", "STATUS_MESSAGES", "STATUS_ID_DESCRIPTION", "CLEAR_STATUS_ID",
        "SUB_DEVICE_STATUS_REPORT_THRESHOLD", "SUPPORTED_PARAMETERS", "PARAMETER_DESCRIPTION", "DEVICE_INFO",
        "PRODUCT_DETAIL_ID_LIST", "DEVICE_MODEL_DESCRIPTION", "MANUFACTURER_LABEL", "DEVICE_LABEL",
        "FACTORY_DEFAULTS", "LANGUAGE_CAPABILITES", "LANGUAGE", "SOFTWARE_VERSION_LABEL",
        "BOOT_SOFTWARE_VERSION_ID", "BOOT_SOFTWARE_VERSION_LABEL", "DMX_PERSONALITY",
        "DMX_PERSONALITY_DESCRIPTION", "DMX_START_ADDRESS", "SLOT_INFO", "SLOT_DESCRIPTION", "DEFAULT_SLOT_VALUE",
        "SENSOR_DEFINITION", "SENSOR_VALUE", "RECORD_SENSORS", "DEVICE_HOURS", "LAMP_HOURS", "LAMP_STRIKES",
        "LAMP_STATE", "LAMP_ON_MODE", "DEVICE_POWER_CYCLES", "DISPLAY_INVERT", "DISPLAY_LEVEL", "PAN_INVERT",
        "TILT_INVERT", "PAN_TILT_SWAP", "REAL_TIME_CLOCK", "IDENTIFY_DEVICE", "RESET_DEVICE", "POWER_STATE",
        "PERFORM_SELFTEST", "SELF_TEST_DESCRIPTION", "CAPTURE_PRESET", "PRESET_PLAYBACK"};
    ASSERT_EQ(names.size(), 51u);
    std::set<int> values;
    for (const std::string &name : names) {
        const std::string value = run("return rdm." + name);
        bool ok = false;
        // A constant that does not exist gives "nil" or an error text, which toInt rejects, so a
        // missing name is told apart from a wrong number.
        const int pid = QString::fromStdString(value).toInt(&ok);
        ASSERT_TRUE(ok) << name << " gave " << value;
        values.insert(pid);
        const auto found = dissector.find(pid);
        ASSERT_NE(found, dissector.end()) << name << " = " << pid << " is no E1.20 parameter id";
        const auto alias = wording.find(name);
        // Without an alias the name itself is the wording, with spaces for underscores:
        // DEVICE_INFO becomes "DEVICE INFO". An alias is used as it stands, because it may hold
        // other punctuation, as in "DISCOVERY UN-MUTE".
        std::string expected = alias != wording.end() ? alias->second : name;
        if (alias == wording.end())
            std::replace(expected.begin(), expected.end(), '_', ' ');
        EXPECT_EQ(found->second, expected) << name << " = 0x" << std::hex << pid;
    }
    EXPECT_EQ(values.size(), 51u) << "every id is distinct";
}

} // namespace
