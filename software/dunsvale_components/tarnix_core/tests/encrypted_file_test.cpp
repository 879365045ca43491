/*
 * Scrambles bytes, reads them back through the file wrapper and runs the result in a real Lua
 * state. The scrambler carries a 32-bit state that moves on with the data, so bytes come back only
 * if reading starts from the same state and goes through them in order. The free functions take
 * that state as a pointer, while BasicEncryptedFile keeps its own and sets it to SEED when opened.
 * The Lua case feeds the file's blocks to lua_load through readBlock.
 */
#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// encode works without opening the file; the buffer only satisfies the constructor.
QByteArray scrambledCopy(const QByteArray& plain)
{
    QBuffer unused;
    BasicEncryptedFile writer(&unused);
    return writer.encode(plain);
}

// An empty chunk ends the loop, so the block size must be above zero: read(0) gives an empty array
// at once, whatever is left in the file.
QByteArray readAllInBlocks(EncryptedFile& file, int block)
{
    QByteArray out;
    for (;;) {
        const QByteArray chunk = file.read(block);
        if (chunk.isEmpty())
            return out;
        out += chunk;
    }
}

TEST(Scrambler, RoundTripsOnlyFromTheSameState)
{
    const QByteArray plain = "function onEvent(x) return x * 2 end\n-- \xc3\xa9\x00\xff tail";
    std::string out(size_t(plain.size()), '\0');
    std::string back(size_t(plain.size()), '\0');
    auto* in = reinterpret_cast<const uint8_t*>(plain.constData());

    uint32_t encodeState = 0xC0FFEE01u;
    uint32_t decodeState = encodeState;
    Tarnix::scramble(plain.size(), in, reinterpret_cast<uint8_t*>(out.data()), &encodeState);
    EXPECT_NE(QByteArray::fromStdString(out), plain);
    Tarnix::descramble(plain.size(), reinterpret_cast<const uint8_t*>(out.data()),
                       reinterpret_cast<uint8_t*>(back.data()), &decodeState);
    EXPECT_EQ(QByteArray::fromStdString(back), plain);
    EXPECT_EQ(encodeState, decodeState);

    // A state one byte ahead does not unscramble.
    uint32_t ahead = 0xC0FFEE01u;
    // The scrambled byte is thrown away; the call only moves the state on by one byte.
    uint8_t sink;
    Tarnix::scramble(1, in, &sink, &ahead);
    Tarnix::descramble(plain.size(), reinterpret_cast<const uint8_t*>(out.data()),
                       reinterpret_cast<uint8_t*>(back.data()), &ahead);
    EXPECT_NE(QByteArray::fromStdString(back), plain);

    // Without a state each call starts from the same fixed state.
    Tarnix::scramble(plain.size(), in, reinterpret_cast<uint8_t*>(out.data()), nullptr);
    Tarnix::descramble(plain.size(), reinterpret_cast<const uint8_t*>(out.data()),
                       reinterpret_cast<uint8_t*>(back.data()), nullptr);
    EXPECT_EQ(QByteArray::fromStdString(back), plain);
}

TEST(BasicEncryptedFile, OpenReadAndStateRules)
{
    // 14 bytes repeated 20 times make 280: blocks of 16 take 17 full reads and one of 8, blocks of
    // 7 come out even at 40. The state has to carry over between reads in both.
    const QByteArray plain = QByteArray("return 40 + 2\n").repeated(20);
    QByteArray scrambled = scrambledCopy(plain);
    QBuffer buffer(&scrambled);
    BasicEncryptedFile file(&buffer);
    EXPECT_EQ(file.mode(), 1);
    EXPECT_TRUE(file.read(16).isEmpty()); // not open yet
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(file.open());
    EXPECT_FALSE(buffer.isWritable());

    // A read of nothing must not move the state, or the bytes after it would come out wrong.
    const uint32_t before = file.decodeState();
    EXPECT_TRUE(file.read(0).isEmpty());
    EXPECT_TRUE(file.decode(QByteArray()).isEmpty());
    EXPECT_EQ(file.decodeState(), before);

    EXPECT_EQ(readAllInBlocks(file, 16), plain);
    EXPECT_TRUE(file.read(16).isEmpty());

    // Reopening starts from the seed again.
    buffer.close();
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.decodeState(), BasicEncryptedFile::SEED);
    EXPECT_EQ(readAllInBlocks(file, 7), plain);

    // Any other mode passes bytes through.
    buffer.close();
    file.setMode(0);
    ASSERT_TRUE(file.open());
    EXPECT_EQ(readAllInBlocks(file, 16), scrambled);
}

struct LoaderState
{
    EncryptedFile* file;
    // Keeps the current block alive after readBlock returns, as Lua uses the pointer until it asks
    // for the next block.
    QByteArray block;
};

const char* readBlock(lua_State*, void* data, size_t* size)
{
    auto* state = static_cast<LoaderState*>(data);
    state->block = state->file->read(16);
    *size = size_t(state->block.size());
    return state->block.isEmpty() ? nullptr : state->block.constData();
}

// Loads a scrambled script from a file the way module scripts are loaded: the whole file into
// memory, unscrambled through 16-byte reads, as text only.
int loadScrambledScript(lua_State* L, const QString& path)
{
    // A file that cannot be opened gives -1, which is no Lua status, and leaves the Lua stack
    // alone. Otherwise lua_load pushes one value, the compiled function or an error message, which
    // the caller has to pop.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray contents = f.readAll();
    QBuffer buffer(&contents);
    BasicEncryptedFile file(&buffer);
    if (!file.open())
        return -1;
    LoaderState state{&file, {}};
    return lua_load(L, readBlock, &state, "module", "t");
}

TEST(BasicEncryptedFile, RealLuaLoadsScrambledScriptsAsTextOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray script = "local t = {}\nfor i = 1, 10 do t[#t + 1] = i * i end\nreturn t[10] + #'abcdefghijklmnopq'\n";
    const QString path = dir.filePath("module.lua.dat");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(scrambledCopy(script));
    }

    lua_State* L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(loadScrambledScript(L, path), LUA_OK) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
    // t[10] is 100 and the string literal has 17 characters. The script is longer than one 16-byte
    // block, so the sum also shows that the blocks join up.
    EXPECT_EQ(lua_tointeger(L, -1), 117);
    lua_pop(L, 1);

    // A precompiled chunk, scrambled, is still refused: scrambling is no licence to load binary code.
    ASSERT_EQ(luaL_loadstring(L, "return 1"), LUA_OK);
    QByteArray binary;
    // Lua may call this writer many times, so each piece is appended; returning 0 lets the dump go
    // on.
    lua_dump(L, [](lua_State*, const void* p, size_t sz, void* ud) {
        static_cast<QByteArray*>(ud)->append(static_cast<const char*>(p), int(sz));
        return 0;
    }, &binary, 0);
    lua_pop(L, 1);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(scrambledCopy(binary));
    }
    EXPECT_NE(loadScrambledScript(L, path), LUA_OK);
    lua_pop(L, 1);

    // Bytes scrambled with another state do not form a script.
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray other(script.size(), '\0');
        uint32_t state = BasicEncryptedFile::SEED ^ 1u;
        Tarnix::scramble(script.size(), reinterpret_cast<const uint8_t*>(script.constData()),
                         reinterpret_cast<uint8_t*>(other.data()), &state);
        out.write(other);
    }
    EXPECT_NE(loadScrambledScript(L, path), LUA_OK);
    lua_close(L);
}

} // namespace
