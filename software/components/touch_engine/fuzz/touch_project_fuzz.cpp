// A project record as a damaged project file reaches the runtime: decoded
// from the bytes, loaded by the project manager, a few tags reported active,
// then unloaded. The trailing bytes choose the tags.

#include "touch_project_record.h"

#include "touch_engine/appengine/project_manager.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TouchFuzz::Reader in{data, size};
    std::unique_ptr<Touch::ProjectData> record = TouchFuzz::decode(in);
    const size_t spaces = record->spaces.size();
    static Touch::ThemeLibrary themes;
    Touch::ProjectManager manager(&themes);
    manager.load(std::move(record));
    if (size_t(manager.spaceModel()->rowCount()) > spaces)
        abort();
    for (int i = 0; i < 4; ++i)
        manager.tagModel()->onTagActivated(in.u8() % 20);
    for (int row = 0; row < manager.spaceModel()->rowCount(); ++row) {
        const Touch::Space *space = manager.spaceModel()->spaceAt(row);
        if (space->depth() > spaces || space->descendantIds().size() >= spaces)
            abort();
        space->siblingIds();
    }
    manager.eventDisplayDataCache()->displayData(int8_t(in.u8()));
    manager.unload();
    if (manager.spaceModel()->rowCount() || manager.sceneModel()->rowCount() || manager.tagModel()->rowCount())
        abort();
    return 0;
}
