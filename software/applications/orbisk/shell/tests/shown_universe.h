#pragma once

// A patch model whose universe a test picks through a selection of its own,
// as the engine's selection manager would.

#include "orbisk/models/patch_model.h"

#include "lx_objects/universe.h"

#include "tarnix_core/selection/selection_manager.h"

struct ShownUniverse
{
    static constexpr uint32_t Capacity = 16384;

    ShownUniverse()
    {
        QObject::connect(&selection, &SelectionManager::selectionChanged, &model, &PatchModel::onSelectionChanged);
    }
    // -1 selects no universe.
    void show(qint32 universe)
    {
        bitvector bits(Capacity);
        if (universe >= 0)
            bits.set(size_t(universe));
        selection.select(Universe::ARRAY_ID, bits, SelectionManager::Replace);
    }
    // A record of the channels with the values, for the highlight buffers.
    static PatchModel::PatchRecord record(qint32 start, int count, std::vector<quint8> values)
    {
        PatchModel::PatchRecord made(quint32(std::max(0, count)));
        made.startChannel = start;
        made.defaultValues = std::move(values);
        return made;
    }

    SelectionManager selection{{{Universe::ARRAY_ID, Capacity}}};
    PatchModel model{PatchModelServices{[this]() -> SelectionManager * { return &selection; }, nullptr}};
};
