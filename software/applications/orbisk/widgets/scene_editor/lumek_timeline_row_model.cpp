/*
 * Builds the row list as a flat vector of keys by walking the space tree from the scene's own
 * space, and supplies element icons and selections on request. rowKeys finds the scene through the
 * usage tracker, and appendSpaceRows does the recursion.
 */
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"

#include "orbisk/appengine/lumek_app_engine.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/timeline_el_editor.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

namespace {

// Deeper nesting than this is a damaged project's cycle.
constexpr int MaxSpaceDepth = 64;

} // namespace

LumekTimelineRowModel::LumekTimelineRowModel(LumekAppEngine *engine, QObject *parent)
    : TimelineRowModel(parent), m_engine(engine)
{
}

quint64 LumekTimelineRowModel::spaceRowKey(quint32 spaceId)
{
    return FixOrGroupKey(SpaceKeyKind, quint16(spaceId)).value;
}

// Empty when no timeline is set, no scene uses it, or the scene has no space; otherwise the
// scene's own space comes last.
std::vector<quint64> LumekTimelineRowModel::rowKeys()
{
    std::vector<quint64> rows;
    if (timelineId() == NoTimeline)
        return rows;
    const Archive::ObjectId sceneId = UsageTracker::sceneOfTimeline(timelineId(), 0);
    if (sceneId == Archive::INVALID_OBJECT)
        return rows;
    const auto scene = Archive::getObject<Scene>(sceneId, 0);
    if (!scene || scene->location.spaceId == Archive::INVALID_OBJECT)
        return rows;
    appendSpaceRows(scene->location.spaceId, rows, 0);
    return rows;
}

// The row is pushed after the recursion, so A with dependent child B, which has dependent child C,
// yields C, B, A. At MaxSpaceDepth a space still gets its row, but its children are not visited.
void LumekTimelineRowModel::appendSpaceRows(quint32 spaceId, std::vector<quint64> &rows, int depth) const
{
    if (depth < MaxSpaceDepth) {
        const bitvector children = UsageTracker::childSpaces(spaceId, 0, 0);
        for (auto child = children.find_first(); child != bitvector::npos; child = children.find_next(child)) {
            const auto space = Archive::getObject<Space>(Archive::ObjectId(child), 0);
            // A space that plays on its own has no row, nor has anything below it.
            if (!space || space->type != Space::Dependent || quint32(child) == spaceId)
                continue;
            appendSpaceRows(quint32(child), rows, depth + 1);
        }
    }
    rows.push_back(spaceRowKey(spaceId));
}

QIcon LumekTimelineRowModel::elementIconFor(quint32 elementId)
{
    PresetTemplates::Library *library = m_engine ? m_engine->presetLibrary() : nullptr;
    // elementContent is reached only for an element the timeline has; otherwise the icon is empty.
    if (!library || !timeline() || !timeline()->hasElement(elementId))
        return QIcon();
    const TimelineEl &content = elementContent(elementId);
    const std::unique_ptr<PresetTemplates::AbstractPresetTemplate> preset =
        library->createTemplate(int(content.parameters.templateIndex()));
    if (!preset)
        return QIcon();
    return preset->preview(content.parameters, QSize(IconSize, IconSize));
}

void LumekTimelineRowModel::selectElements(const bitvector &elementIds)
{
    if (m_elementEditor)
        m_elementEditor->setSelection(elementIds);
}
