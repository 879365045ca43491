// The touch station wizard over 10 stations and 30 spaces with every page
// kind on: Finish (the three commits and the folding of the undo scope)
// against writing the same page sets to the 10 stations in one plain edit
// transaction (aim: under 2); and the default-page list rebuilt on entering
// the settings step against filling a combo box with 35 texts (aim: under
// 5). "x_ref" is the time over the reference's, both timed in each round.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/touch_station/configure_touch_station_helper.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"
#include "orbisk/helpers/touch_station/project_pages_pages.h"
#include "orbisk/helpers/touch_station/station_settings_page.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_objects/space.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Both benchmarks build the same 10 stations with buildWizardStations, create a
// ConfigureTouchStationHelper over them and switch the pages on through its coordinator with
// enableEveryPage. The first makes a wizard per round and drives it through its steps up to
// accept, then writes altered page sets in one transaction as the reference. The second keeps one
// wizard and refreshes its default-page list again and again beside a plain combo box. Only the
// wizard's share is given to SetIterationTime.
char g_touchWizardBenchName[] = "touch_station_wizard_bench";
char *g_touchWizardBenchArgv[] = {g_touchWizardBenchName, nullptr};

double touchWizardSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The object goes in through a handle, and the id that addObject fills in is returned. The
// caller's edit transaction on db is open at that point.
Archive::ObjectId touchWizardAdd(Archive::ArrayId array, Archive::ObjectBase *object, uint32_t db)
{
    Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(array, id, handle, db);
    return id;
}

// A building of 28 rooms (30 spaces with the project space) and 10 class-0
// stations in it.
bitvector buildWizardStations(uint32_t db, std::vector<Archive::ObjectId> &spaces)
{
    // The spaces vector must come in empty: its front() is taken as the building that holds the
    // rooms and stations. It leaves with 29 ids, the building first; the project space is not in
    // it.
    bitvector stations(256);
    Archive::EditTransaction edit(db);
    auto *building = new Space;
    building->location.spaceId = 0;
    building->id = UserObjectId(100, QStringLiteral("Building"));
    spaces.push_back(touchWizardAdd(Space::ARRAY_ID, building, db));
    UsageTracker::addSpace(*Archive::getLatestObject<Space>(spaces.back(), db), db);
    for (int i = 0; i < 28; ++i) {
        auto *room = new Space;
        room->location.spaceId = spaces.front();
        room->id = UserObjectId(quint32(200 + i), QStringLiteral("Room %1").arg(i));
        spaces.push_back(touchWizardAdd(Space::ARRAY_ID, room, db));
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(spaces.back(), db), db);
    }
    for (int i = 0; i < 10; ++i) {
        auto *station = new TouchStation;
        station->model.modelClass = 0;
        station->location.spaceId = spaces.front();
        const Archive::ObjectId id = touchWizardAdd(Station::ARRAY_ID, station, db);
        UsageTracker::addStation(*Archive::getLatestObject<Station>(id, db), db);
        stations.setBit(id, true);
    }
    // The ids in both results are used by the callers only after this commit.
    edit.commit();
    return stations;
}

// Every page kind on in every space, with the round's options, so each
// round writes something new.
void enableEveryPage(PageModelCoordinator &pages, const std::vector<Archive::ObjectId> &spaces, int round)
{
    // Bits are space ids, so one call per page kind covers all spaces at once instead of one call
    // per space and kind.
    bitvector all(256);
    for (Archive::ObjectId space : spaces)
        all.setBit(space, true);
    for (int kind = 0; kind < Touch::StationTemplatesEnd; ++kind) {
        pages.setSpacePagesEnabled(all, Touch::PageTemplateType(kind), true);
        pages.setSpacePagesOption(all, Touch::PageTemplateType(kind), 1, round % 2 == 0);
    }
    // The loop changes the edited page set; it is applied once, after the last kind.
    pages.applyEditedPageSet();
}

void BM_TouchWizardFinish(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_touchWizardBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    std::vector<Archive::ObjectId> spaces;
    const bitvector stations = buildWizardStations(db, spaces);
    QCoreApplication::processEvents();
    // The project's own undo stack, not the wizard's: its length shows what a Finish leaves behind
    // for the user.
    QUndoStack *history = app.engine()->undoManager()->projectStack();
    double wizardTotal = 0, referenceTotal = 0;
    int round = 0;
    bool folded = true;
    for (auto _ : state) {
        std::unique_ptr<ConfigureTouchStationHelper> wizard = ConfigureTouchStationHelper::create(stations, app.engine());
        // The wizard's undo scope is opened before start and before any page is changed, so the
        // edits fall inside the scope that accept folds.
        wizard->undoManager()->open();
        wizard->start();
        enableEveryPage(*wizard->pageCoordinator(), spaces, round);
        // On to the settings step, where Finish is pressed.
        wizard->nextPage(ConfigureTouchStationHelper::SpacePagesPage);
        // The first pair of parentheses fetches the step's handler and the second runs it, in
        // place of a press on the step's button.
        wizard->projectPagesPage()->nextHandler()();
        // Taken by value before accept, because the wizard and its coordinator are gone after the
        // reset below.
        const QList<PageSet> written = wizard->pageCoordinator()->pageSets();
        // Counted just before accept, so only what Finish itself adds is compared.
        const int before = history->count();
        auto start = std::chrono::steady_clock::now();
        wizard->accept();
        const double seconds = touchWizardSecondsSince(start);
        // One step more than before is the only good result: 7 must become 8, and neither 7 nor 10
        // will do. A single miss keeps the flag false to the end.
        folded = folded && history->count() == before + 1;
        // The wizard is destroyed and its queued events are handled before the reference starts,
        // so neither adds to the reference's time.
        wizard.reset();
        QCoreApplication::processEvents();

        // The same page sets once more, through one plain transaction.
        QList<PageSet> other = written;
        // Flipping one bit (1 becomes 3, 3 becomes 1) makes each entry differ from what Finish
        // wrote, so the transaction has real changes to store. The loop takes references, which
        // detaches this list from the one it was copied from.
        for (PageSet &set : other)
            for (auto &space : set.spacePages)
                for (PageSet::PageEntry &entry : space.second)
                    entry.options ^= 2;
        start = std::chrono::steady_clock::now();
        {
            // The braces end the transaction's life inside the timed span, so opening, writing,
            // committing and closing it all count.
            Archive::EditTransaction edit(db);
            VastelOperations::setStationPageSets(stations, other);
            edit.commit();
        }
        referenceTotal += touchWizardSecondsSince(start);
        QCoreApplication::processEvents();
        state.SetIterationTime(seconds);
        wizardTotal += seconds;
        ++round;
    }
    if (!folded)
        state.SkipWithError("a Finish left other than one undo step");
    state.counters["x_ref"] = wizardTotal / referenceTotal;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_TouchWizardFinish)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TouchWizardDefaultPageList(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_touchWizardBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    if (!app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    std::vector<Archive::ObjectId> spaces;
    const bitvector stations = buildWizardStations(db, spaces);
    QCoreApplication::processEvents();
    // One wizard serves all 200 iterations; it is not opened or started, as only its list is
    // wanted.
    std::unique_ptr<ConfigureTouchStationHelper> wizard = ConfigureTouchStationHelper::create(stations, app.engine());
    enableEveryPage(*wizard->pageCoordinator(), spaces, 0);
    // The space kinds came from enableEveryPage; the project kinds, from Tags up to the end
    // marker, are added here so that the list has both to show.
    for (int type = Touch::Tags; type < Touch::ProjectTemplatesEnd; ++type)
        wizard->pageCoordinator()->editedPageSet().projectPages.append({quint8(type), 0});
    SelectDefaultPageWidget *list = wizard->settingsPage()->defaultPage();
    QStringList texts;
    for (int i = 0; i < 35; ++i)
        texts << QStringLiteral("Page %1").arg(i);
    QComboBox plain;
    double listTotal = 0, referenceTotal = 0;
    int entries = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Emptying belongs to the timed work, as a rebuild has to drop the old entries too. Only
        // the first iteration clears an empty box.
        plain.clear();
        for (const QString &text : texts)
            plain.addItem(text);
        referenceTotal += touchWizardSecondsSince(start);

        start = std::chrono::steady_clock::now();
        list->refresh();
        const double seconds = touchWizardSecondsSince(start);
        // Read after the clock, and reported so that a fast time from an empty list would show.
        entries = list->pageBox()->count();
        state.SetIterationTime(seconds);
        listTotal += seconds;
    }
    state.counters["x_ref"] = listTotal / referenceTotal;
    state.counters["entries"] = entries;
    // Left to the end of the function, the wizard would outlive the project it works on, so it
    // goes before closeProject.
    wizard.reset();
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_TouchWizardDefaultPageList)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
