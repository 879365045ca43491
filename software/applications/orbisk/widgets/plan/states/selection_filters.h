#pragma once

// What the selection manager may select while a painter or editor is active.

#include "orbisk/appengine/lumek_selection_manager.h"

class LumekAppEngine;

// Fixtures, fixture instances and universes.
class FixturePainterSelectionFilter : public SelectionFilter
{
public:
    bool allowsObjects(Archive::ArrayId arrayId, const bitvector &ids) override;
    bool allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
};

class SingleArraySelectionFilter : public SelectionFilter
{
public:
    explicit SingleArraySelectionFilter(Archive::ArrayId arrayId) : m_arrayId(arrayId) {}
    bool allowsObjects(Archive::ArrayId arrayId, const bitvector &ids) override;
    bool allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;

private:
    Archive::ArrayId m_arrayId;
};

// Controllers, remote devices and stations.
class StationPainterSelectionFilter : public SelectionFilter
{
public:
    bool allowsObjects(Archive::ArrayId arrayId, const bitvector &ids) override;
    bool allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;
};

// The fixtures and elements that the static scene being edited may change;
// nothing while no static scene is loaded.
class SceneEditorSelectionFilter : public SelectionFilter
{
public:
    explicit SceneEditorSelectionFilter(LumekAppEngine *engine) : m_engine(engine) {}
    bool allowsObjects(Archive::ArrayId arrayId, const bitvector &ids) override;
    bool allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;

private:
    const bitvector *editable(Archive::ArrayId arrayId) const;

    LumekAppEngine *m_engine;
};
