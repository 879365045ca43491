#pragma once

// The element area of the timeline panel: the rows' element boxes, the
// ghosts of a drag, the new-element preview and the time cursor; it turns
// pointer and key input into calls on the element editor, the element
// painter, the timescale and the time cursor, which make every change an
// undoable step.

#include "orbisk/widgets/timeline/time_position_mapper.h"

#include "lx_gui/widgets/timeline_row_model.h"

#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;
class TimeCursor;
class TimelineElEditor;
class TimelineElementPainter;
class TimescaleModel;

// Paints one row of the element area; a short-lived value.
class TimelineRowRenderer
{
public:
    TimelineRowRenderer(TimelineRowModel *rowModel, const TimePositionMapper &mapper, TimelineElEditor *editor,
                        qint32 rowTop, qint32 rowHeight);

    void paintRow(QPainter &painter, const TimelineRowModel::Boundaries &fragments) const;
    // hiddenLead: how much of the element lies before the visible window.
    void paintElement(QPainter &painter, const QRectF &rect, quint32 element, qint64 hiddenLead) const;
    void paintGhosts(QPainter &painter, const std::vector<quint32> &elements) const;

private:
    TimelineRowModel *m_rowModel;
    const TimePositionMapper &m_mapper;
    TimelineElEditor *m_editor;
    qint32 m_rowTop;
    qint32 m_rowHeight;
};

class TimelineWidget : public QWidget
{
    Q_OBJECT
public:
    // Selection flags of TimelineElEditor::select.
    enum SelectionFlag
    {
        AddFlag = 1,
        RemoveFlag = 2,
        ClearFlag = 4,
        AloneFlags = 5,
    };
    struct PendingSelection
    {
        qint64 time = 0;
        qint32 element = -1;
        qint32 flags = 0;
    };

    // None is owned; all must outlive the widget.
    TimelineWidget(TimelineRowModel *rowModel, TimelineElEditor *elementEditor, TimelineElementPainter *elementPainter,
                   TimescaleModel *timescaleModel, TimeCursor *timeCursor, int rowHeight, QWidget *parent = nullptr);

    const TimePositionMapper &mapper() const { return m_mapper; }
    int rowHeight() const { return m_rowHeight; }
    int scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(int offset);
    bool hasPendingSelection() const { return m_hasPendingSelection; }
    const PendingSelection &pendingSelection() const { return m_pendingSelection; }
    bool isPressArmed() const { return m_pressArmed; }
    const std::optional<TimelineRowModel::HitResult> &hover() const { return m_hover; }
    // The row index under a y position, -1 beyond the last row.
    int rowAt(int y) const;

    void updateCursorFromSelection();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool painterActive() const;
    bool dragStarts(const QPoint &pos) const;
    void painterHover(const QPoint &pos);
    void evaluateHover(const QPoint &pos);
    void moveCursor(qint64 time);

    TimelineRowModel *m_rowModel;
    TimelineElEditor *m_editor;
    TimelineElementPainter *m_painter;
    TimescaleModel *m_timescale;
    TimeCursor *m_cursor;
    TimePositionMapper m_mapper;
    qint32 m_rowHeight;
    qint32 m_scrollOffset = 0;
    PendingSelection m_pendingSelection;
    bool m_hasPendingSelection = false;
    QPoint m_pressPos;
    bool m_pressArmed = false;
    std::optional<TimelineRowModel::HitResult> m_hover;
};
