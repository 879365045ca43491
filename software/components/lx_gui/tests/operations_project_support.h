#pragma once

// A project database with the new-project defaults and a usage index built
// from what the test put in it, and a dump of every array's objects in their
// binary stream form, so that a test can compare the project byte for byte
// before and after an edit and its undo.

#include "operations_test_support.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_objects/fixture.h"
#include "lx_objects/project_defaults.h"

#include "tarnix_core/io/binary_out_stream.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace OperationsTestSupport {

// A model with the given number of elements, each with one patch point.
inline FixtureModel projectTestModel(FixtureModelKey key, bool dali, int elements, qint32 patchGroup = 0)
{
    FixtureModel model;
    model.spec.key = key;
    model.spec.name = QStringLiteral("Model %1").arg(key.modelId());
    if (dali)
        model.spec.modelClass = FixtureModel::Dali;
    for (int i = 0; i < elements; ++i) {
        FixtureModelElement element;
        element.index = quint16(i);
        PatchPointData point;
        point.patchGroup = patchGroup;
        point.channelCount = 1;
        element.patchPoints.append(point);
        model.elements.append(element);
    }
    return model;
}

class ProjectOperationsDatabase : public UsageTestSupport::UsageDatabase
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        committed([&] { ensureProjectDefaults(db); });
    }

    // The usage index of everything committed so far.
    void buildIndex()
    {
        committed([&] { UsageTracker::buildUsageIndex(db); });
    }

    // Per array, the committed objects with their ids as the binary stream
    // writes them; the slots' sequence numbers and commit times are left out.
    std::map<quint32, QByteArray> arrays() const
    {
        std::map<quint32, QByteArray> result;
        QTemporaryDir folder;
        for (const Archive::ArrayDefinition &row : ArchiveArrayTable) {
            if (row.arrayId == Archive::ArrayDefinition::EndOfTable)
                break;
            const QString path = folder.filePath(QString::number(row.arrayId));
            {
                BinaryOutStream out(CurrentStreamVersion);
                out.open(path);
                auto cursor = Archive::objects(row.arrayId, db);
                while (cursor.next()) {
                    out << quint32(cursor.current()->objectId()) << quint32(cursor.current()->typeCode());
                    cursor.current()->write(out);
                }
                out.close();
            }
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                result[row.arrayId] = file.readAll();
        }
        return result;
    }

    // The arrays whose dumps differ.
    static std::vector<quint32> changedArrays(const std::map<quint32, QByteArray> &before,
                                              const std::map<quint32, QByteArray> &after)
    {
        std::vector<quint32> changed;
        for (const auto &entry : before) {
            const auto other = after.find(entry.first);
            if (other == after.end() || other->second != entry.second)
                changed.push_back(entry.first);
        }
        return changed;
    }

    Archive::ObjectId addObject(Archive::ArrayId array, Archive::ObjectBase *object,
                                Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }

    WarningCapture capture;
};

} // namespace OperationsTestSupport
