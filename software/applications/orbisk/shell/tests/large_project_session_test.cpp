// A session on a building-sized project: every step a person takes, timed,
// with the project checked after save and reopen and after every undo. Run
// by hand for the figures: --gtest_also_run_disabled_tests; SESSION_PER sets
// the fixtures per model and space (125: the fixture arrays' 2000), and
// SESSION_SHOTS a folder for pictures of the window.
#include "shell_test_support.h"
#include "large_project.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "lx_engine/editor/editor.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUndoStack>

#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/archive/project_names.h"
#include "lx_engine/programming/patch_cache.h"

#include <QBuffer>
#include <QComboBox>

#include <gtest/gtest.h>

#include <map>

#include <cstdio>
#include <fstream>

namespace {

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

template <class Step> void timed(const char *name, Step &&step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    std::printf("SESSION %-40s %8lld ms  rss %ld MB\n", name, timer.elapsed(), residentKb() / 1024);
    std::fflush(stdout);
}

// The committed objects of the arrays a fixture edit touches, as the stream
// writes them.
QByteArray dumpOf(quint32 array)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.setDevice(&buffer);
        auto cursor = Archive::objects(array, Archive::currentDatabaseId());
        while (cursor.next()) {
            out << quint32(cursor.current()->objectId()) << quint32(cursor.current()->typeCode());
            cursor.current()->write(out);
        }
        out.close();
    }
    return bytes;
}

std::map<quint32, QByteArray> fixtureDump()
{
    std::map<quint32, QByteArray> dump;
    for (const quint32 array : {2u, 3u, 4u, 5u, 30u, 45u, 48u})
        dump[array] = dumpOf(array);
    return dump;
}

std::vector<quint32> changed(const std::map<quint32, QByteArray> &a, const std::map<quint32, QByteArray> &b)
{
    std::vector<quint32> differ;
    for (const auto &entry : a) {
        if (b.at(entry.first) != entry.second)
            differ.push_back(entry.first);
    }
    return differ;
}

size_t count(quint32 array)
{
    size_t n = 0;
    for (auto cursor = Archive::objects(array, Archive::currentDatabaseId()); cursor.next();)
        ++n;
    return n;
}

void shot(QWidget *widget, const char *name)
{
    const QString folder = qEnvironmentVariable("SESSION_SHOTS");
    if (!folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

TEST(LargeProjectSession, DISABLED_UseItAsAPersonWould)
{
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    LumekAppEngine *engine = app.engine();
    LumekGui *gui = engine->gui();
    gui->resize(1600, 1000);
    gui->show();
    QCoreApplication::processEvents();
    QUndoStack *stack = engine->undoManager()->projectStack();
    ShellTest::LargeProject made;
    timed("build project", [&] { ASSERT_TRUE(ShellTest::buildLargeProject(engine, made, qEnvironmentVariableIntValue("SESSION_PER") ? qEnvironmentVariableIntValue("SESSION_PER") : 125)); });
    std::printf("SESSION size: %zu fixtures, %zu instances, %zu patched, %zu universes\n", made.fixtures.size(),
                made.instances.size(), made.patched, made.universes.size());
    shot(gui, "built");

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.kmproj"));
    std::printf("SESSION editor elements before save %zu\n", Editor::instance()->elementEdits().elements.size());
    timed("save", [&] {
        AppTestSupport::ModalScript script;
        script.pick(path);
        EXPECT_TRUE(app.saveProject());
    });
    const auto saved = fixtureDump();
    const size_t savedPatch = PatchCache::instance().records().size();
    timed("close", [&] { EXPECT_TRUE(app.closeProject()); });
    timed("open", [&] { EXPECT_TRUE(app.openProjectFile(path)); });
    EXPECT_EQ(changed(saved, fixtureDump()), std::vector<quint32>{}) << "reopened as saved";
    EXPECT_EQ(PatchCache::instance().records().size(), savedPatch);
    std::printf("SESSION patch records %zu\n", savedPatch);
    std::printf("SESSION editor elements after open %zu\n", Editor::instance()->elementEdits().elements.size());
    engine = app.engine();
    stack = engine->undoManager()->projectStack();
    shot(gui, "reopened");

    LumekSelectionManager *selection = engine->selectionManager();
    bitvector all(4000);
    for (const quint32 id : made.instances)
        all.setBit(id, true);
    timed("select all instances", [&] { selection->selectFixtureInstances(all, SelectionManager::Replace); });
    shot(gui, "selected");
    FixturePropertyModel *properties = engine->fixturePropertyModel();
    auto act = [&](int action) { properties->action(action)->trigger(); };
    timed("move all (plan drag)", [&] {
        engine->undoManager()->push(std::make_unique<SetFixtureInstanceLocationCommand>(all, QPointF(10, 10), engine));
    });
    const auto moved = fixtureDump();
    timed("align left", [&] { act(FixturePropertyModel::AlignLeftAction); });
    EXPECT_EQ(changed(moved, fixtureDump()), std::vector<quint32>{4u});
    timed("undo align", [&] { stack->undo(); });
    EXPECT_EQ(changed(moved, fixtureDump()), std::vector<quint32>{});
    std::printf("SESSION distribute enabled %d\n", int(properties->action(FixturePropertyModel::DistributeHorizontallyAction)->isEnabled()));
    const int depth = stack->index();
    timed("distribute horizontally", [&] { act(FixturePropertyModel::DistributeHorizontallyAction); });
    std::printf("SESSION distribute pushed %d\n", stack->index() - depth);
    const auto distributed = fixtureDump();
    timed("undo distribute", [&] { stack->undo(); });
    timed("redo distribute", [&] { stack->redo(); });
    EXPECT_EQ(changed(distributed, fixtureDump()), std::vector<quint32>{});
    timed("rename all", [&] { properties->setValue(FixturePropertyModel::Name, QStringLiteral("Downlight")); });
    const auto renamed = fixtureDump();
    std::printf("SESSION selected fixtures %zu\n", selection->selectionSize(Fixture::ARRAY_ID));
    timed("unpatch all", [&] { act(FixturePropertyModel::UnpatchAction); });
    std::printf("SESSION patch after unpatch %zu\n", PatchCache::instance().records().size());
    timed("undo unpatch", [&] { stack->undo(); });
    EXPECT_EQ(PatchCache::instance().records().size(), savedPatch);
    timed("redo unpatch", [&] { stack->redo(); });
    timed("undo unpatch again", [&] { stack->undo(); });
    EXPECT_EQ(changed(renamed, fixtureDump()), std::vector<quint32>{});
    timed("delete all", [&] { act(FixturePropertyModel::DeleteAction); });
    std::printf("SESSION fixtures after delete %zu instances %zu\n", count(2), count(4));
    timed("undo delete", [&] { stack->undo(); });
    EXPECT_EQ(changed(renamed, fixtureDump()), std::vector<quint32>{});
    EXPECT_EQ(PatchCache::instance().records().size(), savedPatch);
    timed("redo delete", [&] { stack->redo(); });
    timed("undo delete again", [&] { stack->undo(); });
    EXPECT_EQ(changed(renamed, fixtureDump()), std::vector<quint32>{});

    LumekPlanView *plan = gui->planView();
    timed("zoom in/out x10", [&] {
        for (int i = 0; i < 10; ++i) {
            plan->setTransform(QTransform::fromScale(0.1 + 0.1 * i, 0.1 + 0.1 * i));
            plan->viewport()->repaint();
        }
    });
    timed("pan x10", [&] {
        for (int i = 0; i < 10; ++i) {
            plan->centerOn(QPointF(400 * i, 300 * i));
            plan->viewport()->repaint();
        }
    });
    plan->setTransform(QTransform::fromScale(0.2, 0.2));
    plan->centerOn(QPointF(4000, 3000));
    shot(plan, "plan");

    Browser *browser = gui->browser();
    QAbstractItemView *list = browser->list(Browser::FixtureList);
    timed("fixture list scroll", [&] {
        QScrollBar *bar = list->verticalScrollBar();
        for (int i = 0; i <= 20; ++i) {
            bar->setValue(bar->maximum() * i / 20);
            list->viewport()->repaint();
        }
    });
    shot(browser, "fixture_list");

    ContextWidget *context = gui->contextWidget();
    auto *tabs = context->selectionContext()->tabWidget();
    timed("context tabs round", [&] {
        for (int i = 0; i < 4; ++i) {
            tabs->setCurrentIndex(i);
            gui->repaint();
        }
    });
    timed("browser pages round", [&] {
        for (int page = 1; page <= Browser::PageCount; ++page) {
            browser->showPage(page);
            gui->repaint();
        }
        browser->showPage(Browser::FixturesPage);
    });
    timed("fixture list select all", [&] { list->selectAll(); });
    std::printf("SESSION selected after list select all %zu\n", selection->selectionSize(Fixture::ARRAY_ID));
    shot(gui, "list_selected");
    auto *patch = qobject_cast<PatchWidget *>(context->selectionContext()->page(SelectionContextWidget::PatchTab));
    ASSERT_NE(patch, nullptr);
    tabs->setCurrentIndex(SelectionContextWidget::PatchTab);
    QComboBox *chooser = patch->universeChooser();
    timed("patch universe round", [&] {
        for (const Archive::ObjectId universe : made.universes) {
            selection->selectUniverse(universe, SelectionManager::Replace);
            gui->repaint();
        }
    });
    selection->selectUniverse(made.universes[2], SelectionManager::Replace);
    std::printf("SESSION chooser shows %s\n", qPrintable(chooser->currentText()));
    timed("patch select all", [&] { patch->patchView()->selectAllAction()->trigger(); });
    shot(gui, "patch_selected");
    timed("patch unpatch selected", [&] { patch->patchView()->unpatchAction()->trigger(); });
    std::printf("SESSION patch after page unpatch %zu\n", PatchCache::instance().records().size());
    timed("undo page unpatch", [&] { stack->undo(); });
    EXPECT_EQ(PatchCache::instance().records().size(), savedPatch);
    SimulationController *simulation = engine->simulationController();
    timed("simulation play", [&] { simulation->actions().action(SimulatorActions::Play)->trigger(); });
    timed("simulation stop", [&] { simulation->actions().action(SimulatorActions::Stop)->trigger(); });
    timed("select none", [&] { selection->clearSelection(FixtureInstance::ARRAY_ID); });

    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}
