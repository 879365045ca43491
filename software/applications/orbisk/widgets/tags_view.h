#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <QRectF>

#include <climits>
#include <vector>

class TaggingItemDelegate;

// A two-level model as chips: each top-level row is a header, its children
// flow left to right behind it (side by side) or below it (stacked),
// wrapping into further lines.
class TagsView : public QAbstractItemView
{
    Q_OBJECT
public:
    enum LayoutMode { SideBySide = 0, Stacked = 1 };

    explicit TagsView(QWidget *parent = nullptr);

    void setItemDelegate(TaggingItemDelegate *delegate);
    void setLayoutMode(int mode);
    int layoutMode() const { return m_mode; }
    void setModel(QAbstractItemModel *model) override;
    // Rebuilds the layout now.
    void relayout();
    QSize contentSize() const { return QSize(m_contentWidth, m_contentHeight); }

    void reset() override;
    void doItemsLayout() override;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void exited(const QModelIndex &index);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    QStyleOptionViewItem viewOptions() const override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct Group
    {
        QRectF header;
        int lines = 1;
        std::vector<QRectF> chips;
    };

    void ensureLayout() const;
    void layoutSideBySide() const;
    void layoutStacked() const;
    QSizeF itemSize(const QModelIndex &index) const;
    QModelIndex chipAt(int group, const QPointF &contentPoint) const;
    QModelIndex chip(int group, int row) const;
    QRectF contentRect(const QModelIndex &index) const;

    QPersistentModelIndex m_hovered;
    int m_mode = SideBySide;
    mutable bool m_layoutDirty = true;
    mutable bool m_geometryDirty = true;
    mutable int m_contentWidth = 0;
    mutable int m_contentHeight = 0;
    mutable int m_verticalStep = INT_MAX;
    mutable std::vector<Group> m_groups;
    mutable const QStyleOptionViewItem *m_layoutOptions = nullptr;
    QPointer<TaggingItemDelegate> m_delegate;
};
