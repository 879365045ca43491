// The wall's pixel grid open in its editor with its page in the window's
// properties panel: rows and columns typed on the page, the wall's pixels
// deleted, retyped and moved while the grid is open, the grid committed,
// undone and redone, then saved and opened again. A grid left to fit its
// pixels must show, on the plan and on the page, the grid the pixels are
// sampled with.

#include "pixel_wall_fixture.h"

#include "orbisk/commands/fixture_commands.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/fixture_sampler_property_widget.h"
#include "orbisk/widgets/plan/fixture_sampler_renderer.h"

#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace editing_while_simulated {

namespace {

class PixelGridPage : public PixelWall
{
protected:
    using Grid = std::pair<int, int>;

    LumekGui *gui() const { return app.engine()->gui(); }
    FixtureSamplerEditor *editor() const { return engine()->fixtureSamplerEditor(); }
    FixtureSamplerPropertyWidget *gridPage() const
    {
        return gui()->propertiesWidget()->findChild<FixtureSamplerPropertyWidget *>();
    }
    // The page's rows (0) and columns (1) boxes.
    QSpinBox *box(int index) const
    {
        FixtureSamplerPropertyWidget *page = gridPage();
        if (!page)
            return nullptr;
        const auto boxes = page->findChildren<QSpinBox *>(QString(), Qt::FindDirectChildrenOnly);
        return index < boxes.size() ? boxes[index] : nullptr;
    }
    void typeInto(QSpinBox *spin, const QString &text)
    {
        ASSERT_TRUE(spin);
        spin->setFocus(Qt::MouseFocusReason);
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    Grid resolution() const
    {
        const FixtureSamplers::Resolution r = FixtureSamplers::resolution(quint32(wall));
        return {r.rows, r.columns};
    }
    Grid fitted() const
    {
        const FixtureSamplers::Default fit = FixtureSamplers::computeDefault(quint32(wall));
        return {fit.resolution.rows, fit.resolution.columns};
    }
    void leave(QAction *action)
    {
        action->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_FALSE(engine()->stateMachine()->editSpaceFixtureSampler()->active());
    }
    void changed(std::unique_ptr<ArchiveCommand> command)
    {
        ASSERT_TRUE(push(std::move(command)));
        QCoreApplication::processEvents();
    }
    // The open grid as the plan draws it and the page shows it against the
    // grid the wall's pixels are sampled with.
    void expectShownAsSampled(const std::string &step) const
    {
        SCOPED_TRACE(step);
        const FixtureSamplerGeometry stored = FixtureSamplers::geometry(quint32(wall));
        const FixtureSamplerRenderer *drawn = editor()->renderer();
        EXPECT_EQ(drawn->gridRect().size(), stored.size);
        EXPECT_EQ(drawn->samplerTransform().map(QPointF()),
                  engine()->spaceTransformCache()->transform(qint32(wall)).map(stored.centre));
        const auto matrix = Archive::getObject<PixelMatrix>(wall, db);
        ASSERT_TRUE(matrix);
        EXPECT_EQ(drawn->cellRects().size(), matrix->placements().size());
        EXPECT_EQ(Grid(matrix->size().height(), matrix->size().width()), resolution());
        ASSERT_TRUE(box(0) && box(1));
        EXPECT_EQ(Grid(box(0)->value(), box(1)->value()), resolution());
    }
};

// The grid left to fit the wall: every change of the pixels under the open
// editor refits it, on the plan and on the page, and the editor's own undo
// and redo and its cancel take the fit along.
TEST_F(PixelGridPage, TheOpenGridFollowsItsPixelsAsTheyAreDeletedRetypedAndMoved)
{
    ASSERT_NO_FATAL_FAILURE(openGridEditor());
    ASSERT_TRUE(gridPage());
    EXPECT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("FixtureSamplerPropertyWidget"));
    ASSERT_EQ(resolution(), Grid(2, 4));
    expectShownAsSampled("opened");

    changed(std::make_unique<DeleteFixturesCommand>(bitsOf({pixels[3].fixture}), engine()));
    ASSERT_EQ(resolution(), Grid(2, 4)) << "pixel 7 keeps the last column";
    expectShownAsSampled("a pixel deleted");
    changed(std::make_unique<ChangeFixtureTypeCommand>(pixels[1].fixture, colourKey, engine()));
    expectShownAsSampled("a pixel retyped");
    // Five pitches below its row: the fit takes seven rows.
    changed(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({pixels[7].instance}), QPointF(0, 200),
                                                                engine()));
    ASSERT_EQ(resolution(), Grid(7, 4));
    expectShownAsSampled("a pixel moved down");
    wallShot(QStringLiteral("pixel_grid_page_refitted.png"));
    gridPage()->window()->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                                      QStringLiteral("/pixel_grid_page_window.png"));

    undo();
    EXPECT_EQ(resolution(), Grid(2, 4));
    expectShownAsSampled("the move undone");
    redo();
    EXPECT_EQ(resolution(), Grid(7, 4));
    expectShownAsSampled("the move redone");
    // Cancel takes back every edit made while the grid was open.
    leave(editor()->cancelAction());
    EXPECT_TRUE(Archive::getObject<Fixture>(pixels[3].fixture, db));
    EXPECT_EQ(resolution(), fitted());
    EXPECT_EQ(resolution(), Grid(2, 4));
}

// Pixels changed under the open grid and the rows typed on its page: the
// commit undoes and redoes as one step, and the grid fitted to the pixels
// as they were comes back with them, also after the project is saved and
// opened again. Undoing a plain move gives back the earlier fit too.
TEST_F(PixelGridPage, UndoneChangesGiveBackTheGridFittedToThePixelsAsTheyWere)
{
    changed(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({pixels[7].instance}), QPointF(0, 200),
                                                                engine()));
    EXPECT_EQ(resolution(), Grid(7, 4));
    undo();
    EXPECT_EQ(resolution(), fitted());
    EXPECT_EQ(resolution(), Grid(2, 4)) << "a move undone outside the editor";
    redo();
    EXPECT_EQ(resolution(), Grid(7, 4));
    undo();

    ASSERT_NO_FATAL_FAILURE(openGridEditor());
    changed(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({pixels[7].instance}), QPointF(0, 200),
                                                                engine()));
    changed(std::make_unique<DeleteFixturesCommand>(bitsOf({pixels[0].fixture}), engine()));
    typeInto(box(1), QStringLiteral("8"));
    EXPECT_EQ(resolution(), Grid(7, 8));
    expectShownAsSampled("edited");
    leave(editor()->commitAction());

    undo();
    EXPECT_TRUE(Archive::getObject<Fixture>(pixels[0].fixture, db));
    EXPECT_EQ(resolution(), fitted());
    EXPECT_EQ(resolution(), Grid(2, 4)) << "the commit undone";
    EXPECT_EQ(FixtureSamplers::geometry(quint32(wall)).size, QSizeF(160, 80));
    redo();
    EXPECT_FALSE(Archive::getObject<Fixture>(pixels[0].fixture, db));
    EXPECT_EQ(resolution(), Grid(7, 8));

    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/grid.kmproj");
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(resolution(), Grid(7, 8));
    EXPECT_FALSE(Archive::getObject<Fixture>(pixels[0].fixture, db));
    ASSERT_NO_FATAL_FAILURE(openGridEditor());
    expectShownAsSampled("opened again");
    leave(editor()->cancelAction());
}

} // namespace

} // namespace editing_while_simulated
