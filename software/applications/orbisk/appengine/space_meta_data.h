#pragma once

// The display colour and the tree rank of every space of the open project,
// so that lists and canvases colour and sort spaces the same way.

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_base.h"

#include <QColor>
#include <QObject>

#include <map>

class Space;
template <class T> struct ArrayChanges;

class SpaceMetaData : public QObject
{
    Q_OBJECT
public:
    explicit SpaceMetaData(uint32_t dbId = 0);

    void reload();
    // Without a signal: the project is closing.
    void clear();
    void applySpaceChanges(const Archive::ArrayChangeSignal &signal);
    void applyChanges(const ArrayChanges<Space> &changes);

    // Invalid without an entry; a fully transparent colour reads as the
    // palette's alternate base.
    QColor colour(Archive::ObjectId spaceId) const;
    // -1 without an entry, and for spaces the walk from the project space
    // never reaches.
    int order(Archive::ObjectId spaceId) const;
    void updateOrder();
    size_t size() const { return m_entries.size(); }

signals:
    void coloursChanged();
    void orderChanged();

private:
    struct Entry
    {
        QColor colour;
        int order = -1;
    };
    void setColour(const Space &space);
    bool hasDatabase() const;

    uint32_t m_dbId;
    std::map<Archive::ObjectId, Entry> m_entries;
};
