// Any bytes as the payload of a scene drag, dropped onto the first, a middle,
// the last and no row of a 16-entry scene lookup in a small project of three
// scenes: the lookup keeps its length and holds only that project's scenes.

#include "orbisk/helpers/configure_integrations/transforms/scene_lookup_transform_widget.h"

#include "lx_objects/registrations.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QMimeData>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct DropSetup
{
    int argc = 1;
    char name[24] = "scene_ids_drop_fuzz";
    char *argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    uint32_t db = 0;
    std::vector<Archive::ObjectId> scenes;

    DropSetup()
    {
        (void)LxObjects::registrationCount();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        for (int i = 0; i < 3; ++i) {
            auto scene = Archive::addNewObject<Scene>(db);
            scene->type = Scene::Static;
            scenes.push_back(scene->objectId());
        }
        edit.commit();
    }
};

DropSetup &setup()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static DropSetup s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DropSetup &s = setup();
    QMimeData mime;
    mime.setData(QString::fromLatin1(SceneIdsMimeType), QByteArray(reinterpret_cast<const char *>(data), int(size)));
    for (int row : {0, 7, 15, -1}) {
        SceneLookupModel model;
        model.setSceneIds(std::vector<Archive::ObjectId>(16, Archive::INVALID_OBJECT));
        model.dropMimeData(&mime, Qt::CopyAction, -1, 0, row >= 0 ? model.index(row) : QModelIndex());
        if (model.rowCount() != 16)
            abort();
        for (Archive::ObjectId id : model.sceneIds())
            if (id != Archive::INVALID_OBJECT && std::find(s.scenes.begin(), s.scenes.end(), id) == s.scenes.end())
                abort();
    }
    return 0;
}
