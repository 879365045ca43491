/*
 * Replaces selected functions of Lua's string, table and base libraries. The string and table
 * versions charge their work to a Meter while they run, so one long library call counts like many
 * short ones. install puts them into the loaded libraries, attach stores the Meter pointer in the
 * state's extra space, and the functions fetch it through luaBoundsMeter. The pattern functions
 * share one backtracking matcher, and the table functions go through API calls that honour
 * metamethods. The new pcall and xpcall pass a spent bound on to the caller instead of returning
 * it as an ordinary failure.
 */
#include "lx_engine/io/lua_bounds.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

// Lua errors are long jumps: nothing below holds an object with a destructor.

namespace {

// Set in the registry once the extra space holds a meter or null.
const char LUA_BOUNDS_READY = 0;

// Size of the fixed capture array: luaBoundsStartCapture raises an error before a 33rd entry could
// be written.
constexpr int LUA_BOUNDS_MAX_CAPTURES = 32;
// Nesting of the matcher, as deep as Lua's own goes.
constexpr int LUA_BOUNDS_MAX_DEPTH = 200;
constexpr char LUA_BOUNDS_ESCAPE = '%';
// Any of these sends find to the matcher. The closing ')' and ']' are not listed, so a pattern of
// just ")" is searched as plain text.
constexpr const char LUA_BOUNDS_SPECIALS[] = "^$*+?.([%-";
// Kept in a capture's length while its ')' has not been reached. Real lengths are zero or more, so
// the negative markers cannot be mistaken for one.
constexpr ptrdiff_t LUA_BOUNDS_UNFINISHED = -1;
// Marks an empty "()", which yields a position in the subject instead of text.
constexpr ptrdiff_t LUA_BOUNDS_POSITION = -2;
constexpr size_t LUA_BOUNDS_MAX_SIZE = size_t(INT_MAX);

LuaBounds::Meter *luaBoundsMeter(lua_State *state)
{
    return LuaBounds::meterOf(state);
}

// --- Patterns

struct LuaBoundsCapture
{
    const char *start;
    ptrdiff_t length;
};

// State of the matcher for one subject and pattern. Its pointers lead into Lua strings, which must
// stay referenced from the stack or from upvalues as long as the struct is used.
struct LuaBoundsMatch
{
    const char *subject;
    const char *subjectEnd;
    const char *patternEnd;
    lua_State *state;
    LuaBounds::Meter *meter;
    // Nested luaBoundsMatchAt calls still allowed; a call takes one and gives it back when it
    // returns.
    int depthLeft;
    // Number of captures opened so far, closed or not. Entries from this index on are stale.
    int level;
    LuaBoundsCapture captures[LUA_BOUNDS_MAX_CAPTURES];
};

void luaBoundsPrepare(LuaBoundsMatch &m, lua_State *state, const char *subject, size_t subjectLength,
                      const char *pattern, size_t patternLength)
{
    m.state = state;
    m.meter = luaBoundsMeter(state);
    m.subject = subject;
    m.subjectEnd = subject + subjectLength;
    m.patternEnd = pattern + patternLength;
    m.depthLeft = LUA_BOUNDS_MAX_DEPTH;
    m.level = 0;
}

void luaBoundsRestart(LuaBoundsMatch &m)
{
    // A successful match leaves its captures in place, so the next attempt has to begin again at
    // level 0.
    m.level = 0;
    m.depthLeft = LUA_BOUNDS_MAX_DEPTH;
}

int luaBoundsCaptureIndex(LuaBoundsMatch &m, int digit)
{
    // Maps '1' to index 0. A '0' becomes -1 and is refused, as is a capture that is not opened yet
    // or still open.
    const int index = digit - '1';
    if (index < 0 || index >= m.level || m.captures[index].length == LUA_BOUNDS_UNFINISHED)
        return luaL_error(m.state, "invalid capture index %%%d", index + 1);
    return index;
}

int luaBoundsOpenCapture(LuaBoundsMatch &m)
{
    // Searches from the newest capture down, so a ')' closes the innermost open one. In "(a(b))"
    // the first ')' finds index 1 and the second finds index 0.
    for (int level = m.level - 1; level >= 0; --level)
        if (m.captures[level].length == LUA_BOUNDS_UNFINISHED)
            return level;
    return luaL_error(m.state, "invalid pattern capture");
}

// The end of the single-character class that starts at p.
const char *luaBoundsClassEnd(LuaBoundsMatch &m, const char *p)
{
    const char c = *p++;
    if (c == LUA_BOUNDS_ESCAPE) {
        if (p == m.patternEnd)
            luaL_error(m.state, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        // Lua ends its strings with a zero, so this read stays inside the buffer even when '[' is
        // the last pattern character.
        if (*p == '^')
            ++p;
        // The first character, even a ']', belongs to the set.
        do {
            if (p == m.patternEnd)
                luaL_error(m.state, "malformed pattern (missing ']')");
            const char member = *p++;
            // An escaped member is stepped over whole, so the ']' in "[%]]" does not close the
            // set.
            if (member == LUA_BOUNDS_ESCAPE && p < m.patternEnd)
                ++p;
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

bool luaBoundsInClass(int c, int letter)
{
    bool in;
    switch (std::tolower(letter)) {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'g': in = std::isgraph(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    case 'z': in = c == 0; break;
    // Any other letter stands for itself, which is how "%." matches only a dot.
    default: return letter == c;
    }
    // An upper-case class letter is the complement.
    return std::isupper(letter) ? !in : in;
}

// Whether c is in the set [ ... ] from p (its '[') to last (its ']').
bool luaBoundsInSet(int c, const char *p, const char *last)
{
    // The answer for a character that is in the list: false after '^', so a hit returns it and
    // running off the end returns the opposite.
    bool wanted = true;
    if (p[1] == '^') {
        wanted = false;
        ++p;
    }
    while (++p < last) {
        if (*p == LUA_BOUNDS_ESCAPE) {
            ++p;
            if (luaBoundsInClass(c, static_cast<unsigned char>(*p)))
                return wanted;
        } else if (p[1] == '-' && p + 2 < last) {
            // A range needs a character between '-' and the closing bracket, so in "[a-]" the '-'
            // is a plain member. For "[a-f]" p moves on to 'f', and the loop's own step passes it.
            const int low = static_cast<unsigned char>(p[0]);
            const int high = static_cast<unsigned char>(p[2]);
            p += 2;
            if (low <= c && c <= high)
                return wanted;
        } else if (static_cast<unsigned char>(*p) == c) {
            return wanted;
        }
    }
    return !wanted;
}

bool luaBoundsSingle(const LuaBoundsMatch &m, const char *s, const char *p, const char *classEnd)
{
    // The end of the subject matches no class, so callers may test a position there without
    // checking first.
    if (s >= m.subjectEnd)
        return false;
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
    case '.': return true;
    case LUA_BOUNDS_ESCAPE: return luaBoundsInClass(c, static_cast<unsigned char>(p[1]));
    case '[': return luaBoundsInSet(c, p, classEnd - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char *luaBoundsMatchAt(LuaBoundsMatch &m, const char *s, const char *p);

// p points at the two delimiters after "%b". For "%b()" on "(a(b)c)d" the depth goes 1, 2, 1, 0,
// and the result points at 'd'.
const char *luaBoundsBalanced(LuaBoundsMatch &m, const char *s, const char *p)
{
    if (p >= m.patternEnd - 1)
        luaL_error(m.state, "malformed pattern (missing arguments to '%%b')");
    if (s >= m.subjectEnd || *s != p[0])
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    const char *const from = s;
    int depth = 1;
    const char *found = nullptr;
    while (++s < m.subjectEnd) {
        // The closing character is tested first, so a pair of equal delimiters ends at the second
        // one instead of nesting without end.
        if (*s == close) {
            if (--depth == 0) {
                found = s + 1;
                break;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    // The scan is charged whether or not it found the end, because an unbalanced subject is read
    // to its last character.
    LuaBounds::charge(m.meter, m.state, size_t(s - from));
    return found;
}

// Takes the longest run first, then tries the pattern behind the suffix from ever shorter runs.
// For "a*ab" on "aaab" the count starts at 3, where "ab" does not fit, and succeeds at 2.
const char *luaBoundsLongest(LuaBoundsMatch &m, const char *s, const char *p, const char *classEnd)
{
    ptrdiff_t count = 0;
    while (luaBoundsSingle(m, s + count, p, classEnd))
        ++count;
    LuaBounds::charge(m.meter, m.state, size_t(count));
    // Backs off one character at a time until the rest matches.
    for (; count >= 0; --count)
        if (const char *end = luaBoundsMatchAt(m, s + count, classEnd + 1))
            return end;
    return nullptr;
}

const char *luaBoundsShortest(LuaBoundsMatch &m, const char *s, const char *p, const char *classEnd)
{
    for (;;) {
        // The rest of the pattern is tried before another character is taken, so "<(.-)>" on
        // "<a><b>" captures just "a".
        if (const char *end = luaBoundsMatchAt(m, s, classEnd + 1))
            return end;
        if (!luaBoundsSingle(m, s, p, classEnd))
            return nullptr;
        ++s;
    }
}

// Matches the whole rest of the pattern inside this call, so that a failure can take the capture
// back before the caller tries another way.
const char *luaBoundsStartCapture(LuaBoundsMatch &m, const char *s, const char *p, ptrdiff_t kind)
{
    if (m.level >= LUA_BOUNDS_MAX_CAPTURES)
        luaL_error(m.state, "too many captures");
    m.captures[m.level].start = s;
    m.captures[m.level].length = kind;
    ++m.level;
    const char *end = luaBoundsMatchAt(m, s, p);
    if (!end)
        --m.level;
    return end;
}

const char *luaBoundsEndCapture(LuaBoundsMatch &m, const char *s, const char *p)
{
    const int level = luaBoundsOpenCapture(m);
    m.captures[level].length = s - m.captures[level].start;
    const char *end = luaBoundsMatchAt(m, s, p);
    // The capture is opened again on failure, so that backtracking can close it at a different
    // place.
    if (!end)
        m.captures[level].length = LUA_BOUNDS_UNFINISHED;
    return end;
}

// Compares the captured text with the subject at s; "(%a)%1" finds "ll" in "hello". The compare is
// charged at one unit for 16 bytes, since it runs much faster than stepping the matcher.
const char *luaBoundsBackReference(LuaBoundsMatch &m, const char *s, int digit)
{
    const int level = luaBoundsCaptureIndex(m, digit);
    const auto length = size_t(m.captures[level].length);
    LuaBounds::charge(m.meter, m.state, length / 16);
    if (size_t(m.subjectEnd - s) >= length && std::memcmp(m.captures[level].start, s, length) == 0)
        return s + length;
    return nullptr;
}

// The end of the match of pattern p at s, or null. Every call is one unit
// of work, and what it scans counts too.
const char *luaBoundsMatchAt(LuaBoundsMatch &m, const char *s, const char *p)
{
    // Limits C recursion, which would otherwise grow with the pattern and the subject.
    if (m.depthLeft-- == 0)
        luaL_error(m.state, "pattern too complex");
    LuaBounds::charge(m.meter, m.state, 1);
    // Tail positions loop here instead of nesting.
    while (p != m.patternEnd) {
        if (*p == '(') {
            s = p[1] == ')' ? luaBoundsStartCapture(m, s, p + 2, LUA_BOUNDS_POSITION)
                            : luaBoundsStartCapture(m, s, p + 1, LUA_BOUNDS_UNFINISHED);
            break;
        }
        if (*p == ')') {
            s = luaBoundsEndCapture(m, s, p + 1);
            break;
        }
        // '$' is an anchor only as the last pattern character. Elsewhere it falls through to the
        // single-character match and stands for itself.
        if (*p == '$' && p + 1 == m.patternEnd) {
            s = s == m.subjectEnd ? s : nullptr;
            break;
        }
        if (*p == LUA_BOUNDS_ESCAPE && p[1] == 'b') {
            s = luaBoundsBalanced(m, s, p + 2);
            if (!s)
                break;
            // p still points at the '%', so four characters are passed: "%b" and its two
            // delimiters.
            p += 4;
            continue;
        }
        if (*p == LUA_BOUNDS_ESCAPE && p[1] == 'f') {
            p += 2;
            if (*p != '[')
                luaL_error(m.state, "missing '[' after '%%f' in pattern");
            const char *classEnd = luaBoundsClassEnd(m, p);
            // The subject's ends count as '\0'.
            const int before = s == m.subject ? 0 : static_cast<unsigned char>(s[-1]);
            const int here = s < m.subjectEnd ? static_cast<unsigned char>(*s) : 0;
            // The frontier consumes nothing: p moves on and s stays. "%f[%w]" on " ab" holds at
            // 'a', because the blank before it is outside the set and 'a' is in it.
            if (!luaBoundsInSet(before, p, classEnd - 1) && luaBoundsInSet(here, p, classEnd - 1)) {
                p = classEnd;
                continue;
            }
            s = nullptr;
            break;
        }
        if (*p == LUA_BOUNDS_ESCAPE && std::isdigit(static_cast<unsigned char>(p[1]))) {
            s = luaBoundsBackReference(m, s, static_cast<unsigned char>(p[1]));
            if (!s)
                break;
            p += 2;
            continue;
        }
        const char *classEnd = luaBoundsClassEnd(m, p);
        const char suffix = classEnd < m.patternEnd ? *classEnd : '\0';
        if (!luaBoundsSingle(m, s, p, classEnd)) {
            // These suffixes allow zero occurrences, so the pattern goes on without the character.
            // With '+' or no suffix the match fails here.
            if (suffix == '*' || suffix == '?' || suffix == '-') {
                p = classEnd + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        if (suffix == '?') {
            // The variant that takes the character comes first; if the rest fails after it, the
            // loop goes on with s unmoved.
            if (const char *end = luaBoundsMatchAt(m, s + 1, classEnd + 1)) {
                s = end;
                break;
            }
            p = classEnd + 1;
            continue;
        }
        if (suffix == '+') {
            // The one required character is already matched, so '+' continues as '*' does from the
            // next position.
            s = luaBoundsLongest(m, s + 1, p, classEnd);
            break;
        }
        if (suffix == '*') {
            s = luaBoundsLongest(m, s, p, classEnd);
            break;
        }
        if (suffix == '-') {
            s = luaBoundsShortest(m, s, p, classEnd);
            break;
        }
        ++s;
        p = classEnd;
    }
    // The loop's exits break to this point, so the level is given back on success and on failure.
    // An error jumps past it, and luaBoundsRestart sets the count afresh for the next attempt.
    ++m.depthLeft;
    return s;
}

void luaBoundsPushCapture(LuaBoundsMatch &m, int index, const char *s, const char *end)
{
    if (index >= m.level) {
        if (index != 0)
            luaL_error(m.state, "invalid capture index %%%d", index + 1);
        // No captures: the whole match.
        lua_pushlstring(m.state, s, size_t(end - s));
        return;
    }
    const ptrdiff_t length = m.captures[index].length;
    if (length == LUA_BOUNDS_UNFINISHED)
        luaL_error(m.state, "unfinished capture");
    // Position captures become one-based integers: a capture at the very start of the subject
    // gives 1.
    if (length == LUA_BOUNDS_POSITION)
        lua_pushinteger(m.state, lua_Integer(m.captures[index].start - m.subject) + 1);
    else
        lua_pushlstring(m.state, m.captures[index].start, size_t(length));
}

int luaBoundsPushCaptures(LuaBoundsMatch &m, const char *s, const char *end)
{
    // With no captures the whole match counts as one value. find passes a null s to suppress that,
    // as it has already returned the match's bounds.
    const int count = m.level == 0 && s ? 1 : m.level;
    luaL_checkstack(m.state, count, "too many captures");
    for (int i = 0; i < count; ++i)
        luaBoundsPushCapture(m, i, s, end);
    return count;
}

bool luaBoundsPlain(const char *p, size_t length)
{
    // The pattern may hold zeros: every piece between them is looked at.
    size_t at = 0;
    do {
        // strpbrk stops at a zero, so the search starts again behind it. For 5 bytes with a zero
        // at offset 2, at goes 0, 3, 6 and the loop ends.
        if (std::strpbrk(p + at, LUA_BOUNDS_SPECIALS))
            return false;
        at += std::strlen(p + at) + 1;
    } while (at <= length);
    return true;
}

lua_Integer luaBoundsPosition(lua_Integer position, size_t length)
{
    if (position >= 0)
        return position;
    // Counts from the end: with length 5, -1 gives 5, -5 gives 1 and -6 gives 0. The unsigned
    // negation also works for the smallest integer, which has no positive signed counterpart.
    if (size_t(0) - size_t(position) > length)
        return 0;
    return lua_Integer(length) + position + 1;
}

const char *luaBoundsFindPlain(lua_State *state, const char *haystack, size_t length, const char *needle,
                               size_t needleLength)
{
    // An empty needle is found where the search begins, even at the end of the subject.
    if (needleLength == 0)
        return haystack;
    if (needleLength > length)
        return nullptr;
    // Linear in both lengths, whatever they hold.
    LuaBounds::charge(state, (length + needleLength) / 16);
    return static_cast<const char *>(memmem(haystack, length, needle, needleLength));
}

int luaBoundsFindOrMatch(lua_State *state, bool find)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char *s = luaL_checklstring(state, 1, &length);
    const char *p = luaL_checklstring(state, 2, &patternLength);
    lua_Integer start = luaBoundsPosition(luaL_optinteger(state, 3, 1), length);
    if (start < 1) {
        start = 1;
    } else if (start > lua_Integer(length) + 1) {
        // Position length + 1 is still allowed, because an empty match can sit there; anything
        // beyond it finds nothing.
        lua_pushnil(state);
        return 1;
    }
    if (find && (lua_toboolean(state, 4) || luaBoundsPlain(p, patternLength))) {
        const char *at = luaBoundsFindPlain(state, s + start - 1, length - size_t(start) + 1, p, patternLength);
        if (at) {
            // Offsets turn into one-based, inclusive bounds: "ll" in "hello" lies at offset 2,
            // which gives 3 and 4.
            lua_pushinteger(state, lua_Integer(at - s) + 1);
            lua_pushinteger(state, lua_Integer(at - s) + lua_Integer(patternLength));
            return 2;
        }
        lua_pushnil(state);
        return 1;
    }
    // The '^' is cut off here and limits the search to one attempt at start. The matcher gives it
    // no special meaning itself.
    const bool anchored = *p == '^';
    if (anchored) {
        ++p;
        --patternLength;
    }
    LuaBoundsMatch m;
    luaBoundsPrepare(m, state, s, length, p, patternLength);
    const char *from = s + start - 1;
    // The loop compares before it increments, so the pattern is also tried once at the subject's
    // end, where an empty match is possible.
    do {
        luaBoundsRestart(m);
        if (const char *end = luaBoundsMatchAt(m, from, p)) {
            if (!find)
                return luaBoundsPushCaptures(m, from, end);
            lua_pushinteger(state, lua_Integer(from - s) + 1);
            // end lies one past the last character, so its offset equals the one-based position of
            // that character.
            lua_pushinteger(state, lua_Integer(end - s));
            return luaBoundsPushCaptures(m, nullptr, nullptr) + 2;
        }
    } while (from++ < m.subjectEnd && !anchored);
    lua_pushnil(state);
    return 1;
}

int luaBoundsFind(lua_State *state)
{
    return luaBoundsFindOrMatch(state, true);
}

int luaBoundsMatch(lua_State *state)
{
    return luaBoundsFindOrMatch(state, false);
}

// Progress of one gmatch iterator. It lives in a userdata that the closure keeps alive between
// calls, and it needs no destructor.
struct LuaBoundsWalk
{
    const char *next;
    const char *pattern;
    const char *lastEnd;
    LuaBoundsMatch m;
};

int luaBoundsWalkStep(lua_State *state)
{
    auto *walk = static_cast<LuaBoundsWalk *>(lua_touserdata(state, lua_upvalueindex(3)));
    // The iterator may be called from another thread of the state.
    walk->m.state = state;
    walk->m.meter = luaBoundsMeter(state);
    for (const char *from = walk->next; from <= walk->m.subjectEnd; ++from) {
        luaBoundsRestart(walk->m);
        const char *end = luaBoundsMatchAt(walk->m, from, walk->pattern);
        // An empty match at the end of the previous one is refused and the search moves on a
        // character, otherwise the iterator would return it without end.
        if (end && end != walk->lastEnd) {
            walk->next = walk->lastEnd = end;
            return luaBoundsPushCaptures(walk->m, from, end);
        }
    }
    // Returning no values ends a generic for loop.
    return 0;
}

int luaBoundsGmatch(lua_State *state)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char *s = luaL_checklstring(state, 1, &length);
    const char *p = luaL_checklstring(state, 2, &patternLength);
    // The subject and the pattern stay alive as upvalues of the iterator.
    lua_settop(state, 2);
    auto *walk = static_cast<LuaBoundsWalk *>(lua_newuserdata(state, sizeof(LuaBoundsWalk)));
    luaBoundsPrepare(walk->m, state, s, length, p, patternLength);
    walk->next = s;
    // A leading '^' is not removed here, so in gmatch it is matched as an ordinary character.
    walk->pattern = p;
    walk->lastEnd = nullptr;
    // Subject, pattern and userdata lie on the stack in this order and become upvalues 1 to 3,
    // where luaBoundsWalkStep expects the userdata last.
    lua_pushcclosure(state, &luaBoundsWalkStep, 3);
    return 1;
}

void luaBoundsAddTemplate(LuaBoundsMatch &m, luaL_Buffer &buffer, const char *s, const char *end)
{
    lua_State *state = m.state;
    size_t length = 0;
    const char *text = lua_tolstring(state, 3, &length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != LUA_BOUNDS_ESCAPE) {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        ++i;
        // A '%' at the very end reads the string's closing zero, which is neither a digit nor '%',
        // and so raises the error.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) {
            if (c != LUA_BOUNDS_ESCAPE)
                luaL_error(state, "invalid use of '%c' in replacement string", LUA_BOUNDS_ESCAPE);
            luaL_addchar(&buffer, char(c));
        } else if (c == '0') {
            luaL_addlstring(&buffer, s, size_t(end - s));
        } else {
            // "%1" also works for a pattern without captures: index 0 then stands for the whole
            // match.
            luaBoundsPushCapture(m, c - '1', s, end);
            // A position capture is an integer, so it is made a string first. The original is
            // removed because luaL_addvalue takes exactly one value from above the buffer.
            luaL_tolstring(state, -1, nullptr);
            lua_remove(state, -2);
            luaL_addvalue(&buffer);
        }
    }
}

void luaBoundsAddReplacement(LuaBoundsMatch &m, luaL_Buffer &buffer, const char *s, const char *end, int kind)
{
    lua_State *state = m.state;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(state, 3);
        const int count = luaBoundsPushCaptures(m, s, end);
        lua_call(state, count, 1);
    } else if (kind == LUA_TTABLE) {
        // The table is asked with the first capture, or with the whole match when there is none.
        luaBoundsPushCapture(m, 0, s, end);
        lua_gettable(state, 3);
    } else {
        luaBoundsAddTemplate(m, buffer, s, end);
        return;
    }
    if (!lua_toboolean(state, -1)) {
        // nil or false keeps the matched text.
        lua_pop(state, 1);
        lua_pushlstring(state, s, size_t(end - s));
    } else if (!lua_isstring(state, -1)) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    luaL_addvalue(&buffer);
}

int luaBoundsGsub(lua_State *state)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char *s = luaL_checklstring(state, 1, &length);
    const char *p = luaL_checklstring(state, 2, &patternLength);
    const int kind = lua_type(state, 3);
    // One match can start at each character and one at the end, so the default sets no real limit:
    // gsub("abc", "", "-") makes 4 replacements and gives "-a-b-c-".
    const lua_Integer most = luaL_optinteger(state, 4, lua_Integer(length) + 1);
    luaL_argcheck(state, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchored = *p == '^';
    if (anchored) {
        ++p;
        --patternLength;
    }
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    LuaBoundsMatch m;
    luaBoundsPrepare(m, state, s, length, p, patternLength);
    const char *lastEnd = nullptr;
    lua_Integer count = 0;
    while (count < most) {
        luaBoundsRestart(m);
        const char *end = luaBoundsMatchAt(m, s, p);
        // A match that ends where the last one did is passed over, so gsub("abc", "%w*", "x")
        // gives "x" with a count of 1, without a second one for the empty match at the end.
        if (end && end != lastEnd) {
            ++count;
            luaBoundsAddReplacement(m, buffer, s, end, kind);
            s = lastEnd = end;
        } else if (s < m.subjectEnd) {
            luaL_addchar(&buffer, *s++);
        } else {
            break;
        }
        if (anchored)
            break;
    }
    // Copies what is left when the loop stopped at the limit or after an anchored attempt;
    // otherwise this adds nothing.
    luaL_addlstring(&buffer, s, size_t(m.subjectEnd - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, count);
    return 2;
}

int luaBoundsRep(lua_State *state)
{
    size_t length = 0;
    size_t separatorLength = 0;
    const char *s = luaL_checklstring(state, 1, &length);
    const lua_Integer times = luaL_checkinteger(state, 2);
    const char *separator = luaL_optlstring(state, 3, "", &separatorLength);
    // Nothing to repeat is nothing, however many times.
    if (times <= 0 || length + separatorLength == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    // The first test catches a sum that wrapped. Dividing the limit by times avoids a product that
    // could wrap as well. A separator is counted for every copy, one more than the result holds.
    if (length + separatorLength < length || length + separatorLength > LUA_BOUNDS_MAX_SIZE / size_t(times))
        return luaL_error(state, "resulting string too large");
    const size_t unit = length + separatorLength;
    // rep("ab", 3, ",") has a unit of 3, a body of 6 and a total of 8: "ab,ab," followed by the
    // last "ab".
    const size_t body = size_t(times - 1) * unit;
    const size_t total = body + length;
    luaL_Buffer buffer;
    char *out = luaL_buffinitsize(state, &buffer, total);
    LuaBounds::Meter *meter = luaBoundsMeter(state);
    // The text and its separator times - 1 over, by doubling what is
    // written, then the text once more.
    if (body > 0) {
        std::memcpy(out, s, length);
        std::memcpy(out + length, separator, separatorLength);
        for (size_t done = unit; done < body;) {
            // Copies at most as much as is already written, so source and destination do not
            // overlap, and the number of steps grows only with the logarithm of times.
            const size_t step = std::min(done, body - done);
            std::memcpy(out + done, out, step);
            done += step;
            LuaBounds::charge(meter, state, 1 + step / 64);
        }
    }
    std::memcpy(out + body, s, length);
    luaL_pushresultsize(&buffer, total);
    return 1;
}

// --- Tables

constexpr int LUA_BOUNDS_READ = 1;
// The access kinds are separate bits, so callers can combine those they need.
constexpr int LUA_BOUNDS_WRITE = 2;
constexpr int LUA_BOUNDS_LENGTH = 4;

bool luaBoundsHasField(lua_State *state, const char *key, int metatable)
{
    // The value found stays on the stack; luaBoundsCheckTable resets the height after its last
    // lookup.
    lua_pushstring(state, key);
    return lua_rawget(state, metatable) != LUA_TNIL;
}

// A table, or a value whose metatable gives the access asked for.
void luaBoundsCheckTable(lua_State *state, int argument, int access)
{
    if (lua_type(state, argument) == LUA_TTABLE)
        return;
    const int top = lua_gettop(state);
    bool usable = lua_getmetatable(state, argument) != 0;
    const int metatable = lua_gettop(state);
    if (usable && (access & LUA_BOUNDS_READ))
        usable = luaBoundsHasField(state, "__index", metatable);
    if (usable && (access & LUA_BOUNDS_WRITE))
        usable = luaBoundsHasField(state, "__newindex", metatable);
    if (usable && (access & LUA_BOUNDS_LENGTH))
        usable = luaBoundsHasField(state, "__len", metatable);
    lua_settop(state, top);
    // The argument is known not to be a table here, so this call raises Lua's usual type error.
    if (!usable)
        luaL_checktype(state, argument, LUA_TTABLE);
}

lua_Integer luaBoundsLength(lua_State *state, int argument, int access)
{
    luaBoundsCheckTable(state, argument, access | LUA_BOUNDS_LENGTH);
    return luaL_len(state, argument);
}

// t[to] = t[from], one element of a shift, counted against the bound.
void luaBoundsCopy(LuaBounds::Meter *meter, lua_State *state, int source, lua_Integer from, int target,
                   lua_Integer to)
{
    // Charged before the access, which may run a metamethod of the script.
    LuaBounds::charge(meter, state, 1);
    lua_geti(state, source, from);
    lua_seti(state, target, to);
}

int luaBoundsInsert(lua_State *state)
{
    const lua_Integer end = luaBoundsLength(state, 1, LUA_BOUNDS_READ | LUA_BOUNDS_WRITE) + 1;
    lua_Integer position = end;
    switch (lua_gettop(state)) {
    case 2:
        break;
    case 3: {
        position = luaL_checkinteger(state, 2);
        luaL_argcheck(state, 1 <= position && position <= end, 2, "position out of bounds");
        LuaBounds::Meter *meter = luaBoundsMeter(state);
        // Works from the end down, so no element is overwritten before it is copied. With {a, b,
        // c} and position 2, t[4] gets c and t[3] gets b, then the new value goes to t[2].
        for (lua_Integer i = end; i > position; --i)
            luaBoundsCopy(meter, state, 1, i - 1, 1, i);
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments to 'insert'");
    }
    // The new value is the last argument in both accepted forms, so it is on top of the stack.
    lua_seti(state, 1, position);
    return 0;
}

int luaBoundsRemove(lua_State *state)
{
    const lua_Integer size = luaBoundsLength(state, 1, LUA_BOUNDS_READ | LUA_BOUNDS_WRITE);
    lua_Integer position = luaL_optinteger(state, 2, size);
    // size + 1 is accepted too: it shifts nothing and clears that slot. For an empty table the
    // default position is 0, which equals size and skips the check.
    if (position != size)
        luaL_argcheck(state, 1 <= position && position <= size + 1, 1, "position out of bounds");
    // The removed element is pushed before the shift and stays below the copies, which makes it
    // the result. Removing position 1 of {a, b, c} returns a and leaves {b, c}.
    lua_geti(state, 1, position);
    LuaBounds::Meter *meter = luaBoundsMeter(state);
    for (; position < size; ++position)
        luaBoundsCopy(meter, state, 1, position + 1, 1, position);
    lua_pushnil(state);
    lua_seti(state, 1, position);
    return 1;
}

int luaBoundsMove(lua_State *state)
{
    const lua_Integer first = luaL_checkinteger(state, 2);
    const lua_Integer last = luaL_checkinteger(state, 3);
    const lua_Integer to = luaL_checkinteger(state, 4);
    const int target = lua_isnoneornil(state, 5) ? 1 : 5;
    luaBoundsCheckTable(state, 1, LUA_BOUNDS_READ);
    luaBoundsCheckTable(state, target, LUA_BOUNDS_WRITE);
    if (last >= first) {
        // Keeps the count in range: with a positive first it fits anyway, otherwise last must stay
        // below LUA_MAXINTEGER + first.
        luaL_argcheck(state, first > 0 || last < LUA_MAXINTEGER + first, 3, "too many elements to move");
        const lua_Integer count = last - first + 1;
        // The last index written is to + count - 1, and this keeps it from passing the largest
        // integer.
        luaL_argcheck(state, to <= LUA_MAXINTEGER - count + 1, 4, "destination wrap around");
        LuaBounds::Meter *meter = luaBoundsMeter(state);
        // Backwards when the ranges overlap with the target above.
        if (to > last || to <= first || (target != 1 && !lua_compare(state, 1, target, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < count; ++i)
                luaBoundsCopy(meter, state, 1, first + i, target, to + i);
        } else {
            // Moving 1 to 3 up to 2 in the same table writes t[4], t[3] and t[2]. Forward order
            // would spread the old t[1] over all three.
            for (lua_Integer i = count - 1; i >= 0; --i)
                luaBoundsCopy(meter, state, 1, first + i, target, to + i);
        }
    }
    lua_pushvalue(state, target);
    return 1;
}

void luaBoundsAddElement(lua_State *state, luaL_Buffer &buffer, lua_Integer index)
{
    lua_geti(state, 1, index);
    // Numbers pass this test as well, since Lua converts them to text.
    if (!lua_isstring(state, -1))
        luaL_error(state, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(state, -1),
                   int(index));
    luaL_addvalue(&buffer);
}

int luaBoundsConcat(lua_State *state)
{
    lua_Integer last = luaBoundsLength(state, 1, LUA_BOUNDS_READ);
    size_t separatorLength = 0;
    const char *separator = luaL_optlstring(state, 2, "", &separatorLength);
    lua_Integer i = luaL_optinteger(state, 3, 1);
    last = luaL_optinteger(state, 4, last);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    LuaBounds::Meter *meter = luaBoundsMeter(state);
    // The last element is added after the loop, so no separator follows it and i is not stepped
    // past last, which may be the largest integer. An empty range gives an empty string.
    for (; i < last; ++i) {
        LuaBounds::charge(meter, state, 1);
        luaBoundsAddElement(state, buffer, i);
        luaL_addlstring(&buffer, separator, separatorLength);
    }
    if (i == last)
        luaBoundsAddElement(state, buffer, i);
    luaL_pushresult(&buffer);
    return 1;
}

int luaBoundsUnpack(lua_State *state)
{
    lua_Integer i = luaL_optinteger(state, 2, 1);
    const lua_Integer last = lua_isnoneornil(state, 3) ? luaL_len(state, 1) : luaL_checkinteger(state, 3);
    if (i > last)
        return 0;
    // Counted unsigned: the range may span every integer.
    const lua_Unsigned below = lua_Unsigned(last) - lua_Unsigned(i);
    // below is one less than the number of results, 2 for the range 1 to 3. It is compared with
    // INT_MAX first, so that below + 1 fits an int.
    if (below >= lua_Unsigned(INT_MAX) || !lua_checkstack(state, int(below + 1)))
        return luaL_error(state, "too many results to unpack");
    LuaBounds::Meter *meter = luaBoundsMeter(state);
    for (; i < last; ++i) {
        LuaBounds::charge(meter, state, 1);
        lua_geti(state, 1, i);
    }
    lua_geti(state, 1, last);
    return int(below + 1);
}

// Sorting: quicksort on the median of three, heapsort once the nesting
// passes twice the range's logarithm, insertion sort for short ranges. Every
// comparison is charged; an order function that contradicts itself ends the
// call with Lua's error instead of walking out of the range.

constexpr lua_Integer LUA_BOUNDS_SHORT_RANGE = 12;

struct LuaBoundsSort
{
    lua_State *state;
    LuaBounds::Meter *meter;
    bool ordered; // an order function was given (argument 2)
};

// Whether the value at index a sorts before the one at index b (absolute).
bool luaBoundsBefore(const LuaBoundsSort &sort, int a, int b)
{
    lua_State *state = sort.state;
    LuaBounds::charge(sort.meter, state, 2);
    // Without an order function Lua's own '<' decides, including its __lt metamethod.
    if (!sort.ordered)
        return lua_compare(state, a, b, LUA_OPLT) != 0;
    lua_pushvalue(state, 2);
    lua_pushvalue(state, a);
    lua_pushvalue(state, b);
    lua_call(state, 2, 1);
    const bool before = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return before;
}

void luaBoundsSwap(lua_State *state, lua_Integer i, lua_Integer j)
{
    lua_geti(state, 1, i);
    lua_geti(state, 1, j);
    // lua_seti pops the top value, the old t[j], into i; the old t[i] below it then goes to j.
    lua_seti(state, 1, i);
    lua_seti(state, 1, j);
}

// Whether t[i] sorts before t[j].
bool luaBoundsElementBefore(const LuaBoundsSort &sort, lua_Integer i, lua_Integer j)
{
    lua_State *state = sort.state;
    lua_geti(state, 1, i);
    lua_geti(state, 1, j);
    const int top = lua_gettop(state);
    const bool before = luaBoundsBefore(sort, top - 1, top);
    lua_pop(state, 2);
    return before;
}

// Holds the moving element on the stack while larger ones shift up. For {3, 1, 2}, 1 goes before
// 3, then 2 stops behind 1. The bound on j keeps a contradictory order function inside the range.
void luaBoundsInsertionSort(const LuaBoundsSort &sort, lua_Integer low, lua_Integer high)
{
    lua_State *state = sort.state;
    for (lua_Integer i = low + 1; i <= high; ++i) {
        lua_geti(state, 1, i);
        const int moving = lua_gettop(state);
        lua_Integer j = i - 1;
        for (; j >= low; --j) {
            lua_geti(state, 1, j);
            if (!luaBoundsBefore(sort, moving, moving + 1)) {
                lua_pop(state, 1);
                break;
            }
            lua_seti(state, 1, j + 1);
        }
        lua_seti(state, 1, j + 1);
    }
}

void luaBoundsSiftDown(const LuaBoundsSort &sort, lua_Integer low, lua_Integer root, lua_Integer high)
{
    for (;;) {
        // With offsets counted from low, the children of r are 2r + 1 and 2r + 2. The
        // later-sorting child is chosen, and the root sinks until neither child sorts after it.
        lua_Integer child = low + 2 * (root - low) + 1;
        if (child > high)
            return;
        if (child + 1 <= high && luaBoundsElementBefore(sort, child, child + 1))
            ++child;
        if (!luaBoundsElementBefore(sort, root, child))
            return;
        luaBoundsSwap(sort.state, root, child);
        root = child;
    }
}

void luaBoundsHeapSort(const LuaBoundsSort &sort, lua_Integer low, lua_Integer high)
{
    // Starts at the last element that has a child: for the range 1 to 20 that is 1 + 18 / 2 = 10,
    // whose child is 20.
    for (lua_Integer start = low + (high - low - 1) / 2; start >= low; --start)
        luaBoundsSiftDown(sort, low, start, high);
    for (lua_Integer end = high; end > low; --end) {
        // The greatest element is at low; it moves behind the heap, which then shrinks by one.
        luaBoundsSwap(sort.state, low, end);
        luaBoundsSiftDown(sort, low, low, end - 1);
    }
}

// Puts the median of t[low], t[middle], t[high] at high - 1 and returns
// with it (the pivot) on the stack; t[low] and t[high] bound it.
void luaBoundsPivot(const LuaBoundsSort &sort, lua_Integer low, lua_Integer high)
{
    const lua_Integer middle = low + (high - low) / 2;
    if (luaBoundsElementBefore(sort, high, low))
        luaBoundsSwap(sort.state, low, high);
    if (luaBoundsElementBefore(sort, middle, low))
        luaBoundsSwap(sort.state, low, middle);
    else if (luaBoundsElementBefore(sort, high, middle))
        luaBoundsSwap(sort.state, middle, high);
    // t[low] and t[high] are already on their proper sides, so the pivot waits at high - 1 and the
    // partition has only the elements between to sort out.
    luaBoundsSwap(sort.state, middle, high - 1);
    lua_geti(sort.state, 1, high - 1);
}

// Partitions [low, high] around the pivot on the stack; returns the
// pivot's final index and pops it.
lua_Integer luaBoundsPartition(const LuaBoundsSort &sort, lua_Integer low, lua_Integer high)
{
    lua_State *state = sort.state;
    const int pivot = lua_gettop(state);
    lua_Integer i = low;
    lua_Integer j = high - 1;
    for (;;) {
        for (;;) {
            lua_geti(state, 1, ++i);
            if (!luaBoundsBefore(sort, pivot + 1, pivot))
                break;
            // The pivot's own copy at high - 1 does not sort before itself, so a consistent order
            // stops the scan there at the latest.
            if (i >= high - 1)
                luaL_error(state, "invalid order function for sorting");
            lua_pop(state, 1);
        }
        for (;;) {
            lua_geti(state, 1, --j);
            if (!luaBoundsBefore(sort, pivot, pivot + 2))
                break;
            // Elements below i are known not to sort after the pivot, so getting past them shows
            // that the order function contradicts itself.
            if (j < i)
                luaL_error(state, "invalid order function for sorting");
            lua_pop(state, 1);
        }
        // t[i] at pivot + 1, t[j] at pivot + 2.
        if (j <= i) {
            lua_settop(state, pivot);
            lua_pop(state, 1);
            // t[i] does not sort before the pivot, so it can take the place at high - 1 while the
            // pivot moves to its final index.
            luaBoundsSwap(state, i, high - 1);
            return i;
        }
        lua_seti(state, 1, i);
        lua_seti(state, 1, j);
    }
}

void luaBoundsSortRange(const LuaBoundsSort &sort, lua_Integer low, lua_Integer high, int depthLeft)
{
    while (high - low >= LUA_BOUNDS_SHORT_RANGE) {
        // Each round of partitioning uses up one level, whether it nests or loops. When poor
        // pivots exhaust them, heapsort finishes the range without quicksort's quadratic worst
        // case.
        if (depthLeft-- == 0) {
            luaBoundsHeapSort(sort, low, high);
            return;
        }
        luaBoundsPivot(sort, low, high);
        const lua_Integer middle = luaBoundsPartition(sort, low, high);
        // The shorter side nests, the longer one loops.
        if (middle - low < high - middle) {
            // Nesting on the shorter side at least halves the range each time, so C recursion
            // stays logarithmic.
            luaBoundsSortRange(sort, low, middle - 1, depthLeft);
            low = middle + 1;
        } else {
            luaBoundsSortRange(sort, middle + 1, high, depthLeft);
            high = middle - 1;
        }
    }
    // At most 12 elements remain here, few enough for insertion sort; ranges of one or none need
    // nothing.
    if (low < high)
        luaBoundsInsertionSort(sort, low, high);
}

int luaBoundsSortTable(lua_State *state)
{
    const lua_Integer count = luaBoundsLength(state, 1, LUA_BOUNDS_READ | LUA_BOUNDS_WRITE);
    if (count <= 1)
        return 0;
    luaL_argcheck(state, count < INT_MAX, 1, "array too big");
    if (!lua_isnoneornil(state, 2))
        luaL_checktype(state, 2, LUA_TFUNCTION);
    // Fixes slot 2 as the order function or nil, so the comparisons can rely on it and temporary
    // values start at slot 3.
    lua_settop(state, 2);
    int depth = 0;
    // Two levels for each halving: 1000 elements give 9 halvings and a depth of 18.
    for (lua_Integer n = count; n > 1; n >>= 1)
        depth += 2;
    const LuaBoundsSort sort{state, luaBoundsMeter(state), !lua_isnil(state, 2)};
    luaBoundsSortRange(sort, 1, count, depth);
    return 0;
}

// --- Protected calls

bool luaBoundsSpent(lua_State *state)
{
    LuaBounds::Meter *meter = luaBoundsMeter(state);
    return meter && meter->spent && meter->spent(state);
}

// Once a call is over its bound, nothing inside it can catch that and
// carry on: the owner's error goes on to the caller, whatever a message
// handler made of it.
int luaBoundsRaiseSpent(lua_State *state)
{
    if (LuaBounds::Meter *meter = luaBoundsMeter(state); meter && meter->check)
        meter->check(state);
    // Reached when there is no check or it returned: the error already on top of the stack is
    // raised again.
    return lua_error(state);
}

int luaBoundsPcall(lua_State *state)
{
    luaL_checkany(state, 1);
    const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
    // A failure with the bound spent is raised again and not returned, so a script cannot loop
    // over pcall to go on running.
    if (status != LUA_OK && luaBoundsSpent(state))
        return luaBoundsRaiseSpent(state);
    lua_pushboolean(state, status == LUA_OK);
    // Placed below the results, so the caller gets true and the function's results, or false and
    // the error.
    lua_insert(state, 1);
    return lua_gettop(state);
}

// Lua calls a message handler for an error raised inside a hook with the
// hooks still off, so the script's handler for the bound's own error could
// run for good: once the bound is spent it is passed over.
int luaBoundsMessageHandler(lua_State *state)
{
    // Hands the message back unchanged, and luaBoundsXpcall then raises the owner's error.
    if (luaBoundsSpent(state))
        return 1;
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

int luaBoundsXpcall(lua_State *state)
{
    const int count = lua_gettop(state);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_pushvalue(state, 2);
    lua_pushcclosure(state, &luaBoundsMessageHandler, 1);
    lua_replace(state, 2);
    lua_pushboolean(state, 1);
    lua_pushvalue(state, 1);
    // For xpcall(f, h, 7) the stack goes from f, h, 7, true, f to f, h, true, f, 7. The call uses
    // up f and 7, and its results land right behind true, while the handler stays at slot 2.
    lua_rotate(state, 3, 2);
    const int status = lua_pcall(state, count - 2, LUA_MULTRET, 2);
    if (status == LUA_OK)
        return lua_gettop(state) - 2;
    if (luaBoundsSpent(state))
        return luaBoundsRaiseSpent(state);
    lua_pushboolean(state, 0);
    // The stack holds f, h, true and the error, so with false pushed the error is at -2.
    lua_pushvalue(state, -2);
    return 2;
}

void luaBoundsReplace(lua_State *state, int table, const luaL_Reg *functions)
{
    for (const luaL_Reg *f = functions; f->name; ++f) {
        lua_pushstring(state, f->name);
        lua_pushcfunction(state, f->func);
        // A raw write, so a metatable on the library table is not consulted.
        lua_rawset(state, table);
    }
}

// Replaces the functions in the loaded library of that name, if the state has it.
void luaBoundsReplaceIn(lua_State *state, int loaded, const char *library, const luaL_Reg *functions)
{
    lua_pushstring(state, library);
    if (lua_rawget(state, loaded) == LUA_TTABLE)
        luaBoundsReplace(state, lua_gettop(state), functions);
    // Pops whatever the lookup gave, the library table or the nil of a library that is not loaded.
    lua_pop(state, 1);
}

const luaL_Reg LUA_BOUNDS_STRING[] = {{"find", &luaBoundsFind},   {"match", &luaBoundsMatch},
                                      {"gmatch", &luaBoundsGmatch}, {"gsub", &luaBoundsGsub},
                                      {"rep", &luaBoundsRep},     {nullptr, nullptr}};
const luaL_Reg LUA_BOUNDS_TABLE[] = {{"insert", &luaBoundsInsert}, {"remove", &luaBoundsRemove},
                                     {"move", &luaBoundsMove},     {"concat", &luaBoundsConcat},
                                     {"sort", &luaBoundsSortTable}, {"unpack", &luaBoundsUnpack},
                                     {nullptr, nullptr}};
const luaL_Reg LUA_BOUNDS_BASE[] = {{"pcall", &luaBoundsPcall}, {"xpcall", &luaBoundsXpcall}, {nullptr, nullptr}};

void luaBoundsPrepareExtraSpace(lua_State *state, LuaBounds::Meter *meter, bool replace)
{
    // Without replace the pointer is written only when the registry flag is missing, so install
    // does not wipe out a meter attached earlier. rawgetp pushes a value only in that mode, hence
    // the matching pop.
    if (replace || lua_rawgetp(state, LUA_REGISTRYINDEX, &LUA_BOUNDS_READY) == LUA_TNIL)
        *static_cast<LuaBounds::Meter **>(lua_getextraspace(state)) = meter;
    if (!replace)
        lua_pop(state, 1);
    lua_pushboolean(state, 1);
    lua_rawsetp(state, LUA_REGISTRYINDEX, &LUA_BOUNDS_READY);
}

} // namespace

// Stores the pointer without taking ownership, so the meter must outlive its use by the state. Lua
// copies the main thread's extra space into new threads, so coroutines created after attaching it
// there carry it too.
void LuaBounds::attach(lua_State *state, Meter *meter)
{
    luaBoundsPrepareExtraSpace(state, meter, true);
}

// Needs the standard libraries to be open already, since a library not yet in the loaded table is
// skipped.
void LuaBounds::install(lua_State *state)
{
    // Four slots cover the deepest point: loaded table, library table, function name and function.
    luaL_checkstack(state, 4, "bounded libraries");
    luaBoundsPrepareExtraSpace(state, nullptr, false);
    lua_getfield(state, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    if (lua_type(state, -1) == LUA_TTABLE) {
        const int loaded = lua_gettop(state);
        luaBoundsReplaceIn(state, loaded, LUA_STRLIBNAME, LUA_BOUNDS_STRING);
        luaBoundsReplaceIn(state, loaded, LUA_TABLIBNAME, LUA_BOUNDS_TABLE);
    }
    lua_pop(state, 1);
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    luaBoundsReplace(state, lua_gettop(state), LUA_BOUNDS_BASE);
    lua_pop(state, 1);
}
