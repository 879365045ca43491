#pragma once

// The header column of the timeline panel: one named row per target of
// programming, space rows tinted in their space's colour. Only the rows in
// view are cached, so a timeline of thousands of rows costs one screenful.

#include <QPixmap>
#include <QWidget>

class TimelineRowModel;

class TimelineRowsWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double SpaceTintAlpha = 0.25;

    // The row model is not owned and must outlive the widget.
    TimelineRowsWidget(TimelineRowModel *rowModel, int rowHeight, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    int rowHeight() const { return m_rowHeight; }
    int scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(int offset);
    void rebuild();

    const QPixmap &pixmap() const { return m_pixmap; }
    // The first row the pixmap holds.
    int firstCachedRow() const { return m_firstRow; }
    // The text shown for a row: its target's name, elided in the middle to the width.
    QString rowText(int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int visibleRowCount() const;

    TimelineRowModel *m_rowModel;
    int m_rowHeight;
    int m_scrollOffset = 0;
    int m_firstRow = 0;
    int m_cachedRows = 0;
    QPixmap m_pixmap;
};
