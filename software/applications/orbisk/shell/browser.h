#pragma once

#include "lx_engine/appengine/gui_features_manager.h"

#include "tarnix_widgets/translatable_widget.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPointer>
#include <QWidget>

#include <array>

class FixtureFilterModel;
class IdChangeSet;
class LumekAppEngine;
class LumekSelectionModelBridge;
class QAbstractItemDelegate;
class SceneBrowserItemDelegate;
class QAction;
class QActionGroup;
class QStackedWidget;
class QToolBar;
class SpaceChildSortModel;

// A list of the browser: no frame, hover tracking, no editing until the
// Arrange mode opens it, and a text drawn while it has no rows.
class BrowserItemView : public QListView
{
    Q_OBJECT
public:
    BrowserItemView(LumekAppEngine *engine, QWidget *parent = nullptr);

    const QString &emptyText() const { return m_emptyText; }
    void setEmptyText(const QString &text);
    // Tells the plan which object the pointer is over; nothing in the base.
    // Without an engine (a bare list) nothing is told.
    virtual void hoverIndex(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    LumekAppEngine *m_engine;

private:
    QString m_emptyText;
};

class FixtureListView : public BrowserItemView
{
    Q_OBJECT
public:
    using BrowserItemView::BrowserItemView;
    void hoverIndex(const QModelIndex &index) override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

class StationListView : public BrowserItemView
{
    Q_OBJECT
public:
    using BrowserItemView::BrowserItemView;
    void hoverIndex(const QModelIndex &index) override;
};

class SceneListView : public BrowserItemView
{
    Q_OBJECT
public:
    using BrowserItemView::BrowserItemView;
    void hoverIndex(const QModelIndex &index) override;
};

class SpaceListView : public BrowserItemView
{
    Q_OBJECT
public:
    using BrowserItemView::BrowserItemView;
    void hoverIndex(const QModelIndex &index) override;
};

// The browser panel: the project's fixtures, stations, scenes, spaces and
// media clips on five pages, each list sorted by its space's order and its
// number and kept in step with the selection manager through its bridge.
class Browser : public TranslatableWidget<QWidget, Ui::NoForm>, public GuiFeatureListener
{
    Q_OBJECT
public:
    explicit Browser(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~Browser() override;

    // The pages, numbered as the editing contexts.
    enum Page { FixturesPage = 1, StationsPage = 2, ScenesPage = 3, SpacesPage = 4, MediaPage = 5 };
    static constexpr int PageCount = 5;
    enum List { FixtureList, StationList, SceneList, SpaceList, MediaClipList, ListCount };
    static constexpr uint32_t StationsFeature = 41;
    static constexpr uint32_t MediaFeature = 7;
    // Scenes started from their cards take the scene's own fade.
    static constexpr int32_t DefaultFade = 0x7FFFFFFF;

    BrowserItemView *list(List which) const { return m_lists[size_t(which)]; }
    LumekSelectionModelBridge *bridge(List which) const { return m_bridges[size_t(which)]; }
    QAction *pageAction(int page) const;
    QStackedWidget *pageStack() const { return m_stack; }
    QToolBar *pageToolBar() const { return m_toolBar; }
    FixtureFilterModel *fixtureFilter() const { return m_fixtureFilter; }
    // The page shown, 0 for none.
    int currentPage() const;

    // A list's cards; null gives the list back its own card delegate. The
    // view takes no ownership.
    void setListDelegate(List which, QAbstractItemDelegate *delegate);
    // The roles a card delegate reads for the list: accent colour and
    // "under the mouse"; -1 for none.
    static int colourRole(List which);
    static int highlightRole(List which);
    // Whether scene cards offer their play button, and what it does.
    bool simulationActive() const { return m_simulationActive; }
    void startSceneFromCard(const QModelIndex &index) const;

    void showFixturesPage();
    void showPage(int page);
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onCurrentSceneChanged();
    void retranslateUi() override;
    void updateIcons();
    void featuresChanged() override;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;

private:
    QAbstractItemDelegate *makeDelegate(List which, BrowserItemView *view);
    void buildPage(List which, BrowserItemView *view, QAbstractItemModel *source, const char *name);
    void connectModeStates();
    void setSelectionMode(std::initializer_list<List> lists, bool on);
    void setAllSelectionModes(bool on);
    void requestContextMenu(List which, const QPoint &pos);
    void onDoubleClicked(List which, const QModelIndex &index);

    LumekAppEngine *m_engine;
    QStackedWidget *m_stack;
    QToolBar *m_toolBar;
    QActionGroup *m_pageGroup;
    std::array<QAction *, PageCount> m_pageActions{};
    FixtureFilterModel *m_fixtureFilter = nullptr;
    std::array<BrowserItemView *, ListCount> m_lists{};
    std::array<LumekSelectionModelBridge *, ListCount> m_bridges{};
    QPointer<SceneBrowserItemDelegate> m_sceneDelegate;
    bool m_simulationActive = false;
};
