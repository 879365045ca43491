#pragma once

#include <QListView>
#include <QStackedWidget>
#include <QTextEdit>

#include <QList>

class QGridLayout;

namespace Tarnix {

// A rich text edit whose height follows its document between a minimum and
// a maximum number of lines (0: no bound).
class ShrinkWrappedTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit ShrinkWrappedTextEdit(QWidget *parent = nullptr);

    uint32_t minimumLines() const { return m_minimumLines; }
    uint32_t maximumLines() const { return m_maximumLines; }
    void setMinimumLines(uint32_t lines);
    void setMaximumLines(uint32_t lines);

    QSize sizeHint() const override { return m_cachedSizeHint; }
    // The scroll area's own minimum would hold a short document taller.
    QSize minimumSizeHint() const override;

private:
    void updateSizeHint();

    uint32_t m_minimumLines = 0;
    uint32_t m_maximumLines = 0;
    QSize m_cachedSizeHint;
};

// A stacked widget that takes the size of its current page, except in the
// directions (1 horizontal, 2 vertical) that keep the largest page's.
class ShrinkWrappedStackedWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit ShrinkWrappedStackedWidget(QWidget *parent = nullptr);

    uint32_t fullSizeDirections() const { return m_fullSizeDirections; }
    void setFullSizeDirections(uint32_t directions);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    uint32_t m_fullSizeDirections = 0;
};

// A list view whose size hint comes from its items, in the directions
// (1 horizontal, 2 vertical) that shrink-wrap.
class ShrinkWrappedListView : public QListView
{
    Q_OBJECT
public:
    explicit ShrinkWrappedListView(QWidget *parent = nullptr);

    uint32_t shrinkWrapDirections() const { return m_shrinkWrapDirections; }
    void setShrinkWrapDirections(uint32_t directions);

    void setModel(QAbstractItemModel *model) override;
    void setRootIndex(const QModelIndex &index) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void resetSizeHint();

    mutable QSize m_cachedSizeHint{-1, -1};
    uint32_t m_shrinkWrapDirections = 3;
    QList<QMetaObject::Connection> m_modelConnections;
};

// Keeps a widget's room in its layout while it is hidden.
void setRetainSizeWhenHidden(QWidget *widget);

// Gives column 0 of every grid the widest label width among them (and at
// least minimumWidth); answers that width.
int alignGridLabelColumns(const QList<QGridLayout *> &layouts, int minimumWidth);

} // namespace Tarnix

using Tarnix::alignGridLabelColumns;
using Tarnix::setRetainSizeWhenHidden;
using Tarnix::ShrinkWrappedListView;
using Tarnix::ShrinkWrappedStackedWidget;
using Tarnix::ShrinkWrappedTextEdit;
