#pragma once

// The spaces below the touch stations' space as a tree, each row with the
// space's colour and the station pages it offers.

#include "orbisk/models/abstract_lumek_item_delegate.h"

#include "tarnix_core/util/bitvector.h"

#include <QStandardItemModel>

#include <map>

class LumekAppEngine;
class PageModelCoordinator;

class TouchStationSpaceModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles
    {
        SpaceIdRole = 257,
        ColourRole = 258,
        PagesRole = 259,
        PageNamesRole = 260,
    };

    TouchStationSpaceModel(PageModelCoordinator *coordinator, LumekAppEngine *engine, const bitvector &stationIds,
                           QObject *parent = nullptr);

    void setStations(const bitvector &stationIds);
    void updatePalette();
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QModelIndex indexOfSpace(quint32 space) const;

private:
    void rebuild();
    void addSpace(quint32 space, QStandardItem *parent);
    void onSpacePagesChanged(const bitvector &spaceIds);

    std::map<quint32, QStandardItem *> m_items;
    LumekAppEngine *m_engine;
    PageModelCoordinator *m_coordinator;
    bitvector m_stationIds;
};

// Space rows as cards with the space's colour strip and, when the space
// offers pages, their names below the title.
class SpaceItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    explicit SpaceItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};
