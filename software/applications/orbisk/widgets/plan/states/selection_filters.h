#pragma once

// What the selection manager may select while a painter or editor is active.

#include "orbisk/appengine/lumek_selection_manager.h"

class SceneEditor;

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
    // Asks the editor at every call: its scene changes while the filter is in.
    explicit SceneEditorSelectionFilter(SceneEditor *editor) : m_editor(editor) {}
    bool allowsObjects(Archive::ArrayId arrayId, const bitvector &ids) override;
    bool allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) override;

private:
    const bitvector *editable(Archive::ArrayId arrayId) const;

    SceneEditor *m_editor;
};
