#pragma once

// The timeline panel below the plan while a timeline scene is edited: the
// row names, the ruler over the element area, the vertical scroll bar and
// the timing column of the selected elements.

#include <QWidget>

class LumekAppEngine;
class QScrollBar;
class QSplitter;
class TimelineElementTimeWidget;
class TimelineRowsWidget;
class TimelineWidget;
class TimescaleWidget;

class TimelineContextWidget : public QWidget
{
    Q_OBJECT
public:
    // The engine is not owned; its scene editor, element painter and time
    // cursor must outlive the panel.
    explicit TimelineContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    QSplitter *splitter() const { return m_splitter; }
    TimelineElementTimeWidget *elementTimeWidget() const { return m_timeWidget; }
    TimelineRowsWidget *rowsWidget() const { return m_rows; }
    TimelineWidget *elementArea() const { return m_elements; }
    TimescaleWidget *ruler() const { return m_ruler; }
    QScrollBar *scrollBar() const { return m_scrollBar; }

    void updateScrollRange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    LumekAppEngine *m_engine;
    int m_rowHeight;
    QSplitter *m_splitter;
    TimelineElementTimeWidget *m_timeWidget;
    TimelineRowsWidget *m_rows;
    TimelineWidget *m_elements;
    TimescaleWidget *m_ruler;
    QScrollBar *m_scrollBar;
};
