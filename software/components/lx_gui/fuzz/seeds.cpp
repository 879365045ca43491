// Writes the seed corpus of the template block fuzz target with the model's
// own writer: every template's default block, and blocks damaged the ways
// stored projects have been (empty colour lists, zero loops and counts, a
// mesh grid far beyond any template's): seeds <corpus folder>.

#include "templates_fuzz_list.h"

#include "lx_objects/programming/content_records.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <set>

namespace {

void templatesSeedsWrite(const QString &path, const ContentParameters &block)
{
    BinaryOutStream out(CurrentStreamVersion);
    out.open(path);
    block.write(out);
    out.close();
}

// Numbers zeroed and the colour list emptied; colours, gradient and contour kept.
ContentParameters templatesSeedsZeroed(ContentParameters block)
{
    for (int i = 0; i < block.fieldCount(); ++i)
        if (block.fieldType(i) != 'c')
            block.setField(i, 0);
    block.setColourList({});
    return block;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    TemplatesFuzz::FuzzLibrary library;
    int n = 0;
    for (const TemplatesFuzz::Maker &make : TemplatesFuzz::makers()) {
        auto preset = make(library);
        ContentParameters block;
        preset->apply(block);
        const QString name = QStringLiteral("default-%1").arg(n, 2, 10, QLatin1Char('0'));
        templatesSeedsWrite(folder.filePath(name + QStringLiteral(".wrel")), block);
        // One zeroed block per engine type is enough.
        static const std::set<int> zeroed{3, 7, 9, 15, 21, 28, 35, 36, 37, 38, 39, 42, 43, 44, 47};
        if (zeroed.count(n))
            templatesSeedsWrite(folder.filePath(name + QStringLiteral("-zeroed.wrel")), templatesSeedsZeroed(block));
        if (block.kind() == AuroraParameters::KINDS[0]) {
            AuroraParameters mesh = block.get<AuroraParameters>();
            mesh.countX = mesh.countY = 65535;
            mesh.pointCount = 65535;
            ContentParameters huge = block;
            huge.set(mesh);
            templatesSeedsWrite(folder.filePath(QStringLiteral("mesh-huge-grid.wrel")), huge);
        }
        ++n;
    }
    return 0;
}
