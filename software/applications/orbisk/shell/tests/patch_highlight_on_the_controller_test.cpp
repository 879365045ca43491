// The main window's patch page with Highlight on, the project bound to the
// fake controller: records clicked in the view, fixtures picked on the
// plan, a patch edit and Highlight switched off again, each read back from
// the highlight records the controller got.

#include "editing_while_simulated_fixture.h"
#include "live_output_wire_support.h"

#include "orbisk/appengine/dmx_channel_highlighter.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include <QToolBar>
#include <QtTest/QTest>

namespace editing_while_simulated {

namespace {

class PatchHighlightOnTheController : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        uuid = Archive::databaseUuid(db);
        // The last fixture made is selected; the view starts with none.
        engine()->selectionManager()->clear(Fixture::ARRAY_ID);
        // What the library gives a dimmer and a colour mixer to light up:
        // intensity and the colour channels at full, magenta left dark so
        // that the colour's own bytes show.
        setHighlights(dimmerKey, {{Intensity, 0xFFFF}});
        setHighlights(colourKey, {{Cyan, 0xFFFF}, {Magenta, 0}, {Yellow, 0xFFFF}});
        engine()->gui()->resize(1400, 900);
        engine()->gui()->show();
        QCoreApplication::processEvents();
        SelectionContextWidget *context = engine()->gui()->contextWidget()->selectionContext();
        page = qobject_cast<PatchWidget *>(context->page(SelectionContextWidget::PatchTab));
        ASSERT_TRUE(page);
        context->tabWidget()->setCurrentIndex(SelectionContextWidget::PatchTab);
        // Shown afresh, so that its records take the highlights above.
        engine()->selectionManager()->clear(Universe::ARRAY_ID);
        engine()->selectionManager()->selectUniverse(universe, SelectionManager::Replace);
        QCoreApplication::processEvents();
        view = page->patchView();
        ASSERT_TRUE(view->isVisible());
        ASSERT_EQ(engine()->patchModel()->universeId(), universe);
    }
    void TearDown() override
    {
        if (engine() && engine()->liveOutputManager())
            engine()->liveOutputManager()->highlightAction()->setChecked(false);
        EditingWhileSimulated::TearDown();
    }
    void setHighlights(const FixtureModelKey &key, const std::map<quint32, quint16> &levels)
    {
        const ObjectId model = UsageTracker::fixtureModelForKey(key.word(), db);
        ASSERT_NE(model, Archive::INVALID_OBJECT);
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<FixtureModel> editable = Archive::editObject<FixtureModel>(model, db);
        for (const auto &[function, level] : levels)
            editable->elements[0].parameters[function].highlight = level;
        edit.commit();
        QCoreApplication::processEvents();
    }
    QWidget *toolButton(QAction *action) const
    {
        QToolBar *bar = page->findChild<QToolBar *>();
        return bar ? bar->widgetForAction(action) : nullptr;
    }
    void clickChannel(int channel, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const PatchView::Geometry &g = view->geometry();
        const QPoint at((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                        (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
        QCoreApplication::processEvents();
    }
    // The first channels of the universe as the controller's latest
    // highlight record holds them, once they read as wanted.
    std::vector<int> lit(size_t from, const std::vector<int> &want)
    {
        const auto read = [&] {
            const std::vector<QByteArray> sent = LiveWire::fullRecords(fake, uuid, from);
            std::vector<int> bytes;
            if (sent.empty())
                return bytes;
            const QByteArray &last = sent.back();
            for (size_t c = 0; c < want.size(); ++c)
                bytes.push_back(uint8_t(last[int(68 + c)]));
            return bytes;
        };
        NetTest::waitUntil([&] { return read() == want; }, 3000);
        return read();
    }

    QUuid uuid;
    NetTest::FakeNode fake;
    PatchWidget *page = nullptr;
    PatchView *view = nullptr;
};

TEST_F(PatchHighlightOnTheController, TheSelectedRecordsLightTheirChannels)
{
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    LiveOutputManager *live = engine()->liveOutputManager();
    QWidget *highlight = toolButton(live->highlightAction());
    ASSERT_TRUE(highlight && highlight->isVisible());
    size_t from = fake.eventCount();
    QTest::mouseClick(highlight, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(live->highlightAction()->isChecked());
    ASSERT_TRUE(live->dmxHighlighter().isActive());
    const std::vector<int> dark(20, 0);
    EXPECT_EQ(lit(from, dark), dark) << "nothing selected yet";
    {
        const std::vector<QByteArray> sent = LiveWire::fullRecords(fake, uuid, from);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().left(2).toHex(), QByteArray("0001")) << "a DMX record";
        EXPECT_EQ(sent.back().mid(2, 64), QByteArray(64, '\xFF')) << "every channel taken";
    }

    // The colour fixture clicked in the grid (channels 4 to 9), then the
    // hall's first dimmer (0 and 1) added with Ctrl.
    from = fake.eventCount();
    clickChannel(5);
    const std::vector<int> colour{0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(lit(from, colour), colour);
    from = fake.eventCount();
    clickChannel(0, Qt::ControlModifier);
    const std::vector<int> both{255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(lit(from, both), both);

    // The foyer's dimmer picked on the plan alone: the view follows, and so
    // does the controller.
    from = fake.eventCount();
    engine()->selectionManager()->selectFixture(dimmerF.fixture, SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->selectionHandler().isSelected(engine()->patchModel()->recordAtChannel(10)->index));
    const std::vector<int> foyer{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(lit(from, foyer), foyer);

    // Renamed in the properties panel, then nudged on the plan: it stays
    // selected everywhere, so it stays lit and can still be unpatched.
    const auto stillPicked = [&](const char *step) {
        const auto record = engine()->patchModel()->recordAtChannel(10);
        ASSERT_NE(record, engine()->patchModel()->records().end()) << step;
        EXPECT_TRUE(view->selectionHandler().isSelected(record->index)) << step;
        EXPECT_TRUE(view->unpatchAction()->isEnabled()) << step;
        EXPECT_EQ(lit(from, foyer), foyer) << step;
    };
    from = fake.eventCount();
    ASSERT_TRUE(engine()->fixturePropertyModel()->setValue(FixturePropertyModel::Name, QStringLiteral("Foyer spot")));
    QCoreApplication::processEvents();
    stillPicked("renamed");
    from = fake.eventCount();
    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({dimmerF.instance}), QPointF(20, 0),
                                                                        engine())));
    stillPicked("moved on the plan");

    // Dragged on by a command as the view's drop makes it: the moved record
    // comes back selected and lights its new channels only.
    from = fake.eventCount();
    PatchRecordContainer moved, old;
    moved.patchFixture(dimmerF.fixture, 0, quint32(universe), 18);
    old.patchFixture(dimmerF.fixture, 0, quint32(universe), 10);
    PatchView::SelectionHandler *selection = &view->selectionHandler();
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(
        moved, old, engine(), [selection](const PatchRecordContainer &added) { selection->selectPatches(added); })));
    const std::vector<int> movedOn{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255};
    EXPECT_EQ(lit(from, movedOn), movedOn);
    from = fake.eventCount();
    undo();
    EXPECT_EQ(lit(from, foyer), foyer) << "undone, the fixture still picked lights its old channels";

    // Highlight off: one record that gives every channel back, then nothing.
    from = fake.eventCount();
    clickChannel(12);
    const std::vector<int> foyerColour{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
    EXPECT_EQ(lit(from, foyerColour), foyerColour);
    from = fake.eventCount();
    QTest::mouseClick(highlight, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(live->highlightAction()->isChecked());
    ASSERT_TRUE(NetTest::waitUntil([&] { return !LiveWire::fullRecords(fake, uuid, from).empty(); }, 3000));
    NetTest::spin(700);
    const std::vector<QByteArray> after = LiveWire::fullRecords(fake, uuid, from);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].mid(2, 64), QByteArray(64, '\0'));
}

// A lit fixture unpatched or deleted while Highlight is on: its channels go
// dark on the controller, and the undone unpatch lights them again.
TEST_F(PatchHighlightOnTheController, AnUnpatchedOrDeletedFixtureGoesDark)
{
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db));
    LiveOutputManager *live = engine()->liveOutputManager();
    QWidget *highlight = toolButton(live->highlightAction());
    ASSERT_TRUE(highlight && highlight->isVisible());
    QTest::mouseClick(highlight, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(live->dmxHighlighter().isActive());
    const std::vector<int> dark(20, 0);
    const std::vector<int> foyer{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto pick = [&] {
        const size_t from = fake.eventCount();
        engine()->selectionManager()->selectFixture(dimmerF.fixture, SelectionManager::Replace);
        QCoreApplication::processEvents();
        return lit(from, foyer);
    };
    ASSERT_EQ(pick(), foyer);

    PatchRecordContainer foyerPatch;
    foyerPatch.patchFixture(dimmerF.fixture, 0, quint32(universe), 10);
    size_t from = fake.eventCount();
    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(foyerPatch, engine())));
    EXPECT_EQ(lit(from, dark), dark) << "unpatched";
    from = fake.eventCount();
    undo();
    EXPECT_EQ(lit(from, foyer), foyer) << "the unpatch undone, the fixture still picked";

    ASSERT_EQ(pick(), foyer);
    from = fake.eventCount();
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerF.fixture}), engine())));
    EXPECT_EQ(lit(from, dark), dark) << "deleted";
    undo();
    EXPECT_EQ(pick(), foyer) << "the deletion undone";
}

} // namespace

} // namespace editing_while_simulated
