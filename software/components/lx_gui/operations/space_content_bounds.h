#pragma once

// The rectangle that a space's content takes: the outlines of its direct
// child spaces and the positions of its fixture instances, scenes and
// stations. The canvas is never made smaller than its root space's content.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QRectF>
#include <QSize>

#include <limits>

namespace VastelOperations {

class SpaceContentBounds
{
public:
    explicit SpaceContentBounds(Archive::ObjectId space, uint32_t dbId = 0);

    // Ids without an object are passed over.
    void addChildSpaces(const bitvector &spaces);
    void addFixtureInstances(const bitvector &instances);
    void addScenes(const bitvector &scenes);
    void addStations(const bitvector &stations);

    // Null while nothing was added; a single point gives a rectangle of size
    // 0, which Qt calls null too, so ask hasContent to tell the two apart.
    QRectF rect() const;
    bool hasContent() const { return m_minX != std::numeric_limits<double>::max(); }

private:
    void add(double x, double y);
    template <class T> void addPositions(const bitvector &ids);

    double m_minX = std::numeric_limits<double>::max();
    double m_maxX = -std::numeric_limits<double>::max();
    double m_minY = std::numeric_limits<double>::max();
    double m_maxY = -std::numeric_limits<double>::max();
    uint32_t m_dbId;
};

// The canvas size at least (ceil right, ceil bottom) of the root space's
// content; the size itself when the space holds nothing.
QSize canvasSizeForContent(const QSize &size, Archive::ObjectId rootSpace, uint32_t dbId = 0);

} // namespace VastelOperations
