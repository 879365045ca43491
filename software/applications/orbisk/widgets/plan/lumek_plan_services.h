#pragma once

// What the plan's items ask of the application: the space transforms, the
// selection, the object under the mouse, the modes, and the undo stack for
// space shapes. The engine fills it; tests fill it with their own answers.

#include "orbisk/widgets/plan/plan_selection_controller.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

class ArrayCreationTool;
class FixturePainter;
class FixtureSamplerRenderer;
class ItemPainter;
class LumekPlanScene;
class ItemUnderMouse;
class QStateMachine;
class QSvgRenderer;
class SpaceEditor;
class SpacePainter;
class SpaceTransformCache;
namespace Gui {
class PlanFeedback;
}

struct LumekPlanServices
{
    using ShapePush = std::function<bool(const std::map<Archive::ObjectId, QPolygonF> &shapes,
                                         const std::map<Archive::ObjectId, QPointF> &positions, const QString &text)>;

    SpaceTransformCache *transforms = nullptr;
    Gui::PlanFeedback *feedback = nullptr;
    uint32_t dbId = 0;
    std::function<bool(uint32_t arrayId, uint32_t objectId)> isUnderMouse;
    std::function<bool(uint32_t arrayId, uint32_t objectId)> isSelected;
    std::function<bool()> spaceEditActive;
    std::function<bool()> simulationActive;
    ShapePush pushSpaceShape;
    // Context menus: the object becomes the whole selection unless it is
    // selected, then the engine's menu for it opens at the screen point.
    std::function<void(uint32_t arrayId, uint32_t objectId)> selectAlone;
    std::function<void(uint32_t arrayId, uint32_t objectId, const QPoint &screenPos)> execContextMenu;
    // The file of a project resource; empty when there is none. Unset, the
    // project's resource table answers.
    std::function<QString(const QUuid &)> resourcePath;
    // The point on the plan's grid; the point itself when none is set.
    std::function<QPointF(const QPointF &)> snapToGrid;

    // Input: the mode machine, the selection and the tools that the plan
    // hands its events to; a tool that is not there gets none.
    QStateMachine *stateMachine = nullptr;
    PlanSelectionTools selection;
    ItemUnderMouse *itemUnderMouse = nullptr;
    FixturePainter *fixturePainter = nullptr;
    // Makes the scene's array creation tool; none without it.
    std::function<std::unique_ptr<ArrayCreationTool>(LumekPlanScene *scene)> makeArrayTool;
    ItemPainter *scenePainter = nullptr;
    // Input and drawing of the fixture sampler editor while it runs; asked on
    // use, as the editor comes after the plan.
    std::function<FixtureSamplerRenderer *()> samplerRenderer;
    ItemPainter *stationPainter = nullptr;
    SpacePainter *spacePainter = nullptr;
    SpaceEditor *spaceEditor = nullptr;
    // The project's length unit (0 none, 1 mm, 2 cm, 3 m, 4 ft, 5 in).
    std::function<int()> lengthUnit;
    // Pushes the offset command of the array's selected objects (4, 48, 50).
    std::function<void(uint32_t arrayId, const bitvector &ids, const QPointF &offset)> pushOffset;
    // The fixture property model's "Remove from canvas".
    std::function<void()> removeFromCanvas;
    std::function<void(Archive::ObjectId stationId)> openStation;
    // The image of a station device type, asked on every paint: the engine
    // reloads its images when the theme changes. No image without it.
    std::function<QSvgRenderer *(quint8 deviceType)> stationImage;

    FixtureSamplerRenderer *sampler() const { return samplerRenderer ? samplerRenderer() : nullptr; }
    bool underMouse(uint32_t arrayId, uint32_t objectId) const { return isUnderMouse && isUnderMouse(arrayId, objectId); }
    bool selected(uint32_t arrayId, uint32_t objectId) const { return isSelected && isSelected(arrayId, objectId); }
    bool editingSpaces() const { return spaceEditActive && spaceEditActive(); }
    bool simulating() const { return simulationActive && simulationActive(); }
    QPointF snap(const QPointF &point) const { return snapToGrid ? snapToGrid(point) : point; }
    void openContextMenu(uint32_t arrayId, uint32_t objectId, const QPoint &screenPos) const
    {
        if (!selected(arrayId, objectId) && selectAlone)
            selectAlone(arrayId, objectId);
        if (execContextMenu)
            execContextMenu(arrayId, objectId, screenPos);
    }
};

// The style's Positive role, green without the application style.
QColor positiveColour();
