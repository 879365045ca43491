/*
 * Lays fixtures and single elements out on a grid and finds the elements on each cell. PixelMatrix
 * owns the placements, which are persistent, and a PixelIndex derived from them; addPlacement,
 * removePlacement and setSize change both together. PixelIndex splits its cells by whether they
 * lie within the current size, so content beyond the edge survives a resize. The index is filled
 * from fixture data, so a loaded matrix needs rebuildIndex before its cells can be queried.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// One fixture or single element placed on a pixel matrix.
struct PixmatFixtureInfo
{
    static constexpr quint32 TYPE_CODE = 178;
    using Key = std::pair<quint32, quint32>;

    quint32 fixtureId = 0xFFFFFFFF;
    // The value 0xFFFFFFFF places the whole fixture; any other value names one element.
    quint32 elementId = 0;
    QPoint position;
    quint16 rotation = 0;
    // Derived from position, rotation and the fixture's geometry, and never streamed. While
    // cellsDirty is set, the index recomputes it before use with a whole fixture.
    std::vector<std::pair<qint32, qint32>> cells;
    bool cellsDirty = true;

    // Identifies a placement within a matrix, so a fixture can be placed as a whole and also by
    // single elements.
    Key key() const { return {fixtureId, elementId}; }
    bool isWholeFixture() const { return elementId == 0xFFFFFFFF; }
    void updateCells(quint32 dbId);
    bool equals(PixmatFixtureInfo &other, quint32 dbId = 0);
};

// Cells ordered by y, then x.
struct CellOrder
{
    // Cell (5,0) sorts before (0,1), so walking a CellMap goes row by row.
    bool operator()(const std::pair<qint32, qint32> &a, const std::pair<qint32, qint32> &b) const
    {
        return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
    }
};

// The runtime index from cells to the elements on them.
class PixelIndex
{
public:
    using Cell = std::pair<qint32, qint32>;
    using Entry = std::pair<quint32, quint32>;
    using CellMap = std::map<Cell, std::vector<Entry>, CellOrder>;
    using Filter = std::function<bool(quint32 elementId)>;

    const CellMap &insideCells() const { return m_inside; }
    const CellMap &outsideCells() const { return m_outside; }
    QSize indexSize() const { return m_size; }
    qint32 hueElementCount() const { return m_hueElementCount; }

    // The placement is not const because its cell cache may be filled on the way.
    void add(PixmatFixtureInfo &placement, quint32 dbId, const Filter &filter = {});
    void remove(PixmatFixtureInfo &placement, quint32 dbId);
    void rebuild(std::map<PixmatFixtureInfo::Key, PixmatFixtureInfo> &placements, const QSize &size, quint32 dbId,
                 const Filter &filter = {});
    void resize(const QSize &size);
    void clear(const QSize &size);

private:
    bool isInside(const Cell &cell) const;
    void insert(const Cell &cell, const Entry &entry);
    bool erase(const Cell &cell, const Entry &entry);

    CellMap m_inside;
    CellMap m_outside;
    QSize m_size;
    // Counts indexed entries whose element has the hue table flag, inside and outside alike; an
    // element on two cells counts twice.
    qint32 m_hueElementCount = 0;
};

class PixelMatrix : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 128;
    static constexpr quint32 ARRAY_ID = 8;

    PixelMatrix();

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PixelMatrix *clone() const override { return cloneWithoutId(*this); }

    static QString displayName(quint32 objectId, bool *generated = nullptr, quint32 dbId = 0);

    const UserObjectId &userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId &id) { m_userObjectId = id; }
    QSize size() const { return m_size; }
    quint32 matrixWord() const { return m_matrixWord; }
    const std::map<PixmatFixtureInfo::Key, PixmatFixtureInfo> &placements() const { return m_placements; }
    // Returned as it stands; nothing is rebuilt on access.
    const PixelIndex &index() const { return m_index; }

    void addPlacement(const PixmatFixtureInfo &placement, quint32 dbId = 0);
    void removePlacement(const PixmatFixtureInfo::Key &key, quint32 dbId = 0);
    bool containsPlacement(const PixmatFixtureInfo::Key &key) const { return m_placements.count(key) != 0; }
    void setSize(const QSize &size);
    void clear();
    // Sets a bit for each element on an inside cell and clears none, so several matrices can add
    // to one set.
    void collectElements(bitvector &elements, quint32 dbId = 0);
    // Counts cells, not elements: two elements on one cell count once.
    int occupiedCellCount() const { return int(m_index.insideCells().size() + m_index.outsideCells().size()); }
    void rebuildIndex(quint32 dbId, const PixelIndex::Filter &filter = {});

private:
    UserObjectId m_userObjectId;
    QSize m_size{50, 50};
    std::map<PixmatFixtureInfo::Key, PixmatFixtureInfo> m_placements;
    quint32 m_matrixWord = 4;
    PixelIndex m_index;
};

void rebuildPixelMatrices(quint32 dbId, const PixelIndex::Filter &filter = {});

template <> struct Archive::ArrayOf<PixelMatrix>
{
    static constexpr ArrayId value = PixelMatrix::ARRAY_ID;
};
