#pragma once

// The scene editor's timeline element editor: the user's element edits
// become undoable commands, and consecutive edits of one kind on one
// selection, each within the merge interval of the last, one undo step.

#include "lx_gui/widgets/timeline_el_editor.h"

#include <array>
#include <map>
#include <memory>

class LumekAppEngine;
class LumekTimelineRowModel;
class QAction;
class QTimer;
class TimelineElCommand;
class TimelineElementTimeModel;

namespace PresetTemplates {
class ElementEditor;
}

class LumekTimelineElEditor : public TimelineElEditor
{
    Q_OBJECT
public:
    static constexpr int MergeIntervalMs = 3000;
    enum MergeKind
    {
        StartKind = 0,
        EndKind,
        DurationKind,
        FadeKind,
        ReleaseKind,
        MoveKind,
    };

    // The engine may be null: then nothing is pushed.
    LumekTimelineElEditor(LumekAppEngine *engine, LumekTimelineRowModel *rowModel);
    ~LumekTimelineElEditor() override;

    PresetTemplates::ElementEditor *elementEditor() const { return m_elementEditor.get(); }
    TimelineElementTimeModel *timeModel() const { return m_timeModel.get(); }
    QAction *snapAction() const { return m_snapAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QTimer *mergeTimer() const { return m_mergeTimer; }
    bool snapEnabled() const;
    qint32 mergeId() const { return m_mergeId; }
    qint32 mergeKind(MergeKind kind) const { return m_kinds[size_t(kind)]; }

    void retranslate();
    void updateIcons();
    void deleteSelected();
    // -1 closes the open group; another kind than the open one opens a new one.
    void beginMergeGroup(qint32 kind);

    bool setSelectedStartTimes(qint64 value) override;
    bool setSelectedEndTimes(qint64 value) override;
    bool setSelectedDurations(qint64 value) override;
    bool setSelectedFadeTimes(qint64 value) override;
    bool setSelectedReleaseTimes(qint64 value) override;
    void modifySelectedElements(const QString &undoText,
                                const std::function<void(quint32 elementId, TimelineEl &content)> &change,
                                qint32 kind) override;

protected:
    bool isSnapEnabled() override;
    void timelineChangedHook() override;
    void selectionChangedHook() override;
    bool commitMove(const std::vector<ElementPreview> &previews) override;
    bool commitSetStart(const std::vector<ElementPreview> &previews) override;
    bool commitSetEnd(const std::vector<ElementPreview> &previews) override;

private:
    using TimeMap = std::map<quint32, qint32>;

    // New values of the selected elements whose value changes.
    TimeMap selectedValues(const std::function<qint64(quint32 elementId)> &current,
                           const std::function<qint64(quint32 elementId)> &wanted) const;
    TimeMap draggedValues(const std::vector<ElementPreview> &previews, bool end) const;
    bool pushTimes(const TimeMap &values, MergeKind kind,
                   const std::function<std::unique_ptr<TimelineElCommand>(quint32 timeline, qint32 mergeId)> &make);
    bool push(std::unique_ptr<TimelineElCommand> command);
    void closeGroup();
    // The timeline read again after an edit outside these commands.
    void onRowsReset();

    LumekAppEngine *m_engine;
    LumekTimelineRowModel *m_lumekRows;
    std::unique_ptr<TimelineElementTimeModel> m_timeModel;
    std::unique_ptr<PresetTemplates::ElementEditor> m_elementEditor;
    qint32 m_mergeId = 0;
    bool m_groupOpen = false;
    qint32 m_openKind = 0;
    QTimer *m_mergeTimer;
    std::array<qint32, 6> m_kinds{};
    QAction *m_snapAction;
    QAction *m_deleteAction;
};
