// The live editor's look conversion over 2000 elements with 10 functions
// each, set against copying a look of the same size (the floor: the
// conversion has to touch every element at least once). Display names of
// element targets are set against the bare archive read of the element.

#include "lx_engine/editor/editor.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

constexpr int editorBenchFixtures = 2000;
constexpr int editorBenchFunctions = 10;

class EditorBenchProject
{
public:
    EditorBenchProject()
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        {
            Archive::EditTransaction edit(db);
            auto *model = new FixtureModel;
            model->spec.name = QStringLiteral("Bench");
            model->spec.geometry.append({0, 0});
            FixtureModelElement element;
            element.name = QStringLiteral("Cell");
            element.patchPoints.append(PatchPointData{0, 1});
            for (quint32 f = 0; f < editorBenchFunctions; ++f)
                element.parameters.insert(f * 2, Parameter());
            model->elements.append(element);
            Archive::ObjectPtr<Archive::ObjectBase> handle(model, 0, 0);
            Archive::addObject(34, modelId, handle, db);
            edit.commit();
        }
        Archive::EditTransaction edit(db);
        for (int i = 0; i < editorBenchFixtures; ++i) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            fixture->setFixtureModel(modelId, db);
            fixture->setUserObjectId(UserObjectId(quint32(i + 1), QStringLiteral("Fixture")));
            if (i == 0)
                fixtureId = id;
        }
        edit.commit();
        editor = Editor::create(nullptr, [](quint32) { return 0u; });
        editor->rebuild();
        for (const auto &element : editor->elementEdits().elements)
            for (const auto &param : element.second.params) {
                ParamEdit edit;
                edit.state = ParamEdit::Set;
                edit.value = quint16(element.first + param.first);
                Lkel lkel;
                edit.toLkel(lkel, element.first, param.first);
                look.appendElement(lkel);
            }
        look.setFadeTime(100);
    }
    ~EditorBenchProject()
    {
        editor.reset();
        Archive::deleteDatabase(db);
    }

    quint32 db = 0;
    Archive::ObjectId fixtureId = 0;
    std::unique_ptr<Editor> editor;
    Look look;
};

EditorBenchProject &editorBenchProject()
{
    static int argc = 1;
    static char name[] = "editor_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static EditorBenchProject project;
    return project;
}

void BM_LookCopyReference(benchmark::State &state)
{
    const Look &look = editorBenchProject().look;
    for (auto _ : state) {
        Look copy = look;
        benchmark::DoNotOptimize(copy.elements().data());
    }
    state.SetItemsProcessed(state.iterations() * look.elements().size());
}
BENCHMARK(BM_LookCopyReference);

void BM_LoadEditFromLook(benchmark::State &state)
{
    EditorBenchProject &project = editorBenchProject();
    for (auto _ : state)
        project.editor->loadEditFromLook(project.look);
    state.SetItemsProcessed(state.iterations() * project.look.elements().size());
}
BENCHMARK(BM_LoadEditFromLook);

void BM_WriteEditToLook(benchmark::State &state)
{
    EditorBenchProject &project = editorBenchProject();
    project.editor->loadEditFromLook(project.look);
    Look out;
    for (auto _ : state) {
        project.editor->writeEditToLook(out, false);
        benchmark::DoNotOptimize(out.elements().data());
    }
    if (!(out == project.look))
        state.SkipWithError("the written look differs from the loaded one");
    state.SetItemsProcessed(state.iterations() * project.look.elements().size());
}
BENCHMARK(BM_WriteEditToLook);

quint64 editorBenchElementKey(quint32 fixtureId, quint32 elementId)
{
    return 2 | quint64(fixtureId >> 8 & 0xFF) << 8 | quint64(fixtureId & 0xFF) << 16 |
           quint64(elementId >> 8 & 0xFF) << 24 | quint64(elementId & 0xFF) << 32;
}

void BM_ElementGetObjectReference(benchmark::State &state)
{
    EditorBenchProject &project = editorBenchProject();
    const quint32 element = project.editor->elementEdits().elements.begin()->first;
    for (auto _ : state) {
        auto object = Archive::getObject(FixtureElement::ARRAY_ID, element, 0);
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_ElementGetObjectReference);

void BM_TargetNameOfElement(benchmark::State &state)
{
    EditorBenchProject &project = editorBenchProject();
    const quint32 element = project.editor->elementEdits().elements.begin()->first;
    const quint64 key = editorBenchElementKey(project.fixtureId, element);
    if (DisplayNames::targetName(key, false, false) != QStringLiteral("Cell"))
        state.SkipWithError("the key does not name the element");
    for (auto _ : state) {
        QString name = DisplayNames::targetName(key, false, false);
        benchmark::DoNotOptimize(name.data());
    }
}
BENCHMARK(BM_TargetNameOfElement);

} // namespace
