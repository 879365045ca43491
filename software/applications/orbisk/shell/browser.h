#pragma once

#include <QAbstractItemModel>
#include <QWidget>

#include <vector>

class IdChangeSet;
class LumekAppEngine;
class LumekSelectionModelBridge;
class QAbstractItemModel;
class QListView;
class SpaceChildSortModel;

// The browser panel: the project's fixtures, scenes, spaces, media clips and
// stations, each list sorted by its space's order and its number and kept in
// step with the selection manager through its bridge.
class Browser : public QWidget
{
    Q_OBJECT
public:
    explicit Browser(LumekAppEngine *engine, QWidget *parent = nullptr);

    enum List { FixtureList, SceneList, SpaceList, MediaClipList, StationList, ListCount };
    QListView *list(List which) const { return m_lists[size_t(which)]; }
    LumekSelectionModelBridge *bridge(List which) const { return m_bridges[size_t(which)]; }

    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    template <class Bridge>
    void addList(List which, const char *name, const QString &title, QAbstractItemModel *source, int primary,
                 int secondary, int tertiary);

    LumekAppEngine *m_engine;
    std::vector<QListView *> m_lists;
    std::vector<LumekSelectionModelBridge *> m_bridges;
};
