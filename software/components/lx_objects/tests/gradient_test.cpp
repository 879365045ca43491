/*
 * Gradients are exercised as shared values holding a name and an ordered set of colour stops.
 * Stops go in through addStop, setStops or read, and come back in order without duplicates.
 * Recorded and binary streams check the layout and that a failed read leaves the gradient as it
 * was. The rest covers sharing between copies, which ends at the first change, and equality with a
 * small tolerance on positions.
 */
#include "lx_objects/gradient.h"

#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/tests/recording_streams.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Alpha defaults to 255, so tests that don't care about it get opaque stops.
GradientStop stop(double position, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    GradientStop s;
    s.position = position;
    s.red = r;
    s.green = g;
    s.blue = b;
    s.alpha = a;
    return s;
}

// Lays out a gradient by hand as name, count, then position and colour word per stop. That allows
// input a gradient wouldn't write itself, such as repeated stops or a null name.
Tape streamOf(const QString& name, const std::vector<std::pair<double, uint32_t>>& stops)
{
    RecordingOutStream out;
    out << name << uint32_t(stops.size());
    for (const auto& s : stops)
        out << s.first << s.second;
    return out.tape;
}

// Four stops go in and three remain, because the second (0.5, red 10) equals an earlier one.
// Position sorts first and colour settles ties.
TEST(Gradient, StopsAreOrderedAndUnique)
{
    Gradient g;
    g.addStop(stop(0.5, 200, 0, 0));
    g.addStop(stop(0.5, 10, 0, 0));
    g.addStop(stop(0.0, 1, 2, 3));
    g.addStop(stop(0.5, 10, 0, 0));
    ASSERT_EQ(g.stops().size(), 3u);
    auto it = g.stops().begin();
    EXPECT_EQ(it->position, 0.0);
    ++it;
    EXPECT_EQ(it->red, 10); // same position: red first
    ++it;
    EXPECT_EQ(it->red, 200);

    // Position and colour are equal, so word decides, byte by byte from the lowest. As plain
    // numbers 0x0201 would be the larger, so a simple integer comparison would reverse this order.
    GradientStop low = stop(0.5, 10, 0, 0);
    low.word = 0x0201;
    GradientStop high = stop(0.5, 10, 0, 0);
    high.word = 0x0102; // low byte first: 0x02 > 0x01
    EXPECT_TRUE(low < high);
}

TEST(Gradient, ReadWriteAndStreamColourWords)
{
    Gradient g;
    g.setName("Sunset");
    g.addStop(stop(0.25, 0x11, 0x22, 0x33, 0x44));
    g.addStop(stop(1.0, 0xFF, 0x80, 0x00, 0xFF));
    RecordingOutStream out;
    g.write(out);
    // The second colour packs the same way: 4294934528 = 0xFFFF8000, which is alpha FF, red FF,
    // green 80, blue 00.
    EXPECT_EQ(texts(out.tape), std::vector<std::string>({"string Sunset", "uint32 2", "double 0.25", "uint32 1141973555",
                                                          "double 1", "uint32 4294934528"}));
    // 1141973555 = 0x44112233: alpha, red, green, blue.

    RecordingInStream in(out.tape);
    Gradient back;
    back.read(in);
    EXPECT_EQ(back, g);
    // The tape holds a position and a colour for each stop and no word, so read has to supply this
    // value itself.
    EXPECT_EQ(back.stops().begin()->word, GradientStop::STREAM_WORD);

    // A repeated (position, colour) keeps one stop.
    RecordingInStream repeated(streamOf("x", {{0.5, 0xFF0000FFu}, {0.5, 0xFF0000FFu}, {0.75, 1u}}));
    Gradient r;
    r.read(repeated);
    EXPECT_EQ(r.stops().size(), 2u);
}

TEST(Gradient, RoundTripThroughABinaryStreamFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gradient.wrel");
    Gradient g;
    g.setName(QString::fromUtf8("Dämmerung"));
    g.addStop(stop(0.0, 0, 0, 0, 0));
    // One third has no exact binary form, so this stop shows whether the position survives at full
    // precision.
    g.addStop(stop(1.0 / 3.0, 0x12, 0x34, 0x56, 0x78));
    g.addStop(stop(1.0, 255, 255, 255, 255));
    {
        BinaryOutStream out(1);
        out.open(path);
        g.write(out);
        out.close();
    }
    BinaryInStream in;
    in.open(path, 1);
    Gradient back;
    back.read(in);
    EXPECT_EQ(back, g);
    // Equal content read from a stream lives in a block of its own; sharing arises from copying.
    EXPECT_FALSE(back.sharesDataWith(g));
    in.close();

    // A file cut short inside the stops leaves the gradient as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 10));
    file.close();
    BinaryInStream cut;
    cut.open(path, 1);
    Gradient kept;
    kept.setName("Kept");
    // The name comes before the stops in the stream, so read must hold back what it has until the
    // last stop has arrived. Otherwise "Kept" would already be replaced when it throws.
    EXPECT_THROW(kept.read(cut), std::runtime_error);
    EXPECT_EQ(kept.name(), QStringLiteral("Kept"));
    EXPECT_TRUE(kept.stops().empty());
}

TEST(Gradient, ReadingANullNameAndNoStopsChangesNothing)
{
    Gradient g;
    g.setName("Keep");
    g.addStop(stop(0.5, 1, 2, 3));
    const Gradient before = g;
    // A null QString and a count of 0 both mean "leave as is", so reading this stream isn't a way
    // to clear a gradient.
    RecordingInStream in(streamOf(QString(), {}));
    g.read(in);
    EXPECT_EQ(g.name(), QStringLiteral("Keep"));
    EXPECT_EQ(g.stops().size(), 1u);
    EXPECT_EQ(g, before);

    // An empty but not null name replaces it; stops stay when the count is 0.
    RecordingInStream empty(streamOf(QStringLiteral(""), {}));
    g.read(empty);
    // Qt treats null and empty strings as equal in a comparison, so this checks that the name is
    // now empty, not that it is null.
    EXPECT_EQ(g.name(), QString());
    EXPECT_EQ(g.stops().size(), 1u);
}

TEST(Gradient, CountsBeyondTheStreamAreRefused)
{
    Gradient g;
    g.setName("Keep");
    RecordingOutStream out;
    // The count promises a million stops but none follow. With 64 remaining in the stream, read
    // must refuse the count and leave the name untouched.
    out << QStringLiteral("Other") << uint32_t(1000000);
    RecordingInStream in(out.tape);
    in.remaining = 64;
    EXPECT_THROW(g.read(in), std::runtime_error);
    EXPECT_EQ(g.name(), QStringLiteral("Keep"));

    // Positions that are not numbers do not break the order.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with any number, which would upset a sorted set if used directly. The two
    // NaN stops with the same colour collapse into one, giving three stops, and NaN sorts behind
    // 0.25.
    RecordingInStream odd(streamOf("n", {{nan, 1u}, {0.5, 1u}, {nan, 1u}, {0.25, 2u}}));
    Gradient n;
    n.read(odd);
    EXPECT_EQ(n.stops().size(), 3u);
    EXPECT_EQ(n.stops().begin()->position, 0.25);
}

TEST(Gradient, SharingAndEquality)
{
    Gradient a;
    Gradient b;
    EXPECT_TRUE(a.sharesDataWith(b)); // the one empty block
    EXPECT_EQ(a, b);

    a.setName("A");
    a.addStop(stop(0.5, 1, 2, 3));
    Gradient copy = a;
    EXPECT_TRUE(copy.sharesDataWith(a));
    // The first write to a shared gradient gives it a block of its own, so the stop doesn't appear
    // in the original.
    copy.addStop(stop(0.75, 9, 9, 9));
    EXPECT_FALSE(copy.sharesDataWith(a));
    EXPECT_EQ(a.stops().size(), 1u); // the original is untouched
    EXPECT_NE(copy, a);
    EXPECT_TRUE(b.name().isEmpty());
    EXPECT_TRUE(b.stops().empty());

    // The name was copied earlier, so taking over the same stops is enough to make the two equal
    // again, even with separate blocks.
    copy.setStops(a.stops());
    EXPECT_EQ(copy, a);
    copy.setStops(copy.stops()); // its own set: nothing happens
    EXPECT_EQ(copy.stops().size(), 1u);

    // Only the colour of the stop at 0.0 differs.
    Gradient x, y;
    x.addStop(stop(0.0, 1, 2, 3));
    y.addStop(stop(0.0, 1, 2, 4));
    EXPECT_NE(x, y);

    // A gradient must survive being wrapped in a QVariant, and its registered type name is fixed
    // here as well.
    const QVariant v = QVariant::fromValue(a);
    EXPECT_EQ(QString(v.typeName()), QStringLiteral("Gradient"));
    EXPECT_EQ(v.value<Gradient>(), a);
}

// The tolerance is relative to the size of the positions: at 1.0 a difference of 1e-13 is accepted
// and 1e-11 isn't. At 0.0 there is no slack, so even 1e-300 counts as different, while positions
// near 1e-20 get a tolerance scaled down with them.
TEST(Gradient, PositionTolerance)
{
    struct Case
    {
        double a, b;
        bool equal;
    };
    const Case cases[] = {
        {1.0, 1.0 + 1e-13, true},
        {1.0, 1.0 + 1e-11, false},
        {0.0, 1e-300, false},
        {0.0, 0.0, true},
        {0.5, 0.5, true},
        {1e-20, 1e-20 * (1 + 1e-13), true},
        {-0.3, -0.3 - 1e-14, true},
    };
    for (const Case& c : cases) {
        // to_string prints six decimals, so rows with tiny differences look alike in the trace,
        // for example both 1.0 rows.
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(Gradient::positionsEqual(c.a, c.b), c.equal);
        // The colours are identical, so whole-gradient equality hinges on the position and must
        // agree with positionsEqual.
        Gradient x, y;
        x.addStop(stop(c.a, 1, 1, 1));
        y.addStop(stop(c.b, 1, 1, 1));
        EXPECT_EQ(x == y, c.equal);
    }
}

} // namespace
