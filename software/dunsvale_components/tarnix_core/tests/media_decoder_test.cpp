/*
 * Checks the video and audio decoders against the ffmpeg and ffprobe command line programs, which
 * both make the clips and supply the expected values. A test asks the shared fixtures for a clip
 * by name, opens it and compares sizes, times, pixels or seek counts with the oracle or with
 * numbers that follow from the clip's recipe. Frames reach a test through a callback that gets a
 * time in milliseconds and a picture. Other tests cover refused input, memory use, aborting and
 * decoding on two threads at once. Some start a further process, because loaded libraries and
 * error output belong to a whole process.
 */
#include "tarnix_core/media/media_decoder.h"
#include "tarnix_core/media/ffmpeg_compat.h"

#include "qt_test_app.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Clips made by the ffmpeg command line from its own test sources; ffprobe
// and ffmpeg's own decoding are the oracles. Each clip is made when a test
// first asks for it and kept in the build tree under a name that carries its
// recipe, so the test processes that CTest starts share them.
class MediaFixtures
{
public:
    // Only fills in the recipes and makes the folder; no clip is encoded before path() asks for
    // it. Tests derive their numbers from the rates and lengths given here, so a change to a
    // recipe may need a change to the tests that use it.
    MediaFixtures() : m_dir(QStringLiteral(TIRNEL_BINARY_DIR "/test-media"))
    {
        QDir().mkpath(m_dir.path());
        // A sawtooth that moves 16 grey levels a frame: neighbouring frames
        // differ everywhere, so a frame off by one shows.
        m_recipes["saw.mp4"] = {"-f", "lavfi", "-i",
                                "color=black:size=160x120:rate=25,geq=lum='mod(N*16+X,256)':cb=128:cr=128", "-t",
                                "8", "-c:v", "libx264", "-crf", "10", "-pix_fmt", "yuv420p"};
        // 90 frames at 30 a second, so frame times are not whole milliseconds as they are in the
        // 25 a second clips.
        m_recipes["mpeg4.avi"] = {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=30", "-t", "3", "-c:v", "mpeg4",
                                  "-q:v", "2"};
        // Flat colour: a range mistake shifts every level, edges would only blur.
        m_recipes["full_range.avi"] = {"-f", "lavfi", "-i", "color=c=0x2060C0:size=176x144:rate=10", "-t", "1",
                                       "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "2"};
        m_recipes["image.png"] = {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"};
        m_recipes["image.bmp"] = {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"};
        m_recipes["image.jpg"] = {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"};
        m_recipes["image.gif"] = {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"};
        // Just above the size that opens by the header alone.
        static const char *const large[][2] = {{"large_rgb24.png", "rgb24"},   {"large_rgba.png", "rgba"},
                                               {"large_rgb48.png", "rgb48be"}, {"large_pal8.png", "pal8"},
                                               {"large_bgr24.bmp", "bgr24"},   {"large_bgra.bmp", "bgra"},
                                               {"large_pal8.bmp", "pal8"}};
        // Orange tells red from blue; in an 8-bit palette ffmpeg dithers it, so
        // those have red.
        for (const auto &picture : large)
            m_recipes[picture[0]] = {"-f", "lavfi", "-i",
                                     std::strcmp(picture[1], "pal8") == 0 ? "color=c=0xFF0000:size=4200x4000"
                                                                          : "color=c=0xFF8000:size=4200x4000",
                                     "-frames:v", "1", "-pix_fmt", picture[1]};
        // Listed apart from the others because a gray picture can't hold their orange.
        m_recipes["large_gray.png"] = {"-f", "lavfi", "-i", "color=c=0x808080:size=4200x4000", "-frames:v", "1",
                                       "-pix_fmt", "gray"};
        m_recipes["audio.m4a"] = {"-f", "lavfi", "-i", "sine=d=2", "-c:a", "aac"};
        // The picture stream is flagged as attached, which is how a player tells cover art from a
        // video track.
        m_recipes["cover.m4a"] = {"-f", "lavfi", "-i", "sine=d=2", "-f", "lavfi", "-i", "color=red:size=64x64:d=0.04",
                                  "-map", "0:a", "-map", "1:v", "-c:a", "aac", "-c:v", "png", "-disposition:v:0",
                                  "attached_pic"};
        // A bare H.264 stream has no container around it to state a duration.
        m_recipes["raw.h264"] = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "2", "-c:v", "libx264",
                                 "-f", "h264"};
        m_recipes["part1.ts"] = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "libx264",
                                 "-f", "mpegts"};
        // Another picture size than the first part, with time stamps moved on by 2 s, so that the
        // joined file continues where the first part ends.
        m_recipes["part2.ts"] = {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25", "-t", "2", "-c:v", "libx264",
                                 "-output_ts_offset", "2", "-f", "mpegts"};
    }

    // Returns the clip's place in the cache and makes the clip if it isn't there. When ffmpeg
    // fails, the test is marked as failed and the returned name points to no file, so the open
    // that follows fails as well. An unknown name gives an empty string.
    QString path(const char *name)
    {
        const std::string key(name);
        // Not a recipe of its own: it is made of two other clips put end to end.
        if (key == "sizes.ts")
            return joined(name, {"part1.ts", "part2.ts"});
        const auto recipe = m_recipes.find(key);
        EXPECT_NE(recipe, m_recipes.end()) << name;
        if (recipe == m_recipes.end())
            return QString();
        QStringList args;
        for (const char *a : recipe->second)
            args << QString::fromLatin1(a);
        const QString final = cachedName(name, args.join(QLatin1Char(' ')));
        if (!QFile::exists(final)) {
            // Written under a temporary name first, since another process takes any file with the
            // final name for a finished clip.
            const QString temporary = temporaryName(name);
            bool made = false;
            run(QStringLiteral("ffmpeg"),
                QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args << temporary,
                &made);
            if (made)
                publish(temporary, final);
            else
                QFile::remove(temporary);
        }
        return final;
    }

    // Runs a program to its end and returns its standard output. A failure is recorded in the
    // running test but doesn't stop it, so a caller that would keep the result has to ask for
    // succeeded.
    static QByteArray run(const QString &program, const QStringList &args, bool *succeeded = nullptr)
    {
        QProcess process;
        process.start(program, args);
        const bool finished = process.waitForFinished(120000);
        EXPECT_TRUE(finished) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // The exit code alone is not enough: it means nothing after a crash, or when the program
        // never started or ran out of time.
        if (succeeded)
            *succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return process.readAllStandardOutput();
    }

    // Returns what ffprobe says about the first video stream, or an empty object if it prints
    // none. Duration and rate come as strings, which the caller has to convert.
    QJsonObject probe(const char *name)
    {
        const QByteArray out = run(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_name,avg_frame_rate,width,height,duration"),
                                    QStringLiteral("-of"), QStringLiteral("json"), path(name)});
        return QJsonDocument::fromJson(out).object().value(QStringLiteral("streams")).toArray().at(0).toObject();
    }

    // The BGRA picture ffmpeg itself decodes at a time.
    QByteArray frameAt(const char *name, double seconds, int width, int height)
    {
        // With -ss ahead of -i, ffmpeg seeks in the input and then decodes up to the wanted time.
        // The result is bare pixels without a header: 160 x 120 gives 76800 bytes.
        return run(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QString::number(seconds),
                    QStringLiteral("-i"), path(name), QStringLiteral("-frames:v"), QStringLiteral("1"),
                    QStringLiteral("-s"), QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("-pix_fmt"),
                    QStringLiteral("bgra"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    }

private:
    QString cachedName(const char *name, const QString &recipe) const
    {
        // The tag depends on the whole recipe, so a changed recipe gets a new file and a clip from
        // the old one is not picked up.
        const QByteArray tag = QCryptographicHash::hash(recipe.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
        return m_dir.filePath(QString::fromLatin1(tag) + QLatin1Char('_') + QString::fromLatin1(name));
    }

    // Beside the final name and with its extension, which tells ffmpeg the format.
    QString temporaryName(const char *name) const
    {
        // The process id keeps processes apart, but not threads of one process; two threads must
        // not ask for the same unmade clip at once.
        return m_dir.filePath(QStringLiteral("tmp%1_").arg(QCoreApplication::applicationPid()) +
                              QString::fromLatin1(name));
    }

    // Parallel test processes may make the same clip; the first rename wins.
    static void publish(const QString &temporary, const QString &final)
    {
        // QFile::rename doesn't replace an existing file, so the later process fails here and
        // drops its copy, while readers of the first one are not disturbed.
        if (!QFile::rename(temporary, final))
            QFile::remove(temporary);
    }

    // Joins clips byte by byte, which works for MPEG transport streams because they need no header
    // for the whole file.
    QString joined(const char *name, std::initializer_list<const char *> parts)
    {
        QStringList sources;
        for (const char *part : parts)
            sources << path(part);
        // The source paths carry the tags of their own recipes, so a change to either part renames
        // the joined clip too.
        const QString final = cachedName(name, sources.join(QLatin1Char(' ')));
        if (!QFile::exists(final)) {
            const QString temporary = temporaryName(name);
            QFile out(temporary);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            for (const QString &source : sources) {
                QFile in(source);
                EXPECT_TRUE(in.open(QIODevice::ReadOnly));
                out.write(in.readAll());
            }
            out.close();
            publish(temporary, final);
        }
        return final;
    }

    QDir m_dir;
    // Not changed after the constructor, so threads may look up recipes at once. The pointers stay
    // valid because they point to string literals.
    std::map<std::string, std::vector<const char *>> m_recipes;
};

// Made on first use. The language guards this initialisation against a race, which matters when
// two decoding threads call it together.
MediaFixtures &mediaFixtures()
{
    static MediaFixtures fixtures;
    return fixtures;
}

// The mean absolute difference per colour channel, in levels of 0 to 255. A null picture or a
// reference of the wrong size gives a huge value, so that the caller's upper limit fails instead
// of memory being read past its end.
double mediaMeanDifference(const Image &image, const QByteArray &reference)
{
    const int bytes = image.width() * image.height() * 4;
    if (image.isNull() || reference.size() != bytes)
        return 1e9;
    // Read as one block, so the rows must follow each other without padding, as they do in the
    // reference.
    const uint8_t *a = image.bits();
    double sum = 0;
    for (int i = 0; i < bytes; ++i) {
        // Skips alpha, the fourth byte of each BGRA pixel.
        if (i % 4 == 3)
            continue;
        sum += std::abs(int(a[i]) - int(uint8_t(reference[i])));
    }
    // Three bytes of four were summed: 57600 of the 76800 in a 160 x 120 picture.
    return sum / (bytes * 3 / 4);
}

// A program that never opens media never loads FFmpeg: decoders made,
// closed and destroyed unopened load nothing; the first open loads it.
bool ffmpegMapped()
{
    // Linux lists each mapped library here by its file name. Where the file can't be opened the
    // answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavcodec");
}

TEST(MediaDecoder, FfmpegIsLoadedWhenMediaFirstOpens)
{
    const QString clip = mediaFixtures().path("saw.mp4");
    // In this style the child process starts the test executable afresh, so libraries that earlier
    // tests loaded into this process don't show in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code names the step that failed: 2 loaded at the start, 3 loaded by unopened
    // decoders, 4 the clip didn't open, 5 not loaded after the open.
    EXPECT_EXIT(
        {
            if (ffmpegMapped() || TarnixMedia::loadedFfmpeg())
                std::_Exit(2);
            {
                MediaDecoder video;
                AudioDecoder audio;
                video.close();
                audio.close();
            }
            if (ffmpegMapped() || TarnixMedia::loadedFfmpeg())
                std::_Exit(3);
            MediaDecoder decoder;
            if (!decoder.open(clip))
                std::_Exit(4);
            std::_Exit(ffmpegMapped() && TarnixMedia::loadedFfmpeg() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MediaDecoder, OpensClipsAndReportsWhatFfprobeSees)
{
    for (const char *name : {"saw.mp4", "mpeg4.avi"}) {
        MediaDecoder decoder;
        ASSERT_TRUE(decoder.open(mediaFixtures().path(name))) << name;
        const QJsonObject oracle = mediaFixtures().probe(name);
        EXPECT_EQ(decoder.codecName(), oracle.value(QStringLiteral("codec_name")).toString()) << name;
        EXPECT_EQ(decoder.frameSize(), QSize(oracle.value(QStringLiteral("width")).toInt(),
                                             oracle.value(QStringLiteral("height")).toInt()));
        // ffprobe gives the rate as a fraction, such as 25/1.
        const QStringList rate = oracle.value(QStringLiteral("avg_frame_rate")).toString().split(QLatin1Char('/'));
        EXPECT_DOUBLE_EQ(decoder.frameRate(), rate[0].toDouble() / rate[1].toDouble()) << name;
        EXPECT_NEAR(double(decoder.durationMs()), oracle.value(QStringLiteral("duration")).toString().toDouble() * 1000,
                    1.0)
            << name;
        // No oracle value here, only that some rate is known.
        EXPECT_GT(decoder.bitRateKbps(), 0.0) << name;
        EXPECT_EQ(decoder.state(), MediaDecoder::Opened);
    }
}

TEST(MediaDecoder, StillImagesComeThroughTheImageSequenceDemuxer)
{
    // JPEG is the still the import dialog offers.
    for (const char *name : {"image.png", "image.bmp", "image.jpg"}) {
        MediaDecoder decoder;
        ASSERT_TRUE(decoder.open(mediaFixtures().path(name))) << name;
        EXPECT_EQ(decoder.frameSize(), QSize(64, 48));
        int frames = 0;
        // Half the picture's size, so the callback also shows that scaling was applied.
        EXPECT_TRUE(decoder.decodeAt(0, QSize(32, 24), [&](int64_t, const Image &image) {
            ++frames;
            EXPECT_EQ(image.width(), 32);
            EXPECT_EQ(image.format(), MediaDecoder::OutputFormat);
        }));
        EXPECT_EQ(frames, 1) << name;
    }
    MediaDecoder gif;
    // A GIF must be refused, and a refused open must leave no path behind.
    EXPECT_FALSE(gif.open(mediaFixtures().path("image.gif")));
    EXPECT_TRUE(gif.path().isEmpty());
}

// A large picture opens by its header: what it claims costs no memory at
// open, and its frames decode as they are, whatever its pixel format.
TEST(MediaDecoder, LargeStillsOpenByTheirHeader)
{
    struct Case
    {
        const char *file;
        uint32_t colour;
    };
    const Case cases[] = {{"large_rgb24.png", 0xFF8000}, {"large_rgba.png", 0xFF8000}, {"large_rgb48.png", 0xFF8000},
                          {"large_pal8.png", 0xFF0000},  {"large_gray.png", 0x808080}, {"large_bgr24.bmp", 0xFF8000},
                          {"large_bgra.bmp", 0xFF8000},  {"large_pal8.bmp", 0xFF0000}};
    for (const Case &c : cases) {
        MediaDecoder decoder;
        ASSERT_TRUE(decoder.open(mediaFixtures().path(c.file))) << c.file;
        EXPECT_EQ(decoder.frameSize(), QSize(4200, 4000)) << c.file;
        EXPECT_FALSE(decoder.stillFormat().isEmpty()) << c.file;
        // Once scaled down and once with no size given, which leaves the picture at its own 4200 x
        // 4000.
        for (const QSize size : {QSize(42, 40), QSize()}) {
            uint32_t middle = 0;
            EXPECT_TRUE(decoder.decodeAt(0, size, [&](int64_t, const Image &image) {
                const int x = image.width() / 2, y = image.height() / 2;
                // Reads the pixel in the middle, at (21, 20) for 42 x 40. The row is found through
                // bytesPerLine, and on a little-endian machine BGRA bytes read as one number hold
                // red in bits 16 to 23, like the expected colours.
                middle = reinterpret_cast<const uint32_t *>(image.bits(0) + y * image.bytesPerLine(0))[x];
            })) << c.file;
            // The scaler rounds 16-bit channels a few levels off at their own size.
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(middle >> shift & 0xFF), int(c.colour >> shift & 0xFF), 4)
                    << c.file << " at " << size.width() << ": " << std::hex << middle;
        }
    }

    // 600 bytes that claim 16000 x 16000 RGBA: a gigabyte, were the picture
    // decoded to learn its format.
    QTemporaryDir dir;
    // Named as no picture: the content alone says PNG.
    const QString claimed = dir.filePath(QStringLiteral("claimed picture.dat"));
    {
        QFile file(claimed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Its first row and an IDAT cut there: the decoder stops at the end.
        const QByteArray rows = qCompress(QByteArray(1 + 16000 * 4, '\0'), 9).mid(4);
        // PNG puts the length of a chunk's data before its type, with the high byte first.
        QByteArray idat(4, '\0');
        qToBigEndian(quint32(rows.size()), idat.data());
        file.write(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200003e8000003e800806000000417edfde"));
        file.write(idat + "IDAT" + rows + QByteArray(4, '\0'));
        file.close();
        // Makes sure that the file itself is tiny, so that memory taken below can only come from
        // the size it claims.
        ASSERT_LT(file.size(), 800);
    }
    // Resets the peak, so that it no longer holds what earlier tests in this process used.
    ASSERT_TRUE(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::megabytes("VmRSS:");
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(claimed));
    EXPECT_EQ(decoder.frameSize(), QSize(16000, 16000));
    EXPECT_EQ(decoder.stillFormat(), "png");
    // As a clip the picture decoder refuses is tried for its sound.
    AudioDecoder audio;
    EXPECT_FALSE(audio.open(claimed));
    // Compares the peak during the opens with the memory in use before them, so a buffer that was
    // freed again still counts. 16000 x 16000 x 4 bytes are 1024 million, about ten times the
    // limit.
    EXPECT_LT(ResidentMemory::megabytes("VmHWM:") - before, 100) << "MB taken by the opens";
}

TEST(MediaDecoder, AFileIsReadByItsOwnNameAndOnlyAMissingNameIsASequence)
{
    QTemporaryDir dir;
    const QString picture = mediaFixtures().path("image.png");
    // Names a user may give a picture that also read as sequence patterns.
    for (const char *name : {"100%done.png", "frame%03d.png", "shot*.png", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 %d.jpg"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(name).endsWith(QLatin1String(".jpg")) ? mediaFixtures().path("image.jpg")
                                                                                         : picture,
                                path));
        // Each file exists under exactly this name, so it has to open as one picture and not as a
        // pattern.
        MediaDecoder decoder;
        ASSERT_TRUE(decoder.open(path)) << name;
        EXPECT_EQ(decoder.frameSize(), QSize(64, 48)) << name;
        int frames = 0;
        EXPECT_TRUE(decoder.decodeAt(0, QSize(32, 24), [&](int64_t, const Image &) { ++frames; })) << name;
        EXPECT_EQ(frames, 1) << name;
    }

    // A sequence with a gap ends at the gap.
    for (const char *name : {"seq1.png", "seq2.png", "seq4.png"})
        ASSERT_TRUE(QFile::copy(picture, dir.filePath(QLatin1String(name))));
    MediaDecoder sequence;
    // No file has this very name, so here it is read as a pattern.
    ASSERT_TRUE(sequence.open(dir.filePath(QStringLiteral("seq%d.png"))));
    std::vector<int64_t> times;
    EXPECT_TRUE(sequence.decodeRange(0, MediaDecoder::NoTime, QSize(16, 12), [&](int64_t t, const Image &) {
        times.push_back(t);
    }));
    // seq3.png is missing, so seq4.png is not reached. The two frames lie 40 ms apart, which is 25
    // a second.
    EXPECT_EQ(times, (std::vector<int64_t>{0, 40}));
}

TEST(MediaDecoder, RefusesWhatItCannotShow)
{
    // The same decoder takes all three refusals, and the checks after them show that no values of
    // a refused file stay behind.
    MediaDecoder decoder;
    EXPECT_FALSE(decoder.open(mediaFixtures().path("raw.h264"))) << "no duration";
    EXPECT_FALSE(decoder.open(mediaFixtures().path("audio.m4a")));
    EXPECT_FALSE(decoder.open(mediaFixtures().path("cover.m4a"))) << "cover art is no video";
    EXPECT_EQ(decoder.frameSize(), QSize(0, 0));
    EXPECT_EQ(decoder.frameRate(), 0.0);
    EXPECT_EQ(decoder.durationMs(), 0);
    EXPECT_TRUE(decoder.codecName().isEmpty());
    EXPECT_FALSE(decoder.decodeAt(0, QSize(), {}));

    // Files that were refused as video still open for their sound.
    for (const char *name : {"audio.m4a", "cover.m4a"}) {
        AudioDecoder audio;
        ASSERT_TRUE(audio.open(mediaFixtures().path(name))) << name;
        EXPECT_EQ(audio.codecName(), QStringLiteral("aac"));
        // AAC stores sound in blocks of samples, so the length may differ a little from the 2 s
        // asked for.
        EXPECT_NEAR(double(audio.durationMs()), 2000.0, 50.0);
    }
    AudioDecoder silent;
    EXPECT_FALSE(silent.open(mediaFixtures().path("image.png")));
    EXPECT_EQ(silent.durationMs(), 0);
}

TEST(MediaDecoder, DecodedFramesMatchFfmpegAtTheSameTimes)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(mediaFixtures().path("saw.mp4")));
    // Forward steps, a jump that seeks and a step back.
    for (int ms : {0, 40, 520, 1000, 6000, 6040, 2000}) {
        // A time no frame can have, so a callback that was never called fails the comparison
        // below.
        int64_t shownAt = -1;
        Image copy;
        ASSERT_TRUE(decoder.decodeAt(ms, QSize(), [&](int64_t t, const Image &image) {
            shownAt = t;
            copy = image;
        })) << ms;
        // The clip has a frame every 40 ms and each requested time is a multiple of that, so the
        // frame shown must carry exactly the requested time.
        EXPECT_EQ(shownAt, ms);
        // A frame off by one shifts the sawtooth by 16 levels, well above this limit, while
        // rounding in the colour conversion stays below it.
        EXPECT_LT(mediaMeanDifference(copy, mediaFixtures().frameAt("saw.mp4", ms / 1000.0, 160, 120)), 3.0) << ms;
    }
}

TEST(MediaDecoder, FullRangeSourcesKeepTheirLevels)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(mediaFixtures().path("full_range.avi")));
    EXPECT_EQ(decoder.codecName(), QStringLiteral("mjpeg"));
    Image copy;
    ASSERT_TRUE(decoder.decodeAt(500, QSize(), [&](int64_t, const Image &image) { copy = image; }));
    EXPECT_LT(mediaMeanDifference(copy, mediaFixtures().frameAt("full_range.avi", 0.5, 176, 144)), 1.5);
}

TEST(MediaDecoder, ScalerWarningAboutFullRangeFormatsIsDropped)
{
    const QString clip = mediaFixtures().path("full_range.avi");
    const QByteArray line = "deprecated pixel format used, make sure you did set range correctly";
    QProcess oracle;
    oracle.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-i"), clip,
                                            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                                            QStringLiteral("bgra"), QStringLiteral("-f"), QStringLiteral("null"),
                                            QStringLiteral("-")});
    // First shows that this clip does draw the warning from ffmpeg. Without that, its absence
    // further down would prove nothing.
    ASSERT_TRUE(oracle.waitForFinished(60000));
    ASSERT_TRUE(oracle.readAllStandardError().contains(line)) << "the clip makes the scaler warn";

    // The decoding test of the same clip, in a process of its own so that its
    // whole error output can be read.
    QProcess self;
    // Selects the test by its name, so renaming that test means changing this filter too.
    self.start(TestSupport::application().applicationFilePath(),
               {QStringLiteral("--gtest_filter=MediaDecoder.FullRangeSourcesKeepTheirLevels")});
    ASSERT_TRUE(self.waitForFinished(120000));
    EXPECT_EQ(self.exitCode(), 0);
    const QByteArray errors = self.readAllStandardError() + self.readAllStandardOutput();
    EXPECT_FALSE(errors.contains(line));
    // A filter that matches nothing also ends with exit code 0, so this checks that one test did
    // run.
    EXPECT_TRUE(errors.contains("1 test")) << errors.toStdString();
}

TEST(MediaDecoder, ColourSpaceGuessesFollowThePictureSize)
{
    // Size alone decides. 1280 x 480 is expected to give the same value as 720 x 480 and not that
    // of 1280 x 720, so a height of 480 outweighs a large width.
    const struct
    {
        int width;
        int height;
        int space;
    } cases[] = {{720, 480, 6}, {720, 486, 6}, {720, 576, 5}, {1280, 720, 1}, {1920, 1080, 1},
                 {1024, 600, 1}, {640, 360, 5}, {160, 120, 5}, {1280, 480, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(MediaDecoder::guessColourSpace(c.width, c.height), c.space) << c.width << "x" << c.height;
}

TEST(MediaDecoder, SeekRules)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(mediaFixtures().path("saw.mp4")));
    EXPECT_TRUE(decoder.decodeAt(0, QSize(16, 12), {}));
    EXPECT_EQ(decoder.seekCount(), 0);
    // Fifty steps of one frame each, every one answered by reading on.
    for (int ms = 40; ms <= 2000; ms += 40)
        EXPECT_TRUE(decoder.decodeAt(ms, QSize(16, 12), {}));
    EXPECT_EQ(decoder.seekCount(), 0) << "forward steps read on";
    // 3500 ms after the last request at 2000.
    EXPECT_TRUE(decoder.decodeAt(5500, QSize(16, 12), {}));
    EXPECT_EQ(decoder.seekCount(), 1) << "more than 3 s ahead";
    EXPECT_TRUE(decoder.decodeAt(100, QSize(16, 12), {}));
    EXPECT_EQ(decoder.seekCount(), 2) << "backwards";

    // The current frame is converted again without reading on.
    int calls = 0;
    // At 25 frames a second 100 ms falls between the frames at 80 and 120, and the one at 80 is
    // still being shown. Asking again must hand out that frame, not the next.
    EXPECT_TRUE(decoder.decodeAt(100, QSize(16, 12), [&](int64_t t, const Image &) {
        ++calls;
        EXPECT_EQ(t, 80);
    }));
    EXPECT_EQ(calls, 1);

    // A fresh decoder, because the rule for the first request can't be seen on one that has
    // already read.
    MediaDecoder late;
    ASSERT_TRUE(late.open(mediaFixtures().path("saw.mp4")));
    EXPECT_TRUE(late.decodeAt(5000, QSize(16, 12), {}));
    EXPECT_EQ(late.seekCount(), 1) << "a first request above one second seeks";
}

TEST(MediaDecoder, PastTheEndDrainsThenOnlyEarlierTimesSucceed)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(mediaFixtures().path("mpeg4.avi")));
    // Close to the end: the last of the 90 frames starts at about 2967 ms.
    EXPECT_TRUE(decoder.decodeAt(2900, QSize(), {}));
    int calls = 0;
    // Running off the end still returns true, but no frame is delivered and the state becomes
    // Exhausted. Only the next request beyond the end fails.
    EXPECT_TRUE(decoder.decodeAt(9000, QSize(), [&](int64_t, const Image &) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(decoder.state(), MediaDecoder::Exhausted);
    EXPECT_FALSE(decoder.decodeAt(9500, QSize(), {}));
    // An earlier time brings an exhausted decoder back to reading.
    EXPECT_TRUE(decoder.decodeAt(1000, QSize(), [&](int64_t, const Image &) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(decoder.state(), MediaDecoder::Reading);
    // Negative times and ranges that end before they start are refused.
    EXPECT_FALSE(decoder.decodeAt(-1, QSize(), {}));
    EXPECT_FALSE(decoder.decodeRange(500, 400, QSize(), {}));
}

TEST(MediaDecoder, RangeDeliversEveryFrameAndHonoursAbort)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(mediaFixtures().path("saw.mp4")));
    std::vector<int64_t> times;
    ASSERT_TRUE(decoder.decodeRange(0, 1000, QSize(80, 60), [&](int64_t t, const Image &image) {
        times.push_back(t);
        EXPECT_EQ(image.width(), 80);
    }));
    // Both ends of the range count: 1000 / 40 + 1 = 26 frames.
    ASSERT_EQ(times.size(), 26u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], int64_t(i) * 40);

    // Already set before the call, so not a single frame may be delivered. Being aborted is still
    // reported as success.
    std::atomic<bool> abort{true};
    int calls = 0;
    EXPECT_TRUE(decoder.decodeRange(1040, 3000, QSize(80, 60), [&](int64_t, const Image &) { ++calls; }, &abort));
    EXPECT_EQ(calls, 0);
}

TEST(MediaDecoder, FollowsAStreamThatChangesPictureSize)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.open(mediaFixtures().path("sizes.ts")));
    EXPECT_EQ(decoder.frameSize(), QSize(320, 240));
    int frames = 0;
    // With no size given, every frame has to come in the size found at open, also those that are
    // stored as 96 x 64.
    EXPECT_TRUE(decoder.decodeRange(0, MediaDecoder::NoTime, QSize(), [&](int64_t, const Image &image) {
        ++frames;
        EXPECT_EQ(image.width(), 320);
        EXPECT_EQ(image.height(), 240);
    }));
    // Each part holds 50 frames, 100 in all; the limit leaves room for a few lost where the parts
    // meet.
    EXPECT_GE(frames, 90);

    // A frame of the smaller second half, scaled up like ffmpeg scales it.
    MediaDecoder again;
    ASSERT_TRUE(again.open(mediaFixtures().path("sizes.ts")));
    Image late;
    ASSERT_TRUE(again.decodeAt(0, QSize(320, 240), {}));
    // 2900 ms lies in the second part but less than 3 s ahead, so the decoder reads on across the
    // change of size instead of seeking past it. The seek count below confirms that.
    ASSERT_TRUE(again.decodeAt(2900, QSize(320, 240), [&](int64_t, const Image &image) { late = image; }));
    EXPECT_EQ(again.seekCount(), 0);
    EXPECT_LT(mediaMeanDifference(late, mediaFixtures().frameAt("sizes.ts", 2.9, 320, 240)), 8.0);
}

TEST(MediaDecoder, BadInputFailsCleanly)
{
    QTemporaryDir dir;
    // Writes a file into the temporary folder and returns its full path; the file is closed when
    // the lambda returns.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QFile whole(mediaFixtures().path("saw.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray clip = whole.readAll();
    // The playlists name a clip beside them, as a crafted project would.
    ASSERT_TRUE(QFile::copy(mediaFixtures().path("part1.ts"), dir.filePath(QStringLiteral("secret.ts"))));
    const QString playlist = write("playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nsecret.ts\n"
                                                   "#EXT-X-ENDLIST\n");
    const QString list = write("list.mp4", "ffconcat version 1.0\nfile 'secret.ts'\n");
    for (const QString &followed : {playlist, list}) {
        // ffprobe follows them, so they are real ways out of the named file.
        QProcess probe;
        // Shows that ffprobe accepts both lists. If it didn't, the decoder's refusal below could
        // simply mean that they were malformed.
        probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("quiet"), followed});
        ASSERT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitCode(), 0) << followed.toStdString();
    }
    const QString secret = dir.filePath(QStringLiteral("secret.ts"));
    const QStringList paths{
        write("zero.mp4", QByteArray()),
        write("text.mp4", "just some words, not a clip\n"),
        write("truncated.mp4", clip.left(clip.size() / 3)),
        playlist,
        list,
        QStringLiteral("http://127.0.0.1:9/clip.mp4"),
        QStringLiteral("concat:") + secret + QLatin1Char('|') + secret,
        dir.filePath(QStringLiteral("missing.mp4")),
    };
    for (const QString &path : paths) {
        MediaDecoder decoder;
        const bool opened = decoder.open(path);
        // A third of the clip may or may not open, and both are accepted. If it opens, the result
        // of decoding isn't checked either; the call only has to return.
        if (path.endsWith(QLatin1String("truncated.mp4")) && opened) {
            // Whatever the damaged clip still holds decodes or fails, never more.
            decoder.decodeRange(0, MediaDecoder::NoTime, QSize(), {});
            continue;
        }
        EXPECT_FALSE(opened) << path.toStdString();
        // The audio decoder has to turn down the same inputs, so that none of them gets in by the
        // other way.
        AudioDecoder audio;
        EXPECT_FALSE(audio.open(path)) << path.toStdString();
    }
}

TEST(MediaDecoder, TwoThreadsDecodeAtOnceAndALongRangeAborts)
{
    // Written by the decoding threads and read by this one while they run, hence atomic.
    std::atomic<bool> abort{false};
    std::atomic<int> firstFrames{0};
    std::atomic<int> secondFrames{0};
    std::atomic<bool> firstResult{false};
    std::atomic<bool> secondResult{false};
    std::unique_ptr<QThread> first(QThread::create([&] {
        MediaDecoder decoder;
        if (!decoder.open(mediaFixtures().path("saw.mp4")))
            return;
        // Loops over the clip until told to stop.
        for (int round = 0; round < 200 && !abort.load(); ++round) {
            // Each round overwrites the result, so the value checked at the end is that of the
            // round the abort cut short or the last one finished before it.
            firstResult = decoder.decodeRange(0, MediaDecoder::NoTime, QSize(40, 30),
                                              [&](int64_t, const Image &) { ++firstFrames; }, &abort);
        }
    }));
    std::unique_ptr<QThread> second(QThread::create([&] {
        MediaDecoder decoder;
        if (decoder.open(mediaFixtures().path("mpeg4.avi")))
            secondResult = decoder.decodeRange(0, 2000, QSize(88, 72), [&](int64_t, const Image &) { ++secondFrames; });
    }));
    first->start();
    second->start();
    ASSERT_TRUE(second->wait(60000));
    EXPECT_TRUE(secondResult.load());
    // Frames from 0 to 2000 ms at 30 a second, both ends included: 60 + 1.
    EXPECT_EQ(secondFrames.load(), 61);
    // Waits up to 6 s for the first thread to get going, so that the abort meets a range in
    // progress and not one that hasn't begun.
    for (int i = 0; i < 600 && firstFrames.load() < 50; ++i)
        QThread::msleep(10);
    abort = true;
    // The results are read only after the thread has ended; before that a later round could still
    // change them.
    ASSERT_TRUE(first->wait(60000));
    EXPECT_TRUE(firstResult.load());
    EXPECT_GE(firstFrames.load(), 50);
}

} // namespace
