/*
 * Checks DaliEl, which holds levels by channel number and fills in a default for a channel that
 * was not given. Reading, inverting, merging and the plain-level test all work on the same map of
 * given levels, so the difference between a given level and a default matters throughout. The last
 * test reads bytes in two older stream layouts and puts the result through the same operations.
 */
#include "lx_objects/programming/dali_el.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

TEST(DaliEl, LevelsAndTheirDefaults)
{
    DaliEl empty;
    const quint8 defaults[] = {0, 255, 255, 255, 128, 0, 0, 0};
    for (quint8 channel = 0; channel < 8; ++channel) {
        EXPECT_EQ(empty.level(channel), defaults[channel]) << int(channel);
        EXPECT_FALSE(empty.hasChannel(channel));
    }
    // A channel beyond the eight in the table answers 0.
    EXPECT_EQ(empty.level(23), 0);
    EXPECT_FALSE(empty.isPlainLevel());

    DaliEl given;
    // Zero is a given level like any other and hides the default 255 of channel 2.
    given.setLevel(2, 0);
    given.setLevel(4, 3);
    EXPECT_EQ(given.level(2), 0) << "a given level wins over the default";
    EXPECT_EQ(given.level(4), 3);
    EXPECT_TRUE(given.hasChannel(2));
    given.setLevel(2, 9);
    EXPECT_EQ(given.level(2), 9) << "replaced";
    EXPECT_EQ(given.levels.size(), 2);
}

// The level or its default is inverted first, as 255 - level, and then capped at 254. Level 10
// gives 245, and level 0 gives 255 and so 254. Capping first would be wrong for channel 1: its
// default 255 must invert to 0, not 1.
TEST(DaliEl, OutputLevelNeverSends255)
{
    struct Case
    {
        quint8 channel;
        int level; // -1: not given
        bool invert;
        quint8 expected;
    };
    const Case cases[] = {
        {0, 255, false, 254}, {0, 0, true, 254},   {0, 10, true, 245}, {0, 254, false, 254},
        {0, 1, true, 254},    {0, 100, false, 100}, {1, -1, false, 254}, {1, -1, true, 0},
        {4, -1, false, 128},  {4, -1, true, 127},  {0, -1, true, 254},
    };
    for (const Case &c : cases) {
        DaliEl e;
        if (c.level >= 0)
            e.setLevel(c.channel, quint8(c.level));
        EXPECT_EQ(e.outputLevel(c.channel, c.invert), c.expected)
            << int(c.channel) << " " << c.level << " " << c.invert;
    }
}

TEST(DaliEl, MergeAndPlainLevel)
{
    DaliEl target;
    target.setLevel(0, 10);
    target.setLevel(1, 20);
    target.option = 3;
    DaliEl change;
    change.setLevel(1, 99);
    change.setLevel(4, 50);
    change.option = 7;
    change.colourChannels = true;
    // Levels from the change win where both have one (20 becomes 99), new channels are added, and
    // the others stay.
    target.mergeFrom(change);
    EXPECT_EQ(target.levels, (QMap<quint8, quint8>{{0, 10}, {1, 99}, {4, 50}}));
    EXPECT_EQ(target.option, 3) << "only levels are merged";
    EXPECT_FALSE(target.colourChannels);

    // Plain means that channel 0 is given and nothing else; adding channel 4 or giving only
    // channel 1 breaks it.
    DaliEl plain;
    plain.setLevel(0, 200);
    EXPECT_TRUE(plain.isPlainLevel());
    plain.setLevel(4, 1);
    EXPECT_FALSE(plain.isPlainLevel());
    DaliEl colourOnly;
    colourOnly.setLevel(1, 1);
    EXPECT_FALSE(colourOnly.isPlainLevel());
}

namespace {

DaliEl readWritten(quint16 version, const std::function<void(BinaryOutStream &)> &write)
{
    // Declared before the reader, so the directory is removed after the stream has been destroyed.
    QTemporaryDir dir;
    const QString path = dir.filePath("dali.wrel");
    {
        BinaryOutStream out(version);
        out.open(path);
        write(out);
        out.close();
    }
    BinaryInStream in;
    // The reader is passed the current version, so the older one has to be recognised from the
    // file itself.
    in.open(path, CurrentStreamVersion);
    DaliEl e;
    e.read(in);
    // A leftover byte would mean the layout was misread, even if the levels look right.
    EXPECT_EQ(in.bytesRemaining(), 0u);
    return e;
}

} // namespace

TEST(DaliEl, OldFilesGiveLevelsThatTheOperationsSee)
{
    const DaliEl modeTwo = readWritten(150, [](BinaryOutStream &out) {
        out << quint8(2) << quint8(200) << quint8(90) << quint8(6);
    });
    EXPECT_EQ(modeTwo.level(0), 200);
    EXPECT_EQ(modeTwo.level(4), 90);
    EXPECT_EQ(modeTwo.level(1), 255) << "red not given";
    EXPECT_TRUE(modeTwo.colourChannels);
    EXPECT_FALSE(modeTwo.isPlainLevel());

    // In this layout the level comes first, with no leading 2, and only channel 0 is filled.
    // Inverted, 77 gives 255 - 77 = 178.
    const DaliEl old = readWritten(110, [](BinaryOutStream &out) { out << quint8(77) << quint8(6); });
    EXPECT_EQ(old.levels, (QMap<quint8, quint8>{{0, 77}}));
    EXPECT_TRUE(old.isPlainLevel());
    EXPECT_FALSE(old.colourChannels);
    EXPECT_EQ(old.outputLevel(0, true), 178);
}
