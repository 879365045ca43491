#pragma once

// The station models from which the user places touch stations: a click
// arms the plan's station painter with a model, a second click disarms it,
// a drag places one by drag and drop. The armed model reads as selected.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/painter_library_view.h"

#include <QSortFilterProxyModel>
#include <QWidget>

class LumekAppEngine;
class StationPainter;

// Sorted by name; every row can be dragged, as the library's drag needs.
class StationLibraryProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

class StationLibraryView : public PainterLibraryView
{
    Q_OBJECT
public:
    explicit StationLibraryView(StationPainter *painter, QWidget *parent = nullptr);

    void activateIndex(const QModelIndex &index) override;

protected:
    void startDragIndex(const QModelIndex &index) override;

private:
    StationPainter *m_painter;
};

class StationLibraryDelegate : public LumekItemDelegate
{
    Q_OBJECT
public:
    explicit StationLibraryDelegate(StationPainter *painter, QObject *parent = nullptr);

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    StationPainter *m_painter;
};

class StationLibraryWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StationLibraryWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Tests hand the list model and the painter themselves.
    StationLibraryWidget(QAbstractItemModel *stationModels, StationPainter *painter, QWidget *parent = nullptr);

    void scrollToTop();

    StationLibraryView *view() const { return m_view; }
    StationLibraryProxyModel *proxy() const { return m_proxy; }

private:
    StationLibraryProxyModel *m_proxy;
    StationLibraryView *m_view;
};
