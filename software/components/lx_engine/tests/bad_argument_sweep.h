#pragma once

// Every function a script state offers, and every method and metamethod of
// the objects those functions make, called with values no script should
// pass: nil, NaN, infinities, extreme integers, empty and huge texts,
// tables, booleans and callbacks that fail. Each call fails or answers; the
// script answers true, the number of calls and the number of classes whose
// methods it called, which it keeps in SWEEP_CALLS and SWEEP_CLASSES too.
// METATABLE is the name of the function that reads an object's metatable;
// ROOTS, when the state defines it, is the table whose functions are swept
// in place of the globals; rawupvalues, when defined, gives the upvalues of
// a function, so that methods behind an __index closure and setters behind
// a __newindex closure are reached; OBJECTS, when defined, lists objects the
// state's functions cannot make themselves, whose methods are swept too.

#include <lua.hpp>

#include <string>

namespace BadArgumentSweep {

// The metatable of any value, past a lock.
inline int rawMetatable(lua_State *state)
{
    if (!lua_getmetatable(state, 1))
        lua_pushnil(state);
    return 1;
}

// Every upvalue of a function.
inline int rawUpvalues(lua_State *state)
{
    int count = 0;
    while (lua_getupvalue(state, 1, count + 1))
        ++count;
    return count;
}

inline std::string script(const std::string &metatable)
{
    std::string text = R"(
local bad = {n = 14, nil, 0/0, math.huge, -math.huge, math.maxinteger, math.mininteger, -1, 0, 2^31,
  '', string.rep('%s', 300), {}, true, function() error('callback') end}
local standard = {assert = 1, collectgarbage = 1, dofile = 1, error = 1, getmetatable = 1, ipairs = 1, load = 1,
  loadfile = 1, next = 1, pairs = 1, pcall = 1, print = 1, rawequal = 1, rawget = 1, rawlen = 1, rawset = 1,
  require = 1, select = 1, setmetatable = 1, tonumber = 1, tostring = 1, type = 1, xpcall = 1, string = 1,
  table = 1, math = 1, utf8 = 1, io = 1, package = 1, sudo = 1, _G = 1, err = 1, METATABLE = 1, rawupvalues = 1, ROOTS = 1,
  OBJECTS = 1}
local calls, seen = 0, {}
local function try(f, ...)
  calls = calls + 1
  local results = table.pack(pcall(f, ...))
  for i = 2, results.n do
    local v = results[i]
    if type(v) == 'userdata' and not seen[v] then seen[v] = true seen[#seen + 1] = v end
  end
end
local function sweep(f)
  try(f)
  for i = 1, bad.n do
    try(f, bad[i])
    for j = 1, bad.n do try(f, bad[i], bad[j]) try(f, bad[i], bad[j], bad[j], bad[i]) end
  end
end
local functions = {}
local function collect(t, depth)
  for k, v in pairs(t) do
    if type(v) == 'function' then functions[#functions + 1] = v
    elseif type(v) == 'table' and depth < 3 and v ~= t then collect(v, depth + 1) end
  end
  local mt = METATABLE(t)
  if type(mt) == 'table' then
    if type(mt.__call) == 'function' then functions[#functions + 1] = t end
    -- Class tables keep their members behind the metatable.
    if type(rawget(mt, '__index')) == 'table' and depth < 3 then collect(rawget(mt, '__index'), depth + 1) end
  end
end
for k, v in pairs(ROOTS or _G) do
  if not standard[k] then
    if type(v) == 'userdata' then seen[v] = true seen[#seen + 1] = v
    elseif type(v) == 'function' then functions[#functions + 1] = v
    elseif type(v) == 'table' then collect(v, 1) end
  end
end
for _, v in ipairs(OBJECTS or {}) do
  if not seen[v] then seen[v] = true seen[#seen + 1] = v end
end
for _, f in ipairs(functions) do sweep(f) end
-- Methods and metamethods of one object of each class the calls made, on
-- good and bad selves.
local i, swept = 1, {}
while i <= #seen do
  local mt = METATABLE(seen[i])
  if type(mt) == 'table' and not swept[mt] then
    swept[mt] = true
    -- Methods and getters held by the __index closure and setters held by
    -- the __newindex closure (where rawupvalues is given).
    for _, closure in ipairs{rawget(mt, '__index') or false, rawget(mt, '__newindex') or false} do
      if rawupvalues and type(closure) == 'function' then
        for _, held in ipairs(table.pack(rawupvalues(closure))) do
          if type(held) == 'table' then
            for _, m in pairs(held) do
              if type(m) == 'function' then
                for j = 1, bad.n do try(m, seen[i], bad[j]) try(m, seen[i], bad[j], bad[j]) try(m, bad[j], seen[i]) end
                try(m, seen[i]) try(m, seen[i], seen[i], seen[#seen])
              end
            end
          end
        end
      end
    end
    for k, f in pairs(mt) do
      if type(f) == 'function' and k ~= '__gc' then
        for j = 1, bad.n do try(f, seen[i], bad[j]) try(f, bad[j], seen[i]) try(f, bad[j]) end
        try(f, seen[i], seen[i]) try(f, seen[i], seen[#seen])
      end
    end
  end
  i = i + 1
end
collectgarbage()
local classes = 0
for _ in pairs(swept) do classes = classes + 1 end
SWEEP_CALLS, SWEEP_CLASSES = calls, classes
return calls > 1000, calls, classes
)";
    for (size_t at = text.find("METATABLE"); at != std::string::npos; at = text.find("METATABLE", at))
        text.replace(at, 9, metatable);
    return text;
}

} // namespace BadArgumentSweep
