// Writes the seed corpus of the model's fuzz targets with the model's own
// writers, and the reproducers of faults found: seeds <corpus folder>.

#include "lx_objects/composition.h"
#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace {

constexpr Archive::ArrayId AnyClassArray = 24;
constexpr Archive::ArrayId AdjustmentArray = 43;

std::vector<uint32_t> storedClassCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t code = 1; code < 4096; ++code) {
        try {
            std::unique_ptr<Archive::ObjectBase> object(Archive::Registry::createObject(code));
            if (object)
                codes.push_back(code);
        } catch (const std::exception &) {
        }
    }
    return codes;
}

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

void writeDatabases(const QString &folder, const std::vector<uint32_t> &codes)
{
    QTemporaryDir scratch;
    Archive::LoadSettings settings;
    settings.path = scratch.filePath(QStringLiteral("project"));
    settings.highestVersion = CurrentStreamVersion;
    settings.openExisting = false;
    const uint32_t dbId = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::loadDatabase(settings, dbId);
    auto add = [&](Archive::ArrayId arrayId, Archive::ObjectBase *made) {
        Archive::ObjectPtr<Archive::ObjectBase> object(made, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::Database::find(dbId).addObject(arrayId, id, object);
    };
    {
        Archive::EditTransaction transaction(dbId);
        auto *adjustment = new Adjustment;
        adjustment->size = QSize(4, 2);
        adjustment->mask.setLegacy(adjustment->size, 1, 0);
        add(AdjustmentArray, adjustment);
        add(AnyClassArray, Archive::Registry::createObject(codes.front()));
        transaction.commit();
    }
    // The text form is wordy: it keeps to two objects, to stay a few KB.
    Archive::saveDatabaseAs(folder + QStringLiteral("/project.wrelt"), CurrentStreamVersion, 2, 1, nullptr, dbId);
    {
        Archive::EditTransaction transaction(dbId);
        for (size_t i = codes.size() / 8 + 1; i < codes.size(); i += codes.size() / 8 + 1)
            add(AnyClassArray, Archive::Registry::createObject(codes[i]));
        transaction.commit();
    }
    Archive::saveDatabaseAs(folder + QStringLiteral("/project.wrel"), CurrentStreamVersion, 1, 1, nullptr, dbId);
    Archive::clearDatabase(dbId);
    Archive::deleteDatabase(dbId);
}

// An Adjustment of a version-6 stream asking for a 2 GiB legacy mask.
void writeHugeLegacyAdjustment(OutStream &out)
{
    out.beginTag(401, true);
    out << quint32(6) << QStringLiteral("A") << quint32(0) << QPointF() << QSize(46340, 46340) << qint32(0)
        << QPointF() << quint32(1) << quint32(0) << 1.0f << 1.0f << 1.0f << 1.0f;
    out.endTag(401);
}

void writeReproducers(const QString &objects, const QString &databases)
{
    {
        BinaryOutStream out(6);
        out.open(objects + QStringLiteral("/huge-legacy-mask.wrel"));
        writeHugeLegacyAdjustment(out);
        out.close();
    }
    BinaryOutStream out(6);
    out.open(databases + QStringLiteral("/huge-legacy-mask.wrel"));
    out.beginTag(56, true);
    out << QUuid(QStringLiteral("{6f1c2a3b-0000-4000-8000-000000000001}")) << QUuid();
    out << quint32(AdjustmentArray);
    out.beginTag(51, true);
    out << quint32(1);
    out.beginTag(52, true);
    out << quint32(0) << quint32(1) << quint32(0);
    writeHugeLegacyAdjustment(out);
    out.endTag(52);
    out.endTag(51);
    out << quint32(0xFFFFFFFF);
    out.endTag(56);
    out.close();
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
    const QString databases = corpus + QStringLiteral("/project_database_fuzz");
    QDir().mkpath(objects);
    QDir().mkpath(databases);
    const std::vector<uint32_t> codes = storedClassCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        const QString name = objects + QStringLiteral("/class-%1").arg(codes[i]);
        writeObject<BinaryOutStream>(name + QStringLiteral(".wrel"), codes[i]);
        // The text form of every eighth class is enough to seed its reader.
        if (i % 8 == 0)
            writeObject<TextOutStream>(name + QStringLiteral(".wrelt"), codes[i]);
    }
    writeDatabases(databases, codes);
    writeReproducers(objects, databases);
    std::printf("%zu classes\n", codes.size());
    return 0;
}
