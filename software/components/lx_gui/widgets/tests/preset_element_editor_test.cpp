/*
 * Tests the preset editor on a project with real commands: elements are created on the undo stack,
 * shown by a row model, selected in a small editor and then changed through the preset editor. A
 * change runs from the preset editor through CommandEditor to a command, and the row model's
 * signals bring the result back, so the checks read both the editor's own view and the stored
 * parameters. A test creates its elements first, then calls rows.setTimeline(), and only then
 * selects or reads them, because selection and parameters come through the row model.
 */
#include "lx_gui/widgets/preset_element_editor.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"
#include "lx_gui/widgets/modify_timeline_el_command.h"
#include "lx_gui/widgets/timeline_el_editor.h"
#include "lx_gui/widgets/timeline_row_model.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include "tarnix_core/archive/edit_transaction.h"

#include "widgets_test_support.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using CommandTestSupport::push;
using PresetTemplates::ElementEditor;
using PresetTemplates::ParameterKey;

namespace {

// One row is enough here, as the tests address elements by id and not by row.
class PresetRows : public TimelineRowModel
{
protected:
    std::vector<quint64> rowKeys() override { return {FixOrGroupKey(4, 0).value}; }
};

// The application's editor in small: every modification is one command on
// the stack, reported to the row model.
class CommandEditor : public TimelineElEditor
{
public:
    CommandEditor(TimelineRowModel *rows, QUndoStack *stack) : TimelineElEditor(rows), m_stack(stack) {}

    // Changes a copy of each selected element and puts all the copies into one command, so an edit
    // of several elements is undone in one step. The elements themselves change only when the
    // command runs.
    void modifySelectedElements(const QString &undoText,
                                const std::function<void(quint32, TimelineEl &)> &change, qint32 mergeKey) override
    {
        std::map<quint32, TimelineEl> contents;
        for (auto it = selectedElements(); !it.atEnd(); it.next()) {
            TimelineEl content = it.element();
            change(it.id(), content);
            contents[it.id()] = content;
        }
        auto command =
            std::make_unique<ModifyTimelineElCommand>(timelineId(), contents, undoText, mergeKey);
        // The callback is set before the push because the push runs the command. Through it the
        // row model learns of this run and of later undos and redos.
        command->setEditCallback(rowModel());
        // Text and key are recorded before the push and whatever its outcome, so the back of each
        // list is the latest edit that was asked for.
        texts.push_back(undoText);
        keys.push_back(mergeKey);
        push(*m_stack, std::move(command));
    }

    std::vector<QString> texts;
    std::vector<qint32> keys;

private:
    QUndoStack *m_stack;
};

// Holds the library, the row model, the editor and the preset editor that the tests share, wired
// together by signals.
class PresetEditor : public WidgetsTestSupport::TimelineProject
{
protected:
    void SetUp() override
    {
        TimelineProject::SetUp();
        ASSERT_TRUE(cache.isValid());
        provider = std::make_unique<MediaMetaDataProvider>(cache.path(), db);
        library = std::make_unique<PresetTemplates::LumekPresetLibrary>(*provider);
        // The indexes are assigned within an edit on the project, and that edit is committed
        // before createTemplate() looks up an index below.
        Archive::EditTransaction edit(db);
        library->assignNewTemplateIndexes();
        edit.commit();
        library->addMediaTemplates();
        // Index 10 is templateA, which the tests build on. If this fails, the test body does not
        // run but TearDown still does; it then finds editor and presets null, which reset()
        // accepts.
        ASSERT_TRUE(library->createTemplate(10)) << "the project's indexes";
        editor = std::make_unique<CommandEditor>(&rows, &stack);
        presets = std::make_unique<ElementEditor>(library.get(), editor.get());
        // These connections tell the preset editor of edits, undos, new selections and a new
        // timeline. Qt drops them when either end is destroyed, so TearDown does not disconnect
        // them.
        QObject::connect(&rows, &TimelineRowModel::elementsChanged, presets.get(), &ElementEditor::onElementsChanged);
        QObject::connect(editor.get(), &TimelineElEditor::selectionChanged, presets.get(),
                         &ElementEditor::onSelectionChanged);
        QObject::connect(&rows, &TimelineRowModel::timelineChanged, presets.get(), &ElementEditor::onTimelineChanged);
    }
    void TearDown() override
    {
        // Users go before what they were built on: presets was given raw pointers to library and
        // editor, and library was built on provider. The provider was built on db, so it goes
        // before the base class tears the project down.
        presets.reset();
        editor.reset();
        library.reset();
        provider.reset();
        TimelineProject::TearDown();
    }

    // Makes an element 1000 long through a command and returns its id. A template id of 0 or more
    // applies that template to the parameters; a negative one writes rawIndex straight in without
    // asking the library, which is how a test gets an index the library lacks.
    quint32 create(qint16 templateId, qint32 start, quint16 rawIndex = 0xFFFF)
    {
        TimelineElementDescription description;
        description.content = effect();
        if (templateId >= 0)
            library->createTemplate(quint16(templateId))->apply(description.content.parameters);
        else
            description.content.parameters.setTemplateIndex(rawIndex);
        description.start = start;
        description.end = start + 1000;
        auto command = std::make_unique<CreateTimelineElementsCommand>(timelineId, description);
        // The stack takes over the command, so the id is read through this pointer before
        // stack.clear() destroys the command.
        auto *raw = command.get();
        EXPECT_TRUE(push(stack, std::move(command)));
        const quint32 id = quint32(raw->snapshots().front().elementId);
        // Drops the creation from the history, so that stack.count() and undo() in a test concern
        // its own edits alone.
        stack.clear();
        return id;
    }
    // Replaces the whole selection; an element's id is the position of its bit.
    void select(std::initializer_list<quint32> ids)
    {
        bitvector bits(2000);
        for (const quint32 id : ids)
            bits.setBit(id, false);
        editor->setSelection(bits);
    }
    // Reads the row model and not the archive, so a comparison also shows that the model took up
    // the edit. The result is a reference: a test that compares across an edit copies it first.
    const ContentParameters &parametersOf(quint32 id) const { return rows.elementContent(id).parameters; }
    // The first property of a template that the test can change.
    ParameterKey firstKey() const
    {
        // Needs a selection with a common template that the library knows, since properties() is
        // empty without one.
        EXPECT_FALSE(presets->properties().empty());
        return ParameterKey{PresetTemplates::propertyIdOf(presets->properties().front()), 0};
    }

    QTemporaryDir cache;
    std::unique_ptr<MediaMetaDataProvider> provider;
    std::unique_ptr<PresetTemplates::LumekPresetLibrary> library;
    PresetRows rows;
    std::unique_ptr<CommandEditor> editor;
    std::unique_ptr<ElementEditor> presets;
};

// Two different templates, so that a selection with one of each has no template in common.
constexpr qint16 templateA = 10;
constexpr qint16 templateB = 11;

} // namespace

TEST_F(PresetEditor, ActionsFollowTheTimelineAndTheCommonTemplate)
{
    EXPECT_EQ(presets->resetAction()->text(), QStringLiteral("Reset to defaults"));
    EXPECT_EQ(presets->resetAction()->toolTip(), QStringLiteral("Reset this preset to defaults"));
    EXPECT_EQ(presets->randomiseAction()->text(), QStringLiteral("Randomise"));
    EXPECT_EQ(presets->randomiseAction()->toolTip(), QStringLiteral("Generate random settings for this preset"));
    // Before a timeline is set the actions are disabled and hidden. The two states are separate:
    // visibility follows the timeline, enabling follows the selection's common template.
    EXPECT_FALSE(presets->resetAction()->isEnabled());
    EXPECT_FALSE(presets->resetAction()->isVisible());

    const quint32 a1 = create(templateA, 0), a2 = create(templateA, 2000), b = create(templateB, 4000);
    rows.setTimeline(timelineId);
    EXPECT_TRUE(presets->resetAction()->isVisible());
    EXPECT_TRUE(presets->randomiseAction()->isVisible());

    // The spies start after setTimeline(), so the counts below cover only the five selections.
    QSignalSpy ids(presets.get(), &PresetTemplates::AbstractEditor::presetTemplateIdChanged);
    QSignalSpy values(presets.get(), &PresetTemplates::AbstractEditor::propertyValuesChanged);
    struct Case
    {
        std::vector<quint32> selection;
        qint16 common;
    };
    // The order decides the signal counts. From a start of -1 the common id goes -1, A, A, -1, B,
    // which is three changes, while the values are announced once for each selection, even the
    // empty one.
    const Case cases[] = {{{}, -1}, {{a1}, templateA}, {{a1, a2}, templateA}, {{a1, b}, -1}, {{b}, templateB}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection.size());
        bitvector bits(2000);
        for (const quint32 id : c.selection)
            bits.setBit(id, false);
        editor->setSelection(bits);
        EXPECT_EQ(presets->presetTemplateId(), c.common);
        EXPECT_EQ(presets->resetAction()->isEnabled(), c.common != -1);
        EXPECT_EQ(presets->randomiseAction()->isEnabled(), c.common != -1);
        EXPECT_EQ(presets->properties().empty(), c.common == -1);
        // A mixed selection such as {a1, b} has no common template, yet both of its elements are
        // tracked.
        EXPECT_EQ(presets->trackedElements().size(), c.selection.size()) << "instances follow the selection";
    }
    EXPECT_EQ(ids.count(), 3) << "-1 to A, A to -1, -1 to B";
    EXPECT_EQ(values.count(), 5) << "every refresh";

    rows.setTimeline(0xFFFFFFFF);
    EXPECT_FALSE(presets->resetAction()->isVisible());
}

TEST_F(PresetEditor, ValuesAreSetOnEverySelectedElementAndReadFromTheLowest)
{
    const quint32 a1 = create(templateA, 0), a2 = create(templateA, 2000);
    rows.setTimeline(timelineId);
    select({a1, a2});
    const ParameterKey key = firstKey();
    const QVariant before = presets->presetPropertyValue(key);
    ASSERT_TRUE(before.isValid());

    // A value other than the current one: randomise a scratch copy until it differs.
    ContentParameters scratch = parametersOf(a1);
    // The test's own instance, used to make and read parameters without going through the editor
    // under test.
    auto instance = library->createTemplate(quint16(templateA));
    QVariant changed;
    // The value starts out invalid, so at least one round runs. A random draw can repeat the
    // current value, hence up to 50 tries; the ASSERT after the loop ends the test if none of them
    // differed.
    for (int i = 0; i < 50 && (!changed.isValid() || changed == before); ++i) {
        instance->randomise(scratch);
        changed = instance->value(scratch, key);
    }
    ASSERT_NE(changed, before);
    presets->setPresetPropertyValue(key, changed);
    EXPECT_EQ(editor->texts.back(),
              QStringLiteral("Set %1").arg(QString::fromLatin1(PresetTemplates::propertyLabelText(key.id))));
    // The merge key places the property id above the index: id 3 with index 2 would give 3 * 65536
    // + 2 = 196610. Repeated changes of one property share a key, and changes of different
    // properties do not.
    EXPECT_EQ(editor->keys.back(), qint32(key.id) * 65536 + key.index);
    EXPECT_EQ(presets->presetPropertyValue(key), changed);
    EXPECT_EQ(instance->value(parametersOf(a2), key), changed) << "both elements changed";
    // One command carries both elements, so a single undo takes the whole change back.
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(presets->presetPropertyValue(key), before);

    presets->randomiseAction()->trigger();
    EXPECT_EQ(editor->texts.back(), QStringLiteral("Randomise preset parameters"));
    EXPECT_EQ(editor->keys.back(), -1);
    presets->resetAction()->trigger();
    EXPECT_EQ(editor->texts.back(), QStringLiteral("Reset preset to defaults"));
    // Applying the template to fresh parameters gives the expected defaults, so nothing from the
    // randomise just before may survive the reset.
    ContentParameters defaults;
    instance->apply(defaults);
    EXPECT_EQ(parametersOf(a1), defaults);
    EXPECT_EQ(parametersOf(a2), defaults);
}

TEST_F(PresetEditor, TemplateSwitchesRememberASingleElementsParameters)
{
    const quint32 one = create(templateA, 0), two = create(templateA, 2000);
    rows.setTimeline(timelineId);
    select({one});
    presets->randomisePreset();
    // A copy, because the switches below change the stored parameters.
    const ContentParameters randomised = parametersOf(one);

    presets->setPresetTemplate(templateB);
    EXPECT_EQ(editor->texts.back(), QStringLiteral("Set preset"));
    EXPECT_EQ(ElementEditor::templateIdOf(parametersOf(one)), templateB);
    EXPECT_EQ(presets->presetTemplateId(), templateB);
    EXPECT_EQ(presets->trackedElements().size(), 1u);
    presets->setPresetTemplate(templateA);
    EXPECT_EQ(parametersOf(one), randomised) << "A's earlier values come back";

    // Two elements at once take A's remembered parameters.
    select({one, two});
    // When both elements leave A, one holds the randomised values and two still holds the
    // defaults. That two comes back with the randomised values shows that a switch of several
    // elements does not replace what was remembered from one alone.
    presets->setPresetTemplate(templateB);
    presets->setPresetTemplate(templateA);
    EXPECT_EQ(parametersOf(two), randomised);

    // Undoing a template change drops the stale instance and rebuilds it.
    select({one});
    presets->setPresetTemplate(templateB);
    EXPECT_EQ(presets->presetTemplateId(), templateB);
    stack.undo();
    EXPECT_EQ(ElementEditor::templateIdOf(parametersOf(one)), templateA);
    EXPECT_EQ(presets->presetTemplateId(), templateA);
    // The value true says that the element has a template instance again.
    EXPECT_EQ(presets->trackedElements(), (std::map<quint32, bool>{{one, true}}));
}

TEST_F(PresetEditor, AContentNamingAMissingTemplateKeepsItsParameters)
{
    const quint32 known = create(templateA, 0);
    const quint32 unknown = create(-1, 2000, 900);
    rows.setTimeline(timelineId);
    select({unknown});
    // The stored index is reported as it stands, although there is no template behind it to list
    // properties.
    EXPECT_EQ(presets->presetTemplateId(), 900);
    EXPECT_TRUE(presets->properties().empty());
    // The element is tracked, but with false because it has no instance; a value asked of it is
    // therefore an invalid QVariant.
    EXPECT_EQ(presets->trackedElements(), (std::map<quint32, bool>{{unknown, false}}));
    EXPECT_FALSE(presets->presetPropertyValue(ParameterKey{0, 0}).isValid());

    // With known in the selection there is an element the randomise and the reset can work on, and
    // unknown has to come through both untouched.
    select({known, unknown});
    const ContentParameters before = parametersOf(unknown);
    presets->randomisePreset();
    presets->resetPresetToDefaults();
    EXPECT_EQ(parametersOf(unknown), before) << "no instance, no change";
    // Counted after the two edits above, so that only the refused template switches are measured.
    const int steps = stack.count();
    presets->setPresetTemplate(900);
    presets->setPresetTemplate(-1);
    EXPECT_EQ(stack.count(), steps) << "a template the library lacks changes nothing";
    EXPECT_EQ(parametersOf(unknown), before);
}
