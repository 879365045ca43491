/*
 * Turns fixture placements into grid cells and keeps an index from each cell to the elements on
 * it. updateCells projects a fixture's geometry onto the grid, forEachPlacedElement pairs those
 * cells with element ids, and PixelIndex::add and remove use that same walk, so they touch the
 * same entries as long as the placement is unchanged. PixelMatrix streams only the placements,
 * since the index can be rebuilt from them. Fixture and model data are looked up in the database
 * given by dbId.
 */
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/fixture.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using ModelStreams::SET_TAG;
constexpr quint16 HUE_TABLE_FLAG = FixtureModelElement::HueTableElement;

int nearest(float t)
{
    return int(std::round(t));
}

struct Placed
{
    Archive::ObjectPtr<Fixture> fixture;
    Archive::ObjectPtr<FixtureModel> model;
    // True only if both objects were found; code that dereferences either pointer relies on this
    // check.
    explicit operator bool() const { return fixture && model; }
};

Placed readPlaced(quint32 fixtureId, quint32 dbId)
{
    Placed placed;
    placed.fixture = Archive::getLatestObject<Fixture>(fixtureId, dbId);
    if (placed.fixture)
        placed.model = Archive::getLatestObject<FixtureModel>(placed.fixture->fixtureModelId(), dbId);
    return placed;
}

bool carriesHueTable(const Placed &placed, quint32 elementId)
{
    const int i = placed.fixture->elementIndex(elementId);
    // The index comes from the fixture but is used on the model's list, so both ends are checked.
    return i >= 0 && i < placed.model->elements.size() && placed.model->elements[i].hasFlag(
                                                               FixtureModelElement::Flag(HUE_TABLE_FLAG));
}

} // namespace

// Recomputes the cached cells from position, rotation and geometry. A missing fixture or model
// leaves the list empty. A single element needs no lookup and covers just its position.
void PixmatFixtureInfo::updateCells(quint32 dbId)
{
    cells.clear();
    if (isWholeFixture()) {
        const Placed placed = readPlaced(fixtureId, dbId);
        if (placed) {
            // C and sPrime are the sine and cosine of the rotation, each divided by the larger of
            // the two magnitudes. At 30 degrees C is about 0.577 and sPrime is 1. The dominant
            // axis thus keeps a step of one whole cell, where a plain rotation would shrink it and
            // let neighbouring points share a cell.
            const float k = float(M_PI) / 180.0f;
            const int a = rotation;
            const int f = (a + 315) % 360, h = (a + 225) % 360;
            const float tC = f % 180 >= 90 ? -std::tan(float(a) * k) : 1.0f;
            float C = f < 180 ? tC : -tC;
            const float tS = h % 180 >= 90 ? -std::tan(float(a - 90) * k) : 1.0f;
            float S = h < 180 ? tS : -tS;
            // At multiples of 45 degrees both factors are exactly -1, 0 or 1, so rounding removes
            // the float error of the tangent.
            if (a % 45 == 0) {
                C = float(nearest(C));
                S = float(nearest(S));
            }
            const float sPrime = -S;
            const QSizeF size = placed.model->spec.geometrySize();
            const float w2 = float(size.width()) / 2.0f, h2 = float(size.height()) / 2.0f;
            for (const auto &point : placed.model->spec.geometry) {
                // Geometry is fixed point with 65536 per cell. Adding 0.5 takes the cell's centre,
                // and subtracting half the size makes the rotation turn about the middle of the
                // fixture.
                const float u = float(point.first) / 65536.0f + 0.5f - w2;
                const float v = float(point.second) / 65536.0f + 0.5f - h2;
                // The 0.49 undoes the centre offset and leaves a small margin before rounding.
                // Unrotated, a point at x = 3 gives 3.01 and lands on cell 3. In a 2 by 2 fixture
                // turned by 90 degrees, point (0,0) lands on (1,0).
                cells.emplace_back(position.x() + nearest(u * sPrime + w2 - v * C - 0.49f),
                                   position.y() + nearest(v * sPrime + h2 + u * C - 0.49f));
            }
        }
    } else {
        cells.emplace_back(position.x(), position.y());
    }
    cellsDirty = false;
}

bool PixmatFixtureInfo::equals(PixmatFixtureInfo &other, quint32 dbId)
{
    // The cheap fields are compared first, so the database is read only when they agree. Both cell
    // caches are then refreshed, which is why neither object is const.
    if (key() != other.key() || position != other.position || rotation != other.rotation)
        return false;
    updateCells(dbId);
    other.updateCells(dbId);
    return cells == other.cells;
}

// With an invalid or empty size no cell is inside, so every entry goes to the outside map.
bool PixelIndex::isInside(const Cell &cell) const
{
    return cell.first >= 0 && cell.first < m_size.width() && cell.second >= 0 && cell.second < m_size.height();
}

void PixelIndex::insert(const Cell &cell, const Entry &entry)
{
    (isInside(cell) ? m_inside : m_outside)[cell].push_back(entry);
}

// Returns true only if an entry really went, which lets remove keep the hue count right. The map
// is chosen by the current size, as in insert.
bool PixelIndex::erase(const Cell &cell, const Entry &entry)
{
    CellMap &map = isInside(cell) ? m_inside : m_outside;
    const auto it = map.find(cell);
    if (it == map.end())
        return false;
    auto &list = it->second;
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase(found);
    // Cells without entries are dropped because occupiedCellCount counts map keys.
    if (list.empty())
        map.erase(it);
    return true;
}

namespace {

// Calls visit(cell, element ObjectId) for each element the placement puts on a cell.
template <typename Visit>
void forEachPlacedElement(PixmatFixtureInfo &placement, const Placed &placed, quint32 dbId, Visit visit)
{
    if (!placement.isWholeFixture()) {
        visit(PixelIndex::Cell{placement.position.x(), placement.position.y()}, placement.elementId);
        return;
    }
    if (placement.cellsDirty)
        placement.updateCells(dbId);
    const QVector<quint32> &visible = placed.fixture->visibleElementIds();
    // A geometry point beyond the fixture's visible elements names no element.
    const size_t n = std::min(placement.cells.size(), size_t(visible.size()));
    // Cell i belongs to visible element i, so geometry order and element order must correspond.
    // With 5 cells and 3 visible elements, 3 visits are made.
    for (size_t i = 0; i < n; ++i)
        visit(placement.cells[i], visible[int(i)]);
}

} // namespace

// Entries are appended without looking for an earlier copy, so adding a placement twice lists and
// counts its elements twice. An empty filter admits every element.
void PixelIndex::add(PixmatFixtureInfo &placement, quint32 dbId, const Filter &filter)
{
    const Placed placed = readPlaced(placement.fixtureId, dbId);
    if (!placed)
        return;
    forEachPlacedElement(placement, placed, dbId, [&](const Cell &cell, quint32 elementId) {
        if (filter && !filter(elementId))
            return;
        insert(cell, {placement.fixtureId, elementId});
        if (carriesHueTable(placed, elementId))
            ++m_hueElementCount;
    });
}

// The fixture and its model must still be readable here, since the elements to erase are derived
// from them.
void PixelIndex::remove(PixmatFixtureInfo &placement, quint32 dbId)
{
    const Placed placed = readPlaced(placement.fixtureId, dbId);
    if (!placed)
        return;
    forEachPlacedElement(placement, placed, dbId, [&](const Cell &cell, quint32 elementId) {
        // erase is tested first: an element the filter kept out was never counted, so it must not
        // lower the count.
        if (erase(cell, {placement.fixtureId, elementId}) && carriesHueTable(placed, elementId))
            --m_hueElementCount;
    });
}

void PixelIndex::rebuild(std::map<PixmatFixtureInfo::Key, PixmatFixtureInfo> &placements, const QSize &size,
                         quint32 dbId, const Filter &filter)
{
    // Starting from empty maps and a zero hue count keeps entries from being counted twice.
    clear(size);
    for (auto &entry : placements)
        add(entry.second, dbId, filter);
}

void PixelIndex::clear(const QSize &size)
{
    m_size = size;
    m_inside.clear();
    m_outside.clear();
    m_hueElementCount = 0;
}

// Sorts the existing entries anew without any database access. After shrinking from 50 by 50 to 10
// by 10, cell (20,5) moves to the outside map, and growing again brings it back. No entry is lost,
// so the hue count stands.
void PixelIndex::resize(const QSize &size)
{
    m_size = size;
    CellMap inside, outside;
    for (CellMap *from : {&m_inside, &m_outside}) {
        for (auto &entry : *from) {
            auto &list = (isInside(entry.first) ? inside : outside)[entry.first];
            list.insert(list.end(), entry.second.begin(), entry.second.end());
        }
    }
    m_inside.swap(inside);
    m_outside.swap(outside);
}

PixelMatrix::PixelMatrix()
{
    // The index starts with an invalid size; this aligns it with the matrix's default size.
    m_index.resize(m_size);
}

QString PixelMatrix::displayName(quint32 objectId, bool *generated, quint32 dbId)
{
    // For an invalid or unknown id the result is empty and generated is not written, so the
    // caller's value stays.
    if (objectId == Archive::INVALID_OBJECT)
        return QString();
    const auto matrix = Archive::getObject<PixelMatrix>(objectId, dbId);
    if (!matrix)
        return QString();
    const bool made = matrix->m_userObjectId.name().isEmpty();
    if (generated)
        *generated = made;
    if (!made)
        return matrix->m_userObjectId.name();
    return QCoreApplication::translate("QObject", "Pixel Matrix") + QLatin1Char(' ') +
           QString::number(matrix->m_userObjectId.number());
}

void PixelMatrix::read(InStream &in)
{
    const quint16 v = in.version();
    if (v >= 300) {
        m_userObjectId.readTagged(in);
    } else {
        // The name precedes the number in the stream but follows it in the constructor. Reading
        // both inside the call would leave their order unspecified.
        const QString name = readStreamValue<QString>(in);
        m_userObjectId = UserObjectId(readStreamValue<quint32>(in), name);
    }
    in >> m_size;
    m_placements.clear();
    in.beginTag(SET_TAG);
    const quint32 count = StreamCount::read(in, "pixel matrix placements");
    for (quint32 i = 0; i < count; ++i) {
        PixmatFixtureInfo placement;
        in.beginTag(PixmatFixtureInfo::TYPE_CODE);
        in >> placement.fixtureId >> placement.elementId >> placement.position >> placement.rotation;
        in.endTag(PixmatFixtureInfo::TYPE_CODE);
        // Only the first placement with a given key is kept. The cells are not in the stream, so
        // each placement starts out dirty.
        m_placements.emplace(placement.key(), placement);
    }
    in.endTag(SET_TAG);
    if (v >= 26)
        in >> m_matrixWord;
}

void PixelMatrix::write(OutStream &out) const
{
    m_userObjectId.writeTagged(out);
    out << m_size;
    out.beginTag(SET_TAG, true);
    out << quint32(m_placements.size());
    for (const auto &entry : m_placements) {
        const PixmatFixtureInfo &p = entry.second;
        out.beginTag(PixmatFixtureInfo::TYPE_CODE, false);
        out << p.fixtureId << p.elementId << p.position << p.rotation;
        out.endTag(PixmatFixtureInfo::TYPE_CODE);
    }
    out.endTag(SET_TAG);
    out << m_matrixWord;
}

void PixelMatrix::addPlacement(const PixmatFixtureInfo &placement, quint32 dbId)
{
    const auto inserted = m_placements.emplace(placement.key(), placement);
    // The stored copy is indexed, not the argument, so the computed cells stay cached in the map.
    // A key already present changes nothing.
    if (inserted.second)
        m_index.add(inserted.first->second, dbId);
}

void PixelMatrix::removePlacement(const PixmatFixtureInfo::Key &key, quint32 dbId)
{
    const auto it = m_placements.find(key);
    if (it == m_placements.end())
        return;
    // The index needs the placement's cells, so it is updated before the placement is erased.
    m_index.remove(it->second, dbId);
    m_placements.erase(it);
}

void PixelMatrix::setSize(const QSize &size)
{
    m_size = size;
    // Updating both sizes together keeps collectElements from rebuilding.
    m_index.resize(size);
}

void PixelMatrix::clear()
{
    m_size = QSize();
    m_placements.clear();
    m_index.clear(QSize());
}

void PixelMatrix::collectElements(bitvector &elements, quint32 dbId)
{
    // Differing sizes show that the index does not belong to the present matrix; this is the only
    // staleness test here.
    if (m_size != m_index.indexSize())
        rebuildIndex(dbId);
    for (const auto &cell : m_index.insideCells())
        for (const auto &entry : cell.second)
            elements.setBit(entry.second, true);
}

void PixelMatrix::rebuildIndex(quint32 dbId, const PixelIndex::Filter &filter)
{
    m_index.rebuild(m_placements, m_size, dbId, filter);
}

// Rebuilds the index of each matrix the iterator yields, using the same filter for all. A database
// without the matrix array is left alone.
void rebuildPixelMatrices(quint32 dbId, const PixelIndex::Filter &filter)
{
    Archive::ArchiveArray *array = Archive::findArray(PixelMatrix::ARRAY_ID, dbId);
    if (!array)
        return;
    Archive::ObjectIterator<PixelMatrix> it(*array, true);
    while (it.next())
        it->rebuildIndex(dbId, filter);
}
