// Writes the seed corpus of the object stream fuzz target with the model's
// own writers, and the reproducers of faults found: seeds <corpus folder>.
// The project database's target, which opens whole projects, lives with the
// program's project classes.

#include "lx_objects/registrations.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/archive_array_table.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_out_stream.h"

#include "stored_class_codes.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace {

template <class Stream> void writeObject(const QString &path, uint32_t code)
{
    std::unique_ptr<Archive::ObjectBase> object(Archive::Registry::createObject(code));
    Stream out(CurrentStreamVersion);
    out.open(path);
    out.beginTag(code, true);
    object->write(out);
    out.endTag(code);
    out.close();
}

// An Adjustment of a version-6 stream asking for a 2 GiB legacy mask.
void writeHugeLegacyAdjustment(OutStream &out)
{
    out.beginTag(401, true);
    out << quint32(6) << QStringLiteral("A") << quint32(0) << QPointF() << QSize(46340, 46340) << qint32(0)
        << QPointF() << quint32(1) << quint32(0) << 1.0f << 1.0f << 1.0f << 1.0f;
    out.endTag(401);
}

void writeReproducers(const QString &objects)
{
    BinaryOutStream out(6);
    out.open(objects + QStringLiteral("/huge-legacy-mask.wrel"));
    writeHugeLegacyAdjustment(out);
    out.close();

    // A touch station whose access code is padded to a billion digits.
    TouchStation station;
    station.accessCodeDigits = 1 << 30;
    BinaryOutStream wide(CurrentStreamVersion);
    wide.open(objects + QStringLiteral("/huge-access-code-digits.wrel"));
    wide.beginTag(TouchStation::TYPE_CODE, true);
    station.write(wide);
    wide.endTag(TouchStation::TYPE_CODE);
    wide.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    LxObjects::registrationCount();
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString objects = corpus + QStringLiteral("/object_stream_fuzz");
    QDir().mkpath(objects);
    const std::vector<uint32_t> codes = FuzzSeeds::storedClassCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        const QString name = objects + QStringLiteral("/class-%1").arg(codes[i]);
        writeObject<BinaryOutStream>(name + QStringLiteral(".wrel"), codes[i]);
        // The text form of every eighth class is enough to seed its reader.
        if (i % 8 == 0)
            writeObject<TextOutStream>(name + QStringLiteral(".wrelt"), codes[i]);
    }
    writeReproducers(objects);
    std::printf("%zu classes\n", codes.size());
    return 0;
}
