#pragma once

// The ruler above the timeline rows: an overview bar of the whole timeline
// with the visible window and its two handles, tick marks and time labels
// for the window, and the time cursor's time in a box. Dragging the handles
// or the window changes the window, dragging in the ruler scrubs the cursor.

#include "orbisk/widgets/timeline/time_position_mapper.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class TimeCursor;
class TimescaleModel;

class TimescaleWidget : public QWidget
{
    Q_OBJECT
public:
    enum HoverMode
    {
        NoHover = 0,
        StartHandle = 1,
        EndHandle = 2,
        Window = 3,
        Ruler = 4,
    };
    // Device-independent lengths.
    static constexpr int SideMargin = 7;
    static constexpr int BarTop = 6;
    static constexpr int BarHeight = 5;
    static constexpr int MajorTick = 5;
    static constexpr int MinorTick = 2;
    static constexpr int LabelPadding = 4;
    static constexpr double FontPointSize = 7.95;

    // Neither is owned; both must outlive the widget.
    TimescaleWidget(TimescaleModel *model, TimeCursor *cursor, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

    int hoverMode() const { return m_hoverMode; }
    double labelWidth() const { return m_labelWidth; }

    // The row of timescaleIntervals for a window of span ms over width px
    // with labels of labelWidth px; -1 when even the widest is too fine.
    static int intervalRow(qint64 labelWidth, qint64 span, qint64 width);
    // A label's text: tenths of a second, nothing for 0.
    static QString labelText(qint64 ms);
    static QString cursorText(qint64 ms);

    // What paint draws, for the tests: ticks (x, major) and labels (left
    // edge, text) in the current window; the cursor box, empty without one.
    struct Tick
    {
        int x;
        bool major;
    };
    struct Label
    {
        QRect rect;
        QString text;
    };
    std::vector<Tick> ticks() const;
    std::vector<Label> labels() const;
    QRect cursorBox() const;
    // The overview bar's x of the window's two edges.
    std::pair<double, double> windowEdges() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double length(int deviceIndependent) const;
    double overviewX(qint64 t) const;
    qint64 overviewTime(double x) const;
    double rulerX(qint64 t) const;
    qint64 rulerTime(double x) const;
    void evaluateHover(const QPoint &pos);
    // Ticks and labels in one walk so the two always agree.
    void walkTicks(const std::function<void(const Tick &)> &tick,
                   const std::function<void(const Label &)> &label) const;

    TimescaleModel *m_model;
    TimeCursor *m_cursor;
    int m_hoverMode = NoHover;
    double m_grabOffset = 0.0;
    double m_labelWidth = 0.0;
};
