/*
 * Checks the two noise functions against pinned values, against their own symmetries and against a
 * Python script. The script comparison passes through two text files in a temporary directory:
 * points go out, answers come back in the same order. Pinned values catch a changed permutation or
 * gradient quickly, while the thousand points cover the rest of the range.
 */
#include "lx_engine/programming/noise.h"

#include "presets_test_support.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <random>

namespace {

TEST(PresetsNoise, PinnedValues)
{
    EXPECT_FLOAT_EQ(improvedNoise3(0.5f, 0.5f, 0.5f), -0.25f);
    EXPECT_NEAR(improvedNoise3(1.25f, 2.5f, 0.75f), 0.0709395f, 1e-6);
    EXPECT_NEAR(simplexNoise3(1.25f, 2.5f, 0.75f), 0.38675f, 1e-5);
    // The skew adds (3 + 4 + 5) / 3 = 4 to each axis and lands exactly on lattice point (7, 8, 9),
    // where the noise is zero.
    EXPECT_EQ(simplexNoise3(3.0f, 4.0f, 5.0f), 0.0f);
    for (int i = -3; i <= 3; ++i)
        EXPECT_EQ(improvedNoise3(float(i), float(i * 7), float(300 - i)), 0.0f) << i;
    // Near 2^30 on every axis the lattice sums pass the range of an int.
    for (float v : {1.0e9f, -1.0e9f, 1.07e9f}) {
        const float n = simplexNoise3(v, v, 0.6f * v);
        EXPECT_TRUE(n >= -1.0f && n <= 1.0f) << v;
    }
}

TEST(PresetsNoise, WrapsEvery256Cells)
{
    // Adding 256 costs float precision: neighbouring floats there are about 0.00003 apart, hence
    // the looser tolerance.
    for (float x : {0.3f, 1.7f, 12.1f})
        EXPECT_NEAR(improvedNoise3(x + 256.0f, 2.2f, 0.9f), improvedNoise3(x, 2.2f, 0.9f), 1e-4) << x;
}

// The same thousand points through an independent transcription of the
// published algorithms.
TEST(PresetsNoise, MatchesReferenceTranscription)
{
    QTemporaryDir dir;
    const QString points = dir.filePath("points.txt"), answers = dir.filePath("answers.txt");
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    std::vector<std::array<float, 3>> xyz;
    {
        // The inner block destroys the stream and then the file, so all points are flushed to disk
        // before the script opens them.
        QFile file(points);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream out(&file);
        // Nine significant digits restore a float exactly; the stream's default of six would hand
        // the script different points.
        out.setRealNumberPrecision(9);
        for (int i = 0; i < 1000; ++i) {
            // Small values too, where rounding of the skew matters most.
            const float scale = i < 500 ? 1.0f : 0.01f;
            std::array<float, 3> p{coordinate(engine) * scale, coordinate(engine) * scale, coordinate(engine) * scale};
            xyz.push_back(p);
            out << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        }
    }
    bool ok = false;
    PresetsTest::runPython("noise_reference.py", {points, answers}, &ok);
    ASSERT_TRUE(ok);
    QFile file(answers);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextStream in(&file);
    for (const auto &p : xyz) {
        double improved = 0, simplex = 0;
        in >> improved >> simplex;
        // Stops at the first missing or unreadable answer, since later pairs would no longer
        // belong to their points.
        ASSERT_EQ(in.status(), QTextStream::Ok);
        EXPECT_NEAR(improvedNoise3(p[0], p[1], p[2]), improved, 1e-5) << p[0] << ' ' << p[1] << ' ' << p[2];
        EXPECT_NEAR(simplexNoise3(p[0], p[1], p[2]), simplex, 1e-5) << p[0] << ' ' << p[1] << ' ' << p[2];
    }
}

} // namespace
