// The bounded string and table functions of every script state: the same
// results and errors as the reference interpreter for ordinary calls, and
// calls whose work has no bound of its own end with the owner's budget error.

#include "lx_engine/io/lua_bounds.h"
#include "lx_engine/io/script_api.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Results of "return <expression>", joined by "|", or "error: <text>".
const char SCRIPTCTL_BOUNDS_EVAL[] = R"(
local function show(ok, ...)
  if not ok then return 'error: ' .. tostring((...)) end
  local out = {}
  for i = 1, select('#', ...) do out[i] = tostring((select(i, ...))) end
  return table.concat(out, '|')
end
function evaluate(expression)
  local chunk, e = load('return ' .. expression, '=expression')
  if not chunk then return 'error: ' .. e end
  return show(pcall(chunk))
end
)";

std::vector<std::string> scriptctlBoundsReference(const std::vector<std::string> &expressions)
{
    QProcess lua;
    lua.start("lua5.3", {"-e", QString::fromUtf8(SCRIPTCTL_BOUNDS_EVAL) +
                                   "for line in io.lines() do io.write(evaluate(line), '\\n') end"});
    if (!lua.waitForStarted(10000))
        return {"lua5.3 did not start"};
    for (const std::string &expression : expressions)
        lua.write((expression + "\n").c_str());
    lua.closeWriteChannel();
    lua.waitForFinished(30000);
    std::vector<std::string> lines;
    for (const QByteArray &line : lua.readAllStandardOutput().split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

class ScriptctlBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = luaL_newstate();
        ScriptApi::openLibraries(state);
        ASSERT_EQ(luaL_dostring(state, SCRIPTCTL_BOUNDS_EVAL), LUA_OK);
    }
    void TearDown() override { lua_close(state); }
    std::string eval(const std::string &expression)
    {
        lua_getglobal(state, "evaluate");
        lua_pushstring(state, expression.c_str());
        if (lua_pcall(state, 1, 1, 0) != LUA_OK) {
            std::string text = std::string("error: ") + lua_tostring(state, -1);
            lua_pop(state, 1);
            return text;
        }
        std::string text = lua_tostring(state, -1);
        lua_pop(state, 1);
        return text;
    }
    lua_State *state = nullptr;
};

TEST_F(ScriptctlBounds, OrdinaryCallsAnswerAsTheReferenceInterpreter)
{
    const std::vector<std::string> expressions = {
        // find, plain and patterned, with positions
        "string.find('hello world', 'o w')", "string.find('hello', 'l+')", "string.find('hello', 'l', -2)",
        "string.find('hello', 'x')", "string.find('hello', '', 10)", "string.find('hello', '', 6)",
        "string.find('a.b', '.', 1, true)", "string.find('a+b', '+', 1, true)", "string.find('abc', '^b')",
        "string.find('aXb', '%u')", "string.find('a\\0b', '\\0')", "string.find('a\\0b', '%z')",
        "string.find('', '')", "string.find('abc', 'c$')", "string.find('a$c', '$c')",
        // match and captures
        "string.match('key = value', '(%w+)%s*=%s*(%w+)')", "string.match('2024-05-01', '(%d+)-(%d+)-(%d+)')",
        "string.match('hello', '()ll()')", "string.match('[[x]]', '%[(%b[])%]')", "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+')", "string.match('  trim  ', '^%s*(.-)%s*$')",
        "string.match('\"q\" or \\'s\\'', '([\"\\'])(.-)%1')", "string.match('abc', '[^%a]')",
        "string.match('a-z', '[a%-z]+')", "string.match('x]y', '[]]')", "string.match('a1_b2', '[%w_]+')",
        "string.match('hello', '.-l')", "string.match('hello', '.*l')", "string.match('aaa', 'a-b')",
        "string.match('ab', 'a?b?c?')", "string.match('hello', 'h(.)(.)')", "string.match('x', '()')",
        // gmatch
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t+1] = k .. v end "
        "return table.concat(t, ',') end)()",
        "(function() local n = 0 for _ in string.gmatch('abc', 'x*') do n = n + 1 end return n end)()",
        "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t+1] = w end "
        "return #t, t[3] end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t+1] = p end return table.concat(t) end)()",
        // gsub
        "string.gsub('hello world', 'o', '0')", "string.gsub('abc', '', '-')", "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('abc', 'b*', 'X')", "string.gsub('aaa', 'a', 'b', 2)", "string.gsub('hello', '(l)(l)', '%2%1')",
        "string.gsub('$x $y', '%$(%w+)', {x = 'one', y = 2})", "string.gsub('a b', '%w', function(c) "
        "return c:upper() end)",
        "string.gsub('a b', '%w', function() return false end)", "string.gsub('abc', '^a', 'A')",
        "string.gsub('100%', '%%', ' percent')", "string.gsub('x', 'x', '%%')",
        // rep
        "string.rep('ab', 3, ',')", "string.rep('x', 0)", "string.rep('x', -1)", "string.rep('', 5, '')",
        "#string.rep('abc', 1000)", "string.rep('ab', 1, ',')", "string.rep('abc', 7, '-=')", "string.rep('', 4, 'x')",
        "string.rep('x', 1000, 'yz')", "string.rep('hello', 33)",
        // errors of patterns and replacements
        "string.find('a', '[a')", "string.find('a', '%')", "string.find('a', '(()')", "string.find('a', '%1')",
        "string.find('a', '(a)%2')", "string.find('a', '%b')", "string.find('a', '%f')", "string.find('a', ')')",
        "string.find('a', string.rep('()', 33))", "string.find(string.rep('a', 10), string.rep('a?', 300))",
        "string.gsub('a', 'a', '%2')", "string.gsub('a', 'a', '%x')", "string.gsub('a', 'a', true)",
        "string.gsub('a', '(a)', {a = {}})", "string.gsub('abc', 'b', '%')", "string.rep('x', math.maxinteger, 'y')",
        "string.match('a', '(a')", "('x'):gsub()",
        // tables
        "(function() local t = {1, 2, 3} table.insert(t, 4) table.insert(t, 1, 0) return table.concat(t, ',') "
        "end)()",
        "table.insert({}, 5, 1)", "table.insert({}, 1, 2, 3)", "table.insert({})",
        "(function() local t = {1, 2, 3} return table.remove(t), table.remove(t, 1), #t, t[1] end)()",
        "table.remove({}, 5)", "table.remove({})", "table.remove({1}, 2)",
        "table.concat({1, 2, 3}, ', ', 2, 3)", "table.concat({1, {}, 3})", "table.concat({}, 'x')",
        "table.concat({'a', 'b'}, '', 3, 2)",
        "table.concat(table.move({1, 2, 3, 4}, 1, 3, 2), ',')", "table.concat(table.move({1, 2, 3}, 2, 3, 1), ',')",
        "table.concat(table.move({1, 2, 3}, 1, 3, 1, {}), ',')", "select('#', table.move({}, 3, 1, 1))",
        "table.unpack({1, 2, 3})", "table.unpack({1, 2, 3}, 2)", "table.unpack({1, 2, 3}, -1, 1)",
        "table.unpack({}, 1, math.maxinteger)", "select('#', table.unpack({}, 3, 1))",
        "(function() local t = {5, 3, 9, 1, 7} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {5, 3, 9, 1, 7} table.sort(t, function(a, b) return a > b end) "
        "return table.concat(t, ',') end)()",
        "(function() local t = {'b', 'a', 'c'} table.sort(t) return table.concat(t) end)()",
        "table.sort({3, 2, 1}, 5)", "table.sort(5)",
        // metamethod-backed tables
        "(function() local log = {} local p = setmetatable({}, {__index = function(_, i) return i * 10 end, "
        "__newindex = function(_, i, v) log[#log+1] = i .. '=' .. tostring(v) end, __len = function() return 3 end}) "
        "table.insert(p, 1, 'x') return table.concat(log, ' ') end)()",
        "table.concat(setmetatable({}, {__index = function(_, i) return 'v' .. i end, __len = function() return 3 "
        "end}), ',')",
        // protected calls
        "pcall(error, 'x')", "pcall(function(...) return ... end, 1, 2)", "xpcall(error, function(e) return 'h:' .. e "
        "end, 'x')",
        "xpcall(function(a, b) return a + b end, print, 2, 3)", "pcall()", "xpcall(print)",
    };
    const std::vector<std::string> reference = scriptctlBoundsReference(expressions);
    ASSERT_GE(reference.size(), expressions.size());
    for (size_t i = 0; i < expressions.size(); ++i)
        EXPECT_EQ(eval(expressions[i]), reference[i]) << expressions[i];
}

TEST_F(ScriptctlBounds, SortingOrdersLargeTablesAndSurvivesContradictoryOrders)
{
    EXPECT_EQ(eval("(function() local t = {} for i = 1, 10000 do t[i] = (i * 7919) % 10007 end table.sort(t) "
                   "for i = 2, #t do if t[i - 1] > t[i] then return false end end return #t end)()"),
              "10000");
    EXPECT_EQ(eval("(function() local t = {} for i = 1, 5000 do t[i] = i % 3 end table.sort(t, function(a, b) "
                   "return a > b end) for i = 2, #t do if t[i - 1] < t[i] then return false end end return #t end)()"),
              "5000");
    // Already sorted, reversed and all equal: no quadratic case.
    for (const char *fill : {"i", "-i", "0"})
        EXPECT_EQ(eval(std::string("(function() local t = {} for i = 1, 20000 do t[i] = ") + fill +
                       " end table.sort(t) return #t end)()"),
                  "20000");
    // An order that contradicts itself ends the call cleanly or leaves a
    // permutation; it never reads outside the range.
    for (const char *order : {"function() return true end", "function(a, b) return a <= b end",
                              "function() return math.random() < 0.5 end"}) {
        const std::string result =
            eval(std::string("(function() local t = {} for i = 1, 300 do t[i] = i % 17 end table.sort(t, ") + order +
                 ") local n = 0 for i = 1, 300 do if t[i] ~= nil then n = n + 1 end end return n end)()");
        EXPECT_TRUE(result == "300" || result.find("invalid order function for sorting") != std::string::npos)
            << order << ": " << result;
    }
}

// A meter that counts its checks and ends the call after a given number.
struct ScriptctlBoundsMeter
{
    LuaBounds::Meter meter;
    int checks = 0;
    int limit = 0;
    bool spent = false;
};

void scriptctlBoundsCheck(lua_State *state)
{
    auto *self = static_cast<ScriptctlBoundsMeter *>(LuaBounds::meterOf(state)->user);
    if (++self->checks < self->limit && !self->spent)
        return;
    self->spent = true;
    luaL_error(state, "bound reached");
}

bool scriptctlBoundsSpent(lua_State *state)
{
    return static_cast<ScriptctlBoundsMeter *>(LuaBounds::meterOf(state)->user)->spent;
}

TEST_F(ScriptctlBounds, LongCallsChargeTheMeterAndItsErrorCannotBeCaught)
{
    ScriptctlBoundsMeter bound;
    bound.meter.check = &scriptctlBoundsCheck;
    bound.meter.spent = &scriptctlBoundsSpent;
    bound.meter.user = &bound;
    LuaBounds::attach(state, &bound.meter);
    struct Case
    {
        const char *expression;
        const char *result; // part of it
        int checks;         // the bound, in looks at the clock
    };
    const Case cases[] = {
        {"string.find(string.rep('a', 300), '.-.-.-.-b')", "bound reached", 50},
        {"string.match(string.rep('a', 30), string.rep('a*', 30) .. 'b')", "bound reached", 50},
        {"string.gsub(string.rep('a', 300), '.-.-.-b', '')", "bound reached", 50},
        {"(function() for _ in string.gmatch(string.rep('a', 300), '.-.-.-b') do end end)()", "bound reached", 50},
        {"table.move({}, 1, math.maxinteger - 1, 2)", "bound reached", 50},
        {"table.insert(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), 1, 'x')",
         "bound reached", 50},
        {"table.remove(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), 1)", "bound reached",
         50},
        {"table.concat(setmetatable({}, {__index = function() return '' end}), '', 1, math.maxinteger - 1)",
         "bound reached", 50},
        {"table.unpack(setmetatable({}, {__index = function() return 1 end}), 1, 500000)", "bound reached", 50},
        {"table.sort(setmetatable({}, {__len = function() return math.maxinteger - 1 end, "
         "__index = function(_, i) return -i end, __newindex = function() end}))",
         "bound reached", 50},
        // A caught bound is handed on: the loop ends with the first one.
        {"(function() while true do pcall(string.find, string.rep('a', 300), '.-.-.-.-b') "
         "xpcall(table.move, print, {}, 1, math.maxinteger - 1, 2) end end)()",
         "bound reached", 50},
        // Nothing to repeat costs nothing, and a plain search is linear.
        {"(function() for i = 1, 100 do string.rep('', math.maxinteger) end return 'done' end)()", "done", 50},
        {"string.find(string.rep('a', 1 << 20), string.rep('a', 500 * 1024) .. 'b', 1, true)", "nil", 100000},
        {"string.find(string.rep('a', 1 << 20), string.rep('a', 500 * 1024) .. 'b')", "nil", 100000},
        {"#string.gsub(string.rep('ab', 50000), 'a', 'c')", "100000", 100000},
    };
    for (const Case &c : cases) {
        bound.checks = 0;
        bound.limit = c.checks;
        bound.spent = false;
        const auto start = std::chrono::steady_clock::now();
        const std::string result = eval(c.expression);
        EXPECT_NE(result.find(c.result), std::string::npos) << c.expression << ": " << result;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.expression;
    }

}

} // namespace
