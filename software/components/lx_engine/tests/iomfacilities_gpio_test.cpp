/*
 * Runs Lua scripts against the GPIO and serial objects of iomodules and compares the strings they
 * return. Lua globals outlive a single lua() call, so the steps of a test build on each other and
 * can't be reordered. GPIO channels accept one bound object at a time, whereas several serial
 * streams can share a port, its buffers and its closing. Changes on the module side are made
 * through iomruntimeOnIoThread, and messages are read back through LogCapture.
 */
#include "iomfacilities_test_support.h"

#include "lx_engine/io_modules/io_m_facilities.h"
#include "lx_engine/io_modules/io_m_gpio.h"

#include "lx_objects/io_module_variables.h"

namespace {

using IoMFacilitiesTest::IoMFacilityLua;
using IoMFacilitiesTest::IoMGpioLua;
using IoMFacilitiesTest::iomgpioChannel;
using IoMRuntimeTest::iomruntimeOnIoThread;
using TriggersTest::LogCapture;

TEST_F(IoMGpioLua, InputsAndOutputsBindOnceAndAnswerTheirQueries)
{
    LogCapture log;
    // Expected strings here are results joined without separators, so they have to be read piece
    // by piece: two metatable names, then "table" twice.
    EXPECT_EQ(lua("return tostring(getmetatable(din)) .. tostring(getmetatable(port)) .. "
                  "type(iomodules.gpio.DigitalInputInterface) .. type(iomodules.SerialInterface)"),
              "DigitalInputInterfaceSerialInterfacetabletable");
    // An unbound analog input has a nil level. Binding succeeds and the level becomes 0, and a
    // second object is refused the same channel: nil, true, 0, false.
    EXPECT_EQ(lua("a = iomodules.AnalogInput.new() local before = tostring(a.level) "
                  "return before .. tostring(a:bind(ain)) .. a.level .. tostring(iomodules.AnalogInput.new():bind(ain))"),
              "niltrue0false");
    // Unlike the analog level, state and held of an unbound digital input read false, not nil. The
    // bind of d1 succeeds and that of d2 fails, as din is already taken.
    EXPECT_EQ(lua("d1 = iomodules.DigitalInput.new() d2 = iomodules.DigitalInput.new() "
                  "return tostring(d2.state) .. tostring(d2.held) .. tostring(d1:bind(din)) .. tostring(d2:bind(din)) "
                  ".. tostring(d1.state) .. tostring(d1.held)"),
              "falsefalsetruefalsefalsefalse");
    EXPECT_EQ(log.texts().size(), 2u) << "each unbound query logs";
    EXPECT_TRUE(log.contains(5, 2, "Queried state of unbound DigitalInput"));
    // Closing the holder frees the channel, so the object refused before can now bind it.
    EXPECT_EQ(lua("d1:close() return tostring(d2:bind(din))"), "true");
    // A state written before binding isn't kept: it reads back false. After the bind the same
    // assignment takes effect.
    EXPECT_EQ(lua("o = iomodules.DigitalOutput.new() o.state = true local unbound = tostring(o.state) "
                  "o:bind(dout) o.state = true return unbound .. tostring(o.state)"),
              "falsetrue");
    EXPECT_TRUE(log.contains(5, 2, "Queried state of unbound DigitalOutput"));
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // Binding nil raises an error with a fixed text. A resource of the wrong kind, a plain number
    // and a write to the read-only level raise errors too, where the "false" is the first result
    // of pcall.
    const Case cases[] = {
        {"return select(2, pcall(d1.bind, d1, nil))", "nil passed to reference"},
        {"return pcall(d1.bind, d1, dout)", "false"},
        {"return pcall(d1.bind, d1, 4)", "false"},
        {"return pcall(o.bind, o, port)", "false"},
        {"return pcall(function() a.level = 3 end)", "false"},
        {"return type(iomodules.AnalogInput.new)", "function"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lua(c.code), c.expected) << c.code;
    // For software version 1.0.0 the type isn't offered to scripts at all.
    EXPECT_EQ(lua("return type(iomodules.DigitalInput)", SoftwareVersion(1, 0, 0)), "nil");
}

// Binding x to din2 doesn't release din, so after x:close() the probe gets din2 (true) but not din
// (false). The channel din returns only when x is collected. The collector is run twice because
// Lua finalises an object in one cycle and frees it in a later one.
TEST_F(IoMGpioLua, BindingsBelongToTheObjectThatMadeThem)
{
    // An object that bound A and then B: close unbinds B only.
    EXPECT_EQ(lua("x = iomodules.DigitalInput.new() x:bind(din) x:bind(din2) x:close() "
                  "local probe = iomodules.DigitalInput.new() "
                  "return tostring(probe:bind(din2)) .. tostring(probe:bind(din))"),
              "truefalse");
    // A closed object's later close leaves another object's binding alone.
    EXPECT_EQ(lua("y = iomodules.AnalogInput.new() y:bind(ain) y:close() "
                  "z = iomodules.AnalogInput.new() z:bind(ain) y:close() return tostring(z.level)"),
              "0");
    // Collected objects give their bindings back, A and B alike.
    EXPECT_EQ(lua("x = nil collectgarbage() collectgarbage() local again = iomodules.DigitalInput.new() "
                  "return tostring(again:bind(din))"),
              "true");
}

TEST_F(IoMGpioLua, InputChangesReachTheBoundObjectsHandlersOnly)
{
    LogCapture log;
    // Assigning a string as held_handler doesn't stop the script. It is only logged, and d keeps
    // working without that handler.
    lua("seen = {} i = iomodules.AnalogInput.new() i:bind(ain) "
        "i.level_changed_handler = function(level) seen[#seen + 1] = 'level ' .. level end "
        "d = iomodules.DigitalInput.new() d:bind(din) "
        "d.state_changed_handler = function(on) seen[#seen + 1] = 'state ' .. tostring(on) end "
        "d.held_handler = 'nope'");
    iomruntimeOnIoThread([] {
        IoMGpioService &gpio = *IoModulesAPI::gpio();
        gpio.changeAnalogLevel(iomgpioChannel<AnalogInputResource>(1, 0, 3).value<AnalogInputResource>(), 200);
        // The value 1 switches the state on and calls the state handler. The value 2 that follows
        // sets held without a second state call, so seen gains one entry from these two changes.
        gpio.changeDigitalInput(iomgpioChannel<DigitalInputResource>(1, 0, 4).value<DigitalInputResource>(), 1,
                                false);
        gpio.changeDigitalInput(iomgpioChannel<DigitalInputResource>(1, 0, 4).value<DigitalInputResource>(), 2,
                                false);
    });
    EXPECT_EQ(lua("return table.concat(seen, ',') .. '|' .. i.level .. tostring(d.held)"),
              "level 200,state true|200true");
    EXPECT_TRUE(log.contains(5, 2, "DigitalInput held_handler must be a function."));
    lua("i = nil collectgarbage() collectgarbage()");
    iomruntimeOnIoThread([] {
        // The collected object's binding is gone: nothing is called.
        IoModulesAPI::gpio()->changeAnalogLevel(
            iomgpioChannel<AnalogInputResource>(1, 0, 3).value<AnalogInputResource>(), 7);
    });
    // Still the two entries from before: the level change to 7 added none.
    EXPECT_EQ(lua("return #seen"), "2");
}

TEST_F(IoMGpioLua, SerialStreamsShareTheBuffersOfTheirResource)
{
    LogCapture log;
    // The second bind returns false, yet s2 is attached to the port all the same, as the next
    // steps show by opening and using it. The -1 is the result of writing before the port is open.
    EXPECT_EQ(lua("s1 = iomodules.Serial.new() s2 = iomodules.Serial.new() "
                  "return tostring(s1.at_end) .. s1.bytes_available .. tostring(s1:bind(port)) .. "
                  "tostring(s2:bind(port)) .. s1:write_string('x')"),
              "true0truefalse-1")
        << "not open yet: writes refused";
    // Adding APPEND_MODE makes open fail, and the plain mode then succeeds for both streams. s1
    // writes 10 bytes, s2 sees the same 10 pending, and a read of at most 0 bytes gives length 0,
    // hence "10100" at the end.
    EXPECT_EQ(lua("local m = iomodules.Stream return tostring(s1:open(m.READ_WRITE_MODE | m.APPEND_MODE)) .. "
                  "tostring(s1:open(m.READ_WRITE_MODE)) .. tostring(s2:open(m.READ_WRITE_MODE)) .. "
                  "s1:write_string('0123456789') .. s2.bytes_to_write .. #s1:read_line_bytes(0)"),
              "falsetruetrue10100");
    EXPECT_TRUE(log.contains(5, 2, "Serial: Unsupported open mode"));
    refresh(1);
    EXPECT_EQ(lua("return s1.bytes_to_write"), "0") << "each refresh discards pending output";
    EXPECT_EQ(lua("closed = '' s1.about_to_close_handler = function() closed = closed .. '1' end "
                  "s2.about_to_close_handler = function() closed = closed .. '2' end s2:close() return closed"),
              "12") << "closing either closes the resource for both";
    // Rebinding leaves the first resource open.
    EXPECT_EQ(lua("s3 = iomodules.Serial.new() s3:bind(port2) s3:bind(port) "
                  "return tostring(iomodules.Serial.new():bind(port2))"),
              "false");
    // A GPIO input is no serial resource, so the bind raises an error even on a stream that has
    // been bound before.
    EXPECT_EQ(lua("return pcall(s1.bind, s1, din)"), "false");
    EXPECT_EQ(lua("return select(2, pcall(s1.bind, s1, nil))"), "nil passed to reference");
    EXPECT_EQ(lua("s4 = iomodules.Serial.new() s4:bind(port2) s4 = nil collectgarbage() collectgarbage() "
                  "return tostring(iomodules.Serial.new():bind(port2))"),
              "true")
        << "a stream closes its bound resource when collected, even one it shared";
    iomruntimeOnIoThread([] { EXPECT_TRUE(IoModulesAPI::serialPorts()->isOpen({2, 1})); });
}

TEST_F(IoMGpioLua, AStreamClosedFromACloseHandlerHearsTheCloseOnce)
{
    LogCapture log;
    // The first script has the two handlers close each other's stream. In the second, a closes
    // itself again and b drops its last reference and is collected while its own handler runs.
    // Without a guard against re-entry, either could call a handler twice or recurse without end.
    const char *handlers[] = {
        "a.about_to_close_handler = function() seen = seen .. 'a' b:close() end "
        "b.about_to_close_handler = function() seen = seen .. 'b' a:close() end",
        "a.about_to_close_handler = function() seen = seen .. 'a' a:close() end "
        "b.about_to_close_handler = function() seen = seen .. 'b' b = nil collectgarbage() collectgarbage() end",
    };
    for (const char *handler : handlers) {
        lua("a = iomodules.Serial.new() b = iomodules.Serial.new() a:bind(port) b:bind(port) seen = ''");
        lua(handler);
        // "ab" means that each handler ran once, a's before b's. The "true" shows that the port is
        // free again, since a new stream is its first holder.
        EXPECT_EQ(lua("a:close() return seen .. ' ' .. tostring(iomodules.Serial.new():bind(port))"), "ab true")
            << handler;
        // Also collects the temporary stream that the check above bound to the port, so the next
        // round starts with the port free.
        lua("a = nil b = nil collectgarbage() collectgarbage()");
    }
    // Covers both rounds: a close handler that was called once but led to a logged message would
    // still pass the "ab" check.
    size_t failed = 0;
    for (const auto &line : log.lines())
        failed += line.text.find("about to close handler") != std::string::npos;
    EXPECT_EQ(failed, 0u);
}

} // namespace
