#pragma once

// The project's fixture models, from which the user places fixtures: a
// click arms the plan's painter with a model, a second click disarms it, a
// drag places by drag and drop. An empty project shows a line of text.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/painter_library_view.h"

#include "lx_objects/fixture_model_key.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QSortFilterProxyModel>

class FixturePainter;
class LumekAppEngine;
class QLabel;
class QStackedWidget;

// Sorts by name in natural, case-sensitive order; every row can be dragged.
class FixtureLibraryProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The key a fixture-model row carries; the invalid key when it has none.
FixtureModelKey fixtureModelKeyOf(const QModelIndex &index);

class FixtureLibraryView : public PainterLibraryView
{
    Q_OBJECT
public:
    FixtureLibraryView(FixturePainter *painter, QWidget *parent = nullptr);

    void activateIndex(const QModelIndex &index) override;

protected:
    void startDragIndex(const QModelIndex &index) override;

private:
    FixturePainter *m_painter;
};

// Draws exactly the armed model selected, and no focus frame.
class FixtureLibraryDelegate : public LumekItemDelegate
{
    Q_OBJECT
public:
    FixtureLibraryDelegate(FixturePainter *painter, QObject *parent = nullptr);

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    FixturePainter *m_painter;
};

class FixtureLibraryWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    enum Page { EmptyPage = 0, ListPage = 1 };

    FixtureLibraryWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Tests hand the list model and painter themselves.
    FixtureLibraryWidget(QAbstractItemModel *fixtureModels, FixturePainter *painter, QWidget *parent = nullptr);

    void retranslateUi() override;
    void scrollToTop();

    FixtureLibraryView *view() const { return m_view; }
    FixtureLibraryProxyModel *proxy() const { return m_proxy; }
    QLabel *emptyLabel() const { return m_label; }
    int currentPage() const;

private:
    void updatePage();

    QAbstractItemModel *m_source;
    QLabel *m_label = nullptr;
    QStackedWidget *m_stack = nullptr;
    FixtureLibraryProxyModel *m_proxy = nullptr;
    FixtureLibraryView *m_view = nullptr;
};
