// Writes the seed corpus of the touch project record target: a tree, a loop,
// repeated ids and numbers, every event kind.

#include "touch_project_record.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <functional>

namespace {

// The list sizes must stay within what decode() keeps: 31 spaces, 5 children and 3 scenes for a
// space. A sixth child would be counted as 0, since the count is taken modulo 6, and the child
// bytes would then be read as other fields.
struct Space
{
    uint8_t id, number;
    const char *name;
    std::vector<uint8_t> children;
    std::vector<uint8_t> scenes;
};

// Nothing in the output marks where a field begins, so a byte added or dropped here changes the
// meaning of all that follows it. The list must hold at least one space, because the event block
// reads spaces.front().
QByteArray record(const std::vector<Space> &spaces, uint8_t root, bool pages, const QByteArray &image)
{
    TouchFuzz::Writer out;
    out.u8(uint8_t(spaces.size()));
    for (const Space &space : spaces) {
        out.u8(space.id);
        out.u8(space.number);
        out.text(space.name);
        out.u32(0xff336699);
        out.u8(uint8_t(space.children.size()));
        for (uint8_t child : space.children)
            out.u8(child);
        out.u8(uint8_t(space.scenes.size()));
        for (uint8_t scene : space.scenes) {
            out.u8(scene);
            out.u8(scene % 3);
            out.text(QStringLiteral("Scene"));
        }
    }
    out.u8(root);
    out.u8(pages ? 1 : 0);
    if (pages) {
        out.u8(1);
        out.u8(root);
        out.u8(2);
        out.u8(Touch::SceneRecall);
        out.u32(1);
        out.u8(Touch::IntensityMaster);
        out.u32(3);
        out.u8(2);
        out.u8(Touch::Tags);
        out.u32(0);
        out.u8(Touch::Schedule);
        out.u32(0);
        out.u8(root);
        out.u8(Touch::SceneRecall);
        out.u8(Touch::Image);
        out.text(QStringLiteral("image://x"));
    }
    // Two tag sets sharing tag 3, one unlisted.
    out.u8(2);
    for (int set = 0; set < 2; ++set) {
        out.u8(uint8_t(set + 1));
        out.text(QStringLiteral("Set"));
        out.u32(0xff00ff00);
        out.u8(uint8_t(set));
        out.u8(2);
        out.u8(3);
        out.text(QStringLiteral("Shared"));
        // The first set gets tag 4 and the second tag 5, so tag 3 is the only one in both.
        out.u8(uint8_t(4 + set));
        out.text(QStringLiteral("Own"));
    }
    // 255 is ActiveSkin::NO_SKIN, so no default skin is set.
    out.u8(255);
    out.u8(2);
    out.u8(3);
    out.u8(7);
    out.u8(5);
    out.u8(1);
    out.u8(4);
    for (uint8_t kind = 0; kind < 4; ++kind) {
        out.u8(kind);
        out.u8(kind);
        // The entry of kind 1 targets a scene the record really has, when the first space has one:
        // 10 in "tree", but 0 in "shared_child_and_repeats", whose first space has none. Other
        // kinds target id 3.
        out.u8(kind == 1 ? spaces.front().scenes.empty() ? 0 : spaces.front().scenes.front() : 3);
        out.u8(kind & 1);
    }
    out.text(QStringLiteral("0042"));
    out.u8(1);
    out.u8(Touch::Schedule);
    out.text(QString());
    // Two is the most decode() accepts, as it takes this count modulo 3. One entry holds the real
    // picture, the other bytes that are no picture.
    out.u8(image.isEmpty() ? 0 : 2);
    if (!image.isEmpty()) {
        out.u8(1);
        out.blob(image);
        out.u8(2);
        out.blob(QByteArray("junk bytes"));
    }
    // Tags reported active, an event asked for.
    for (uint8_t tag : {3, 4, 5, 9, 1})
        out.u8(tag);
    return out.bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is built, which is when Qt picks its platform
    // plugin. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/touch_project_fuzz");
    QDir().mkpath(folder);
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name to tell it from.
    picture.save(&buffer, "PNG");
    // In "loop" the first and third spaces list themselves, and neighbours list each other. In
    // "shared_child_and_repeats" spaces 2 and 3 share child 4, number 2 and scene 7, while child
    // 39 does not exist. In "root_missing" the root is 30 but only space 2 is there.
    const std::vector<std::pair<const char *, QByteArray>> seeds = {
        {"tree", record({{1, 1, "Root", {2, 3}, {10, 11}}, {2, 5, "A", {4}, {20}}, {3, 2, "B", {}, {}}, {4, 9, "A1", {}, {40}}},
                        1, true, png)},
        {"loop", record({{1, 1, "One", {1, 2}, {1}}, {2, 2, "Two", {1, 3}, {}}, {3, 3, "Three", {2, 3}, {}}}, 1, false, {})},
        {"shared_child_and_repeats",
         record({{1, 1, "Root", {2, 3, 39}, {}}, {2, 2, "A", {4}, {7}}, {3, 2, "Same number", {4}, {7}}, {4, 4, "Both", {}, {}}},
                1, true, {})},
        {"root_missing", record({{2, 2, "Orphan", {}, {5}}}, 30, false, png)},
    };
    for (const auto &[name, bytes] : seeds) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        // A short write counts as a failure too. Seeds written before it stay in the folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
