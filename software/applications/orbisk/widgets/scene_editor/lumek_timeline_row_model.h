#pragma once

// The rows of a scene's timeline: the spaces of the scene's subtree,
// children before their parent; element icons from the preset library.

#include "lx_gui/widgets/timeline_row_model.h"

class LumekAppEngine;
class TimelineElEditor;

class LumekTimelineRowModel : public TimelineRowModel
{
    Q_OBJECT
public:
    static constexpr quint8 SpaceKeyKind = 22;
    static constexpr int IconSize = 24;

    // The engine may be null: no icons and no selection of new elements.
    explicit LumekTimelineRowModel(LumekAppEngine *engine, QObject *parent = nullptr);

    static quint64 spaceRowKey(quint32 spaceId);
    // The editor whose selection new elements become; not owned.
    void setElementEditor(TimelineElEditor *editor) { m_elementEditor = editor; }

protected:
    std::vector<quint64> rowKeys() override;
    QIcon elementIconFor(quint32 elementId) override;
    void selectElements(const bitvector &elementIds) override;

private:
    void appendSpaceRows(quint32 spaceId, std::vector<quint64> &rows, int depth) const;

    LumekAppEngine *m_engine;
    TimelineElEditor *m_elementEditor = nullptr;
};
