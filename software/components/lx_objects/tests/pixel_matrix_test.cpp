/*
 * Places fixtures and single elements on a pixel matrix and checks the resulting index of cells,
 * split into cells inside and outside the matrix size. The database fixture stores a model of four
 * elements and a fixture using it, since placements carry only ids and the matrix looks up the
 * geometry through the database. The last test covers the uuid slots of a frame array and needs no
 * database.
 */
#include "lx_objects/fixture.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"

#include "model_fixture.h"

#include <gtest/gtest.h>

using ModelFixture::roundTrip;

namespace {

using MatrixCells = std::vector<std::pair<qint32, qint32>>;

// Yields the cells in the map's order, which the tests rely on when they compare whole lists: (-1,
// 3) comes before (60, 3) though it was added later.
MatrixCells cellsOf(const PixelIndex::CellMap &map)
{
    MatrixCells cells;
    for (const auto &entry : map)
        cells.push_back(entry.first);
    return cells;
}

class PixelMatrixDatabase : public ModelFixture::Database
{
protected:
    // A fixture of four visible elements in a row, one element with the hue-table flag.
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        auto *model = new FixtureModel;
        model->spec.geometry.clear();
        for (int i = 0; i < 4; ++i) {
            // Points 65536 apart land on neighbouring cells: placed at (10, 10), the four points
            // fill x 10 to 13.
            model->spec.geometry.append({i * 65536, 0});
            model->elements.append(FixtureModelElement());
        }
        model->elements[1].flags = FixtureModelElement::HueTableElement;
        const Archive::ObjectId modelId = add(34, model);
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        // Read after setFixtureModel(), as the elements follow from the model.
        elements = fixture->elementIds();
        edit.commit();
    }

    PixmatFixtureInfo whole(QPoint at, quint16 rotation) const
    {
        PixmatFixtureInfo p;
        p.fixtureId = fixtureId;
        // This value places the whole fixture, so one placement fills four cells.
        p.elementId = 0xFFFFFFFF;
        p.position = at;
        p.rotation = rotation;
        return p;
    }

    PixmatFixtureInfo single(quint32 element, QPoint at) const
    {
        PixmatFixtureInfo p;
        p.fixtureId = fixtureId;
        p.elementId = element;
        p.position = at;
        return p;
    }

    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    QVector<quint32> elements;
};

} // namespace

TEST_F(PixelMatrixDatabase, RotationPlacesARowOrAColumn)
{
    PixelMatrix row;
    row.addPlacement(whole({10, 10}, 0), db);
    EXPECT_EQ(cellsOf(row.index().insideCells()), (MatrixCells{{10, 10}, {11, 10}, {12, 10}, {13, 10}}));
    EXPECT_EQ(row.index().hueElementCount(), 1);
    EXPECT_EQ(row.index().insideCells().at({11, 10}), (std::vector<PixelIndex::Entry>{{fixtureId, elements[1]}}));

    PixelMatrix column;
    column.addPlacement(whole({10, 10}, 90), db);
    const MatrixCells cells = cellsOf(column.index().insideCells());
    // cells.front() below needs a cell to exist, so a wrong count ends the test here.
    ASSERT_EQ(cells.size(), 4u);
    for (const auto &cell : cells)
        EXPECT_EQ(cell.first, cells.front().first) << "rotated by 90 degrees the cells form a column";

    PixmatFixtureInfo a = whole({10, 10}, 0), b = whole({10, 10}, 90), c = whole({10, 10}, 0);
    EXPECT_FALSE(a.equals(b, db));
    EXPECT_TRUE(a.equals(c, db));

    bitvector collected;
    row.collectElements(collected, db);
    for (quint32 element : elements)
        EXPECT_TRUE(collected.testBit(element));
}

TEST_F(PixelMatrixDatabase, PlacementsMoveBetweenInsideAndOutside)
{
    PixelMatrix matrix;
    // No size has been set, yet x 60 counts as outside while x 13 was inside in the test above: a
    // new matrix has a size of its own.
    matrix.addPlacement(single(elements[0], {60, 3}), db);
    matrix.addPlacement(single(elements[1], {-1, 3}), db);
    EXPECT_EQ(cellsOf(matrix.index().outsideCells()), (MatrixCells{{-1, 3}, {60, 3}}));
    // Resizing sorts the existing placements anew. 60 fits a width of 64 but not one of 50, and a
    // negative position stays outside at either size.
    matrix.setSize({64, 64});
    EXPECT_EQ(cellsOf(matrix.index().insideCells()), (MatrixCells{{60, 3}}));
    EXPECT_EQ(cellsOf(matrix.index().outsideCells()), (MatrixCells{{-1, 3}}));
    matrix.setSize({50, 50});
    EXPECT_TRUE(matrix.index().insideCells().empty());
    EXPECT_EQ(matrix.occupiedCellCount(), 2);

    // A shared cell keeps its other pair; the last pair takes the cell with it.
    matrix.addPlacement(single(elements[2], {60, 3}), db);
    EXPECT_EQ(matrix.index().outsideCells().at({60, 3}).size(), 2u);
    matrix.removePlacement({fixtureId, elements[0]}, db);
    EXPECT_EQ(matrix.index().outsideCells().at({60, 3}).size(), 1u);
    matrix.removePlacement({fixtureId, elements[2]}, db);
    EXPECT_EQ(matrix.index().outsideCells().count({60, 3}), 0u);
    // The element with the hue-table flag sits at (-1, 3), so outside cells count here too.
    EXPECT_EQ(matrix.index().hueElementCount(), 1);
    matrix.removePlacement({fixtureId, elements[1]}, db);
    EXPECT_EQ(matrix.index().hueElementCount(), 0);

    // A placement of an absent fixture is kept but indexes nothing.
    PixmatFixtureInfo absent = single(1, {1, 1});
    absent.fixtureId = 777;
    matrix.addPlacement(absent, db);
    EXPECT_TRUE(matrix.containsPlacement({777, 1}));
    EXPECT_EQ(matrix.occupiedCellCount(), 0);

    matrix.setUserObjectId(UserObjectId(4, ""));
    // A clone is stored, so the local matrix can still be changed and cleared below.
    const Archive::ObjectId id = add(PixelMatrix::ARRAY_ID, matrix.clone());
    bool generated = false;
    EXPECT_EQ(PixelMatrix::displayName(id, &generated, db), "Pixel Matrix 4");
    EXPECT_TRUE(generated);
    EXPECT_EQ(PixelMatrix::displayName(0xFFFFFFFF, nullptr, db), "");
    rebuildPixelMatrices(db);

    const PixelMatrix copy = roundTrip(matrix);
    EXPECT_EQ(copy.placements().size(), 1u);
    EXPECT_EQ(copy.size(), QSize(50, 50));
    EXPECT_EQ(copy.matrixWord(), 4u);
    matrix.clear();
    EXPECT_FALSE(matrix.size().isValid());
}

TEST(FrameArray, SlotsAndRoundTrip)
{
    FrameArray frames;
    EXPECT_FALSE(frames.uuidAt(-1).isNull());
    EXPECT_TRUE(frames.uuidAt(39).isNull());
    // Slot -1 is filled from the start. With slot 39 filled too, the round trip has a uuid at both
    // ends of the range, and a shift by one slot would show.
    frames.renewUuid(39);
    EXPECT_FALSE(frames.uuidAt(39).isNull());
    const FrameArray copy = roundTrip(frames);
    for (int i = -1; i < 40; ++i)
        EXPECT_EQ(copy.uuidAt(i), frames.uuidAt(i)) << i;
    frames.clearUuid(39);
    EXPECT_TRUE(frames.uuidAt(39).isNull());
    // Indexes outside -1..39 change and answer nothing.
    frames.renewUuid(40);
    frames.clearUuid(-2);
    EXPECT_TRUE(frames.uuidAt(40).isNull());
    EXPECT_FALSE(frames.uuidAt(-1).isNull());
    EXPECT_EQ(frames.pixelMatrixId(), 0xFFFFFFFFu);
}
