#pragma once

// A video clip of four by two pixels imported into the pixel wall's project
// and played on its pixels through their space's fixture sampler.

#include "pixel_wall_fixture.h"

#include "orbisk/commands/media_clip_commands.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace editing_while_simulated {

// The clip: four pixels wide, two high, 25 frames a second for two seconds.
// In the first second its top row is red, green, blue and white and its
// bottom row the same backwards; in the second each colour has moved one
// column to the right, the last to the first.
inline const Rgb Colours[4] = {Red, Green, Blue, White};
inline Rgb clipColour(int second, int column, int row)
{
    const int c = (column - second + 4) % 4;
    return Colours[row == 0 ? c : 3 - c];
}

inline bool makeClip(const QString &path, std::string *why)
{
    QByteArray raw;
    for (int frame = 0; frame < 50; ++frame)
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                for (int c : clipColour(frame / 25, column, row))
                    raw.append(char(c));
    const QString rawPath = path + QStringLiteral(".rgb");
    QFile file(rawPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size())
        return false;
    file.close();
    QProcess ffmpeg;
    // Lossless and in RGB, so that the frames the program decodes are the
    // pixels written here.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "4x2", "-r", "25", "-i", rawPath,
                  "-c:v", "ffv1", "-pix_fmt", "bgr0", path});
    const bool made = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    *why = ffmpeg.readAllStandardError().toStdString();
    return made;
}

class MediaOnPixels : public PixelWall
{
protected:
    void SetUp() override
    {
        PixelWall::SetUp();
        ASSERT_TRUE(clipFolder.isValid());
        clipPath = clipFolder.filePath(QStringLiteral("stripes.mkv"));
        std::string why;
        ASSERT_TRUE(makeClip(clipPath, &why)) << why;

        auto import = std::make_unique<ImportMediaClipCommand>(engine(), QStringList{clipPath});
        ImportMediaClipCommand *imported = import.get();
        ASSERT_TRUE(push(std::move(import)));
        ASSERT_EQ(imported->clips().count(), 1u);
        clip = ObjectId(imported->clips().find_first());
        engine()->undoManager()->projectStack()->clear();
    }

    // A timeline scene in the wall whose one element plays the clip's preset,
    // as the user gives it, on the wall's pixels for a minute.
    void addMediaScene()
    {
        const auto record = Archive::getObject<MediaClip>(clip, db);
        ASSERT_TRUE(record);
        PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
        const quint16 preset = library->indexOf(record->resourceId);
        ASSERT_NE(preset, 0xFFFF) << "the clip's preset";
        TimelineElementDescription cue;
        ASSERT_TRUE(library->createTemplate(preset)->apply(cue.content.parameters));
        const auto block = cue.content.parameters.get<MediaParameters>();
        EXPECT_EQ(block.rangeEnd, 2000) << "the clip's length";
        EXPECT_EQ(block.timeMs, 2000u);
        addWallScene(cue);
    }

    // Milliseconds into the clip's two-second loop.
    qint64 inLoop() const { return (PlaybackAPI::currentTime() - startedAt) * 10 % 2000; }

    // What each pixel shows in the given second of the clip's loop.
    using Expected = std::function<Rgb(int second, size_t pixel)>;

    // Waits for the middle of each second of the loop and checks there what
    // every pixel plays, what the plan draws and what goes on the wire; an
    // unlit pixel is not looked for on the plan.
    void expectColours(const std::string &step, const Expected &expected)
    {
        for (int second = 0; second < 2; ++second) {
            const auto middle = [&] {
                const qint64 at = inLoop() - 1000 * second;
                return at > 350 && at < 650;
            };
            std::string wrong;
            const auto holds = [&] {
                if (!middle())
                    return false;
                wrong = wrongPixels([&](size_t p) { return expected(second, p); });
                return middle() && wrong.empty();
            };
            // Several loops, so that a rebuild after an edit has come in and
            // a frame lands in the middle even while a large import keeps
            // the window busy for seconds.
            EXPECT_TRUE(within(holds, 20000)) << step << ", second " << second + 1 << " of the clip: " << wrong;
        }
    }
    // Each pixel shows the clip's cell at its own column and row.
    static Rgb asPlaced(int second, size_t pixel) { return clipColour(second, int(pixel % 4), int(pixel / 4)); }

    QTemporaryDir clipFolder;
    QString clipPath;
    ObjectId clip = Archive::INVALID_OBJECT;
};

} // namespace editing_while_simulated
