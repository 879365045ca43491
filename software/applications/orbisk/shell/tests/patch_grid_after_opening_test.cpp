// The patch page of a project just opened: the universe its chooser shows is
// the one whose patched fixtures the grid holds, from the first paint.

#include "editing_while_simulated_fixture.h"

#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include <QComboBox>
#include <QDir>

namespace patch_grid_after_opening {

using namespace editing_while_simulated;

class PatchGridAfterOpening : public EditingWhileSimulated
{
protected:
    PatchWidget *page() const
    {
        return qobject_cast<PatchWidget *>(
            gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
    }
    // The universe the chooser shows, -1 when none.
    qint64 chosen() const
    {
        QComboBox *chooser = page()->universeChooser();
        const QVariant id = chooser->itemData(chooser->currentIndex(), PatchUniverseProxyModel::ObjectIdRole);
        return id.isValid() ? qint64(id.toUInt()) : -1;
    }
};

TEST_F(PatchGridAfterOpening, TheChosenUniverseShowsItsPatchedFixtures)
{
    ASSERT_TRUE(page());
    // The fixtures patched on the project's first DMX universe too, the one
    // a project opens on.
    UniverseKey first;
    first.kind = UniverseKey::Dmx;
    first.number = 0;
    const ObjectId firstUniverse = UsageTracker::universeForKey(0, first);
    ASSERT_NE(firstUniverse, Archive::INVALID_OBJECT);
    PatchRecordContainer records;
    quint32 address = 200;
    for (const Placed &p : all()) {
        records.patchFixture(p.fixture, 0, quint32(firstUniverse), address);
        address += 10;
    }
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    PatchModel *model = engine()->patchModel();

    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("patched_hall.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    ASSERT_NE(chosen(), -1) << "the chooser shows a universe";
    EXPECT_EQ(qint64(model->universeId()), chosen()) << "the grid shows the chosen universe";
    EXPECT_EQ(model->universeId(), firstUniverse);
    EXPECT_EQ(model->records().size(), all().size()) << "every patched fixture from the first paint";

    // What a person sees: the page as first painted, and after the same
    // universe is chosen again.
    gui()->resize(1400, 900);
    gui()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui()));
    gui()->contextWidget()->selectionContext()->tabWidget()->setCurrentIndex(SelectionContextWidget::PatchTab);
    QCoreApplication::processEvents();
    PatchView *view = page()->patchView();
    ASSERT_TRUE(view->isVisible());
    const QImage shown = view->grab().toImage();
    shown.save(QDir(QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots")).filePath(QStringLiteral("patch_grid_opened.png")));
    QComboBox *chooser = page()->universeChooser();
    emit chooser->activated(chooser->currentIndex());
    QCoreApplication::processEvents();
    const QImage again = view->grab().toImage();
    again.save(QDir(QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots")).filePath(QStringLiteral("patch_grid_chosen_again.png")));
    EXPECT_EQ(shown, again) << "the first paint already shows the patch";
}

} // namespace patch_grid_after_opening
