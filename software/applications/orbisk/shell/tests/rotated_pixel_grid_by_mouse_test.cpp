// A playing clip's pixel grid turned a quarter round on the plan, then its
// edge and its corner dragged with a real pointer: the grid's sides follow
// the pointer along the turned axes, and each pixel plays the cell of the
// turned grid under it; undo and redo take the grid and the colours along.
// Each test re-runs itself as a child on an Xvfb of its own.

#include "plan_under_x_fixture.h"

#include <cmath>

namespace editing_while_simulated {

namespace {

class RotatedGridByMouse : public OnThePlanUnderX<MediaOnPixels>
{
protected:
    FixtureSamplerEditor *editor() const { return engine()->fixtureSamplerEditor(); }
    const FixtureSamplerGeometry turned{QPointF(160, 120), QSizeF(160, 80), 90.0};
    static QPointF onWall(double x, double y) { return QPointF(100, 900) + QPointF(x, y); }

    // The cell under a point of the wall: the point less the centre, turned
    // back by the grid's angle, from the grid's top-left corner in cells.
    // Off the grid: (-1, -1).
    static QPoint cellUnder(const QPointF &p, const FixtureSamplerGeometry &grid, int columns, int rows)
    {
        const double turn = -grid.rotation * M_PI / 180, dx = p.x() - grid.centre.x(), dy = p.y() - grid.centre.y();
        const double x = dx * std::cos(turn) - dy * std::sin(turn) + grid.size.width() / 2;
        const double y = dx * std::sin(turn) + dy * std::cos(turn) + grid.size.height() / 2;
        const int column = int(std::floor(x / (grid.size.width() / columns)));
        const int row = int(std::floor(y / (grid.size.height() / rows)));
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return {-1, -1};
        return {column, row};
    }
    // What each of the wall's pixels, at (100 + 40 c, 100 + 40 r), plays under
    // the grid.
    static Expected under(const FixtureSamplerGeometry &grid)
    {
        return [grid](int second, size_t p) {
            const QPoint cell = cellUnder(QPointF(100 + 40 * int(p % 4), 100 + 40 * int(p / 4)), grid, 4, 2);
            return cell.x() < 0 ? Unlit : clipColour(second, cell.x(), cell.y());
        };
    }
    // The clip plays on the wall under its grid turned a quarter round.
    void playTurned()
    {
        addMediaScene();
        ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerAngleCommand>(bitsOf({quint32(wall)}), 90.0)));
        ASSERT_TRUE(built());
        start();
    }
    void commitGrid()
    {
        editor()->commitAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_FALSE(engine()->stateMachine()->editSpaceFixtureSampler()->active());
    }
    void expectGrid(const FixtureSamplerGeometry &want, const char *step) const
    {
        const FixtureSamplerGeometry stored = FixtureSamplers::geometry(quint32(wall));
        EXPECT_NEAR(stored.centre.x(), want.centre.x(), 1) << step;
        EXPECT_NEAR(stored.centre.y(), want.centre.y(), 1) << step;
        EXPECT_NEAR(stored.size.width(), want.size.width(), 1) << step;
        EXPECT_NEAR(stored.size.height(), want.size.height(), 1) << step;
        EXPECT_EQ(stored.rotation, want.rotation) << step;
    }
};

// The grid, 160 x 80 about (160, 120) of the wall, turned by 90 degrees: its
// width runs down the plan, x 120 .. 200 and y 40 .. 200. Its own top edge
// lies at x 200 of the wall, its bottom-right corner at (120, 200).
TEST_F(RotatedGridByMouse, TheTurnedGridStretchedByItsEdgeAndCornerWhileAClipPlays)
{
    if (!runsHere())
        return;
    playTurned();
    if (HasFatalFailure())
        return;
    expectGrid(turned, "turned");
    // Worked by hand for two pixels: (140, 100) lies 20 left and 20 above
    // the centre, turned back (-20, 20), from the corner (60, 60): cell (1, 1);
    // (100, 100) turned back (-20, 60) gives y 100, below the two rows.
    ASSERT_EQ(cellUnder({140, 100}, turned, 4, 2), QPoint(1, 1));
    ASSERT_EQ(cellUnder({100, 100}, turned, 4, 2), QPoint(-1, -1));
    expectColours("turned a quarter round", under(turned));

    showAround(onWall(160, 140));
    openGridEditor();

    // The grid's top edge from x 200 to 251 of the wall (the pointer lets go
    // one pixel on): the top moves out by 51 along the turned axis, the
    // bottom stays; 131 high, its centre 25.5 towards the moved edge.
    drag(onView(onWall(200, 120)), onView(onWall(250, 120)));
    const FixtureSamplerGeometry edged{QPointF(185.5, 120), QSizeF(160, 131), 90.0};
    expectGrid(edged, "the top edge dragged");

    // The bottom-right corner from (120, 200) to (81, 221): in the grid's
    // own axes the right side goes to 101 and the bottom to 104.5, the left
    // (-80) and the top (-65.5) stay: 181 x 170, centre (10.5, 19.5) from
    // the old one, on the wall (185.5 - 19.5, 120 + 10.5).
    drag(onView(onWall(120, 200)), onView(onWall(80, 220)));
    const FixtureSamplerGeometry cornered{QPointF(166, 130.5), QSizeF(181, 170), 90.0};
    expectGrid(cornered, "the corner dragged");
    shot(QStringLiteral("rotated_grid_by_mouse_stretched.png"));

    commitGrid();
    ASSERT_TRUE(simulating());
    // Every pixel lies on the stretched grid now: the top row in its second
    // column, the bottom row in its third, a row each by where they lie.
    ASSERT_EQ(cellUnder({100, 100}, cornered, 4, 2), QPoint(1, 1));
    ASSERT_EQ(cellUnder({220, 140}, cornered, 4, 2), QPoint(2, 0));
    expectColours("stretched by edge and corner", under(cornered));
    wallShot(QStringLiteral("rotated_grid_by_mouse_playing.png"));

    undo();
    expectGrid(turned, "undone");
    expectColours("undone", under(turned));
    redo();
    expectGrid(cornered, "redone");
    expectColours("redone", under(cornered));
}


// The turned grid's top edge (x 200 of the wall) dragged across its bottom
// edge (x 120) to x 71: the grid is stored 49 high the other way round, its
// rows counted from the moved edge. Its cells still lie under the pixels of
// the first column, mirrored: (100, 100) turned back from the new centre
// (95.5, 120) is (-20, -4.5), from the corner (80, -24.5) at (60, -29), which
// is column 1 and row 29 / 24.5, row 1.
TEST_F(RotatedGridByMouse, TheTurnedGridsEdgeDraggedAcrossTheOppositeOneMirrorsItsRows)
{
    if (!runsHere())
        return;
    playTurned();
    if (HasFatalFailure())
        return;
    expectColours("turned a quarter round", under(turned));

    showAround(onWall(160, 140));
    openGridEditor();
    drag(onView(onWall(200, 120)), onView(onWall(70, 120)));
    const FixtureSamplerGeometry mirrored{QPointF(95.5, 120), QSizeF(160, -49), 90.0};
    expectGrid(mirrored, "the top edge dragged across the bottom one");
    shot(QStringLiteral("rotated_grid_by_mouse_mirrored.png"));
    commitGrid();

    ASSERT_EQ(cellUnder({100, 100}, mirrored, 4, 2), QPoint(1, 1));
    ASSERT_EQ(cellUnder({100, 140}, mirrored, 4, 2), QPoint(2, 1));
    ASSERT_EQ(cellUnder({140, 100}, mirrored, 4, 2), QPoint(-1, -1));
    const auto matrix = Archive::getObject<PixelMatrix>(wall, db);
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->placements().size(), 2u) << "the two pixels under the mirrored grid";
    expectColours("mirrored", under(mirrored));
    wallShot(QStringLiteral("rotated_grid_by_mouse_mirrored_playing.png"));

    undo();
    expectGrid(turned, "undone");
    expectColours("undone", under(turned));
}

} // namespace

} // namespace editing_while_simulated
