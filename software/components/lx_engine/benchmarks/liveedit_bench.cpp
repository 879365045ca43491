// Edits of the live editor over a selection of about 2000 elements of 40
// models, each set against the plain look write of the same edit; the
// element table's load and write of a 20 000-element look against copying
// that look.

#include "lx_engine/editor/editor.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

// Measures editor operations on a large selection against the plain look operations they are built
// around. A single project is built on first use and shared by all the benchmarks: functions,
// models, fixtures, a selection of their elements, an editor over that selection, and a look with
// a value for each edited parameter. A scope object makes that project's database current while a
// benchmark runs and restores the former one afterwards. The editor keeps its state from one
// benchmark to the next, so those that depend on an edit apply it themselves.
constexpr int liveeditBenchModels = 40;
constexpr int liveeditBenchFunctions = 10;

// The constructor works in dependency order: functions, then models that refer to them, then
// fixtures of those models, then the selection, the editor and finally the look read from the
// editor's table.
class LiveeditBenchProject
{
public:
    LiveeditBenchProject()
    {
        const quint32 previous = Archive::currentDatabaseId();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        {
            Archive::EditTransaction edit(db);
            for (quint32 f = 0; f < liveeditBenchFunctions; ++f) {
                // The ids are fixed to 0 to 9 because the model parameters below are keyed by the
                // same numbers.
                Archive::ObjectId id = f;
                Archive::ObjectPtr<Archive::ObjectBase> handle(new Function(QStringLiteral("F%1").arg(f), f < 4 ? 4 : 1),
                                                               0, 0);
                Archive::addObject(1, id, handle, db);
            }
            edit.commit();
        }
        std::vector<Archive::ObjectId> models;
        {
            Archive::EditTransaction edit(db);
            for (int m = 0; m < liveeditBenchModels; ++m) {
                auto *model = new FixtureModel;
                model->spec.name = QStringLiteral("Bench %1").arg(m);
                model->spec.geometry.append({0, 0});
                FixtureModelElement element;
                element.flags = FixtureModelElement::ColourMixing;
                element.patchPoints.append(PatchPointData{0, liveeditBenchFunctions});
                for (quint32 f = 0; f < liveeditBenchFunctions; ++f) {
                    Parameter p;
                    p.type = Parameter::Ltp8;
                    ParamRange low, high;
                    low.low = 0;
                    // The two ranges meet without a gap and cover 0 to 255, but the split moves
                    // with the model: model 5 has 0 to 105 and 106 to 255, model 39 has 0 to 139
                    // and 140 to 255. The selection thus mixes 40 different range layouts.
                    low.high = quint16(100 + m);
                    high.low = quint16(101 + m);
                    high.high = 255;
                    high.name = QStringLiteral("Top");
                    p.ranges = {low, high};
                    element.parameters.insert(f, p);
                }
                model->elements.append(element);
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::ObjectPtr<Archive::ObjectBase> handle(model, 0, 0);
                Archive::addObject(34, id, handle, db);
                models.push_back(id);
            }
            edit.commit();
        }
        // Array 3 holds the selected elements; its figure of 2000 is the same limit at which the
        // loop below stops taking element ids, so change both together.
        selection = std::make_unique<SelectionManager>(
            std::vector<std::pair<Archive::ArrayId, uint32_t>>{{3, 2000}, {6, 4000}});
        {
            Archive::EditTransaction edit(db);
            for (int i = 0; i < 2000; ++i) {
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                auto *fixture = new Fixture;
                Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
                Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
                // The model is set after the fixture has been added, and the element id is read
                // after that. Taking the models in turn gives 50 fixtures to each of the 40 if the
                // loop runs to its end.
                fixture->setFixtureModel(models[size_t(i % liveeditBenchModels)], db);
                const quint32 element = fixture->elementIds().value(0);
                // Ends the loop at the first element id outside the selection's range. The fixture
                // just added stays in the database but is not selected.
                if (element >= 2000)
                    break;
                elements.push_back(element);
            }
            edit.commit();
        }
        for (quint32 e : elements)
            selection->selectOne(3, e, SelectionManager::Add);
        // The editor receives a raw pointer to the selection, which this object owns and must keep
        // alive as long as the editor.
        editor = Editor::create(selection.get(), [](quint32 id) { return id; });
        // Fills the element edits that the next loop walks; before it there would be nothing to
        // build the look from.
        editor->rebuild();
        for (const auto &element : editor->elementEdits().elements)
            for (const auto &param : element.second.params) {
                ParamEdit edit;
                edit.state = ParamEdit::Set;
                // Spreads the values over 0 to 255 so that neighbouring entries differ: element
                // 300 with parameter 5 gives 305, which is stored as 49.
                edit.value = quint16((element.first + param.first) & 0xFF);
                Lkel lkel;
                edit.toLkel(lkel, element.first, param.first);
                look.appendElement(lkel);
            }
        // Puts back the database that was current before, since construction happens inside the
        // first benchmark that asks for the project.
        Archive::setCurrentDatabase(previous);
    }
    ~LiveeditBenchProject()
    {
        // The editor is destroyed explicitly, because members would otherwise go after this body,
        // when the database is already deleted.
        editor.reset();
        Archive::deleteDatabase(db);
    }

    quint32 db = 0;
    std::vector<quint32> elements;
    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<Editor> editor;
    Look look;
};

// The other editor benchmarks keep their own database current.
class LiveeditBenchScope
{
public:
    // The former id is stored before project() runs. On first use that call builds the whole
    // project, outside the timed loop.
    LiveeditBenchScope() : m_previous(Archive::currentDatabaseId()) { Archive::setCurrentDatabase(project().db); }
    ~LiveeditBenchScope() { Archive::setCurrentDatabase(m_previous); }

    static LiveeditBenchProject &project()
    {
        // QCoreApplication keeps referring to argc and argv, so they are static like the
        // application. Statics are destroyed in reverse order, so the project goes before the
        // application it was built under.
        static int argc = 1;
        static char name[] = "liveedit_bench";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        static LiveeditBenchProject instance;
        return instance;
    }

private:
    quint32 m_previous;
};

// Gives the four entries 0 to 3 the same fraction within their first range.
IcmyValues liveeditBenchValues(qint32 fraction)
{
    IcmyValues values;
    for (int f = 0; f < 4; ++f) {
        values[f].rangeIndex = 0;
        values[f].fraction = fraction;
    }
    return values;
}

void BM_LiveeditApplyIcmyValues(benchmark::State &state)
{
    LiveeditBenchScope scope;
    Editor &editor = *LiveeditBenchScope::project().editor;
    qint32 fraction = 0;
    for (auto _ : state) {
        // The step is odd and so shares no factor with 65536: the fraction runs through all 65536
        // values before one repeats. It starts 4099, 8198 and wraps from 61485 to 48, so no round
        // applies the value of the round before.
        fraction = (fraction + 4099) % 65536;
        benchmark::DoNotOptimize(editor.applyIcmyValues(liveeditBenchValues(fraction), true, false));
    }
    // Counting the selected elements as items makes the report give elements per second,
    // comparable with the reference below.
    state.SetItemsProcessed(state.iterations() * qint64(LiveeditBenchScope::project().elements.size()));
}
BENCHMARK(BM_LiveeditApplyIcmyValues)->Unit(benchmark::kMillisecond);

void BM_LiveeditWriteEditToLookReference(benchmark::State &state)
{
    LiveeditBenchScope scope;
    Editor &editor = *LiveeditBenchScope::project().editor;
    // Applied once outside the loop, so that there is an edit to write and the rounds time the
    // writing alone.
    editor.applyIcmyValues(liveeditBenchValues(30000), true, false);
    Look out;
    for (auto _ : state) {
        editor.writeEditToLook(out, true);
        benchmark::DoNotOptimize(out.elements().data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(LiveeditBenchScope::project().elements.size()));
}
BENCHMARK(BM_LiveeditWriteEditToLookReference)->Unit(benchmark::kMillisecond);

void BM_LiveeditRebuildSelection(benchmark::State &state)
{
    LiveeditBenchScope scope;
    Editor &editor = *LiveeditBenchScope::project().editor;
    for (auto _ : state)
        editor.rebuildSelection();
    // A rebuild that found no elements would look very fast, so the run is marked as failed unless
    // the cache holds all ten functions.
    if (editor.functionCache().size() != size_t(liveeditBenchFunctions))
        state.SkipWithError("the selection did not build its function cache");
}
BENCHMARK(BM_LiveeditRebuildSelection)->Unit(benchmark::kMillisecond);

void BM_LiveeditLookCopyReference(benchmark::State &state)
{
    LiveeditBenchScope scope;
    const Look &look = LiveeditBenchScope::project().look;
    for (auto _ : state) {
        // The copy is made and destroyed within the round, so both are part of the time.
        Look copy = look;
        benchmark::DoNotOptimize(copy.elements().data());
    }
    state.SetItemsProcessed(state.iterations() * look.elements().size());
}
BENCHMARK(BM_LiveeditLookCopyReference);

void BM_LiveeditTableLoadAndWrite(benchmark::State &state)
{
    LiveeditBenchScope scope;
    const Look &look = LiveeditBenchScope::project().look;
    ElementEditTable table;
    // Building the table is setup; the rounds reuse it and time just loading and writing.
    table.build();
    Look out;
    for (auto _ : state) {
        table.loadLook(look.elements(), false);
        table.writeLook(out);
        benchmark::DoNotOptimize(out.elements().data());
    }
    // Compares the result of the last round with its source, so that a table that dropped or
    // changed entries cannot pass as a fast one.
    if (out.elements() != look.elements())
        state.SkipWithError("the written look differs from the loaded one");
    state.SetItemsProcessed(state.iterations() * look.elements().size());
}
BENCHMARK(BM_LiveeditTableLoadAndWrite);

} // namespace
