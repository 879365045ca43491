// The scene page and the transition row over a recording model (every value
// kind, flag and refusal), then the scene page over the engine's own scene
// model and a real project.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/scene/scene_properties_widget.h"
#include "orbisk/widgets/scene/scene_transition_property_widget.h"

#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

namespace {

using Flags = AbstractPropertyModel::Flags;
using Spm = ScenePropertyModel;
using std::chrono::milliseconds;

// The flags an id has until a test says otherwise, so tests list just the ids that differ.
const Flags ShownEnabled = Flags(AbstractPropertyModel::Enabled) | AbstractPropertyModel::Visible;

// Holds what it is told, records every write and refuses the ids it is told to.
class RecordingPropertyModel : public AbstractPropertyModel
{
public:
    explicit RecordingPropertyModel(std::vector<int32_t> ids) : m_ids(std::move(ids))
    {
        // The actions are children of the model, so Qt deletes them along with it.
        for (int i = 0; i < 2; ++i)
            m_actions[i] = new QAction(QStringLiteral("action %1").arg(i), this);
    }
    QVariant value(int32_t id) const override
    {
        const auto it = values.find(id);
        // An id with no entry reads as an invalid QVariant, the same value the tests use for "the
        // selected scenes have no common value".
        return it == values.end() ? QVariant() : it->second;
    }
    bool setValue(int32_t id, const QVariant &value) override
    {
        // Recorded before the refusal check, so a test can see what an editor tried to send even
        // when the model turns it down.
        writes.emplace_back(id, value);
        // A refusal stores nothing and emits nothing. An editor that should show the old value
        // again has to read it back from the model itself.
        if (refused.count(id))
            return false;
        values[id] = value;
        emitValueChanged(id);
        return true;
    }
    Flags flags(int32_t id) const override
    {
        const auto it = flagsOf.find(id);
        return it == flagsOf.end() ? ShownEnabled : it->second;
    }
    // Ids 0 and 1 have an action; any other id gives null, which also keeps the array index in
    // range.
    QAction *action(int32_t id) const override { return id >= 0 && id < 2 ? m_actions[id] : nullptr; }
    std::vector<int32_t> properties() const override { return m_ids; }

    void show(int32_t id, const QVariant &value)
    {
        // A change from the model's side: it goes round setValue, so it is not recorded in writes
        // and a refused id can still be shown. Whatever turns up in writes was therefore sent by
        // an editor.
        values[id] = value;
        emitValueChanged(id);
    }
    void showFlags(int32_t id, Flags flags)
    {
        flagsOf[id] = flags;
        emitFlagsChanged(id);
    }

    // Tests may also fill this map directly. No signal goes out then, so the editor keeps its old
    // display until something makes it read the model.
    std::map<int32_t, QVariant> values;
    std::map<int32_t, Flags> flagsOf;
    std::set<int32_t> refused;
    // Attempts in the order they were made, refused ones included.
    std::vector<std::pair<int32_t, QVariant>> writes;

private:
    std::vector<int32_t> m_ids;
    QAction *m_actions[2];
};

void pageShot(QWidget &widget, const char *name)
{
    // Uses the page's own size hint, but at least 300 by 120.
    widget.resize(widget.sizeHint().expandedTo(QSize(300, 120)));
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
}

// Fires the signal by name, which works for line edits and spin boxes alike without a common base
// class. Focus does not move and no text changes, so the page must decide for itself whether there
// is anything to send.
void leaveEdit(QWidget *editor) { QMetaObject::invokeMethod(editor, "editingFinished"); }

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting everything first makes the typed text replace the old text instead of being added
    // to it. Key clicks count as user input, so QLineEdit emits textEdited, which it does not do
    // for setText.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A project is open, as whenever the page shows: the number box looks its
// numbers up in it.
class ScenePage : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ShellTest::app().newProject()); }
    void TearDown() override
    {
        ShellTest::app().setProjectModified(false);
        EXPECT_TRUE(ShellTest::app().closeProject());
        QCoreApplication::processEvents();
    }
    std::shared_ptr<Tarnix::LengthStrategy> lengths() const { return ShellTest::app().engine()->sharedLengthStrategy(); }

    // Pages hold a pointer to this model. As a fixture member it outlives the page, which is a
    // local of the test body, and every test starts with a new one that has no writes or refusals.
    RecordingPropertyModel model{{Spm::Name, Spm::Number, Spm::Space, Spm::X, Spm::Y, Spm::FadeTime, Spm::TimelineLength,
                          Spm::Visible, Spm::Recordable, Spm::LayoutSize}};
};

} // namespace

TEST_F(ScenePage, ShowingValuesOfAnyKindNeverWritesBack)
{
    ScenePropertiesWidget page(&model, lengths());
    model.show(Spm::LayoutSize, QSize(20, 10));
    // Values of wrong types, negative ones and one far out of range. Each of the ten ids is shown
    // all six, so every editor also gets values meant for another kind of field.
    const QVariant odd[] = {QVariant(), QVariant(QStringLiteral("x")), QVariant(-7), QVariant(1e300),
                            QVariant::fromValue(milliseconds(-5)), QVariant(QSize(3, 4))};
    for (int32_t id : model.properties())
        for (const QVariant &value : odd)
            model.show(id, value);
    EXPECT_TRUE(model.writes.empty());

    // A canvas of 20 by 10 bounds the coordinates.
    model.show(Spm::LayoutSize, QSize(20, 10));
    // The loop left the layout size at 3 by 4, so these limits prove that a later size replaces
    // the earlier bounds.
    EXPECT_EQ(page.xBox()->minimum(), 0.0);
    EXPECT_EQ(page.xBox()->maximum(), 20.0);
    EXPECT_EQ(page.yBox()->maximum(), 10.0);

    // An invalid space reads like space id -1, and the field shows the display name for that.
    model.show(Spm::Space, QVariant());
    EXPECT_EQ(page.spaceEdit()->text(), DisplayNames::spaceName(-1));
    EXPECT_TRUE(page.spaceEdit()->isReadOnly());
    model.show(Spm::Visible, QVariant());
    // With no common value the box is neither checked nor unchecked, so it does not claim a state
    // the scenes do not share.
    EXPECT_EQ(page.visibleBox()->checkState(), Qt::PartiallyChecked);
    model.show(Spm::Recordable, true);
    EXPECT_EQ(page.recordableBox()->checkState(), Qt::Checked);
    model.show(Spm::FadeTime, QVariant::fromValue(milliseconds(2500)));
    EXPECT_EQ(page.fadeEdit()->time(), 2500);
    // Checked again because the values shown since the first check went through the same editors.
    EXPECT_TRUE(model.writes.empty());
}

TEST_F(ScenePage, MixedNamesAndNoCommonNumberSendNothingUntilTyped)
{
    ScenePropertiesWidget page(&model, lengths());
    // Set without a flags signal, so the value change on the next line must make the page look at
    // the flags as well. With the 0x100 bit added, the name becomes a placeholder and the text
    // stays empty.
    model.flagsOf[Spm::Name] = ShownEnabled | Flags(AbstractPropertyModel::Flag(0x100));
    model.show(Spm::Name, QStringLiteral("Evening"));
    EXPECT_TRUE(page.nameEdit()->text().isEmpty());
    EXPECT_EQ(page.nameEdit()->placeholderText(), "Evening");
    model.show(Spm::Number, QVariant());
    EXPECT_TRUE(page.numberBox()->cleanText().isEmpty());
    pageShot(page, "scene_page_mixed.png");

    // Both fields are empty here. If leaving them sent their content, the scenes would get an
    // empty name and a made-up number.
    leaveEdit(page.nameEdit());
    leaveEdit(page.numberBox());
    EXPECT_TRUE(model.writes.empty()) << "leaving untouched fields renames and renumbers nothing";

    typeInto(page.nameEdit(), QStringLiteral("Night"));
    leaveEdit(page.nameEdit());
    // The keys go to the line edit inside the number box, where a user's typing would land.
    typeInto(page.numberBox()->findChild<QLineEdit *>(), QStringLiteral("12"));
    leaveEdit(page.numberBox());
    // One write per field, in the order they were left: the name first, then the number.
    ASSERT_EQ(model.writes.size(), 2u);
    EXPECT_EQ(model.writes[0], std::make_pair(int32_t(Spm::Name), QVariant(QStringLiteral("Night"))));
    EXPECT_EQ(model.writes[1].first, Spm::Number);
    EXPECT_EQ(model.writes[1].second.toUInt(), 12u);

    // A single name shows as text; the number shown is not sent again.
    model.flagsOf[Spm::Name] = ShownEnabled;
    model.show(Spm::Name, QStringLiteral("Night"));
    EXPECT_EQ(page.nameEdit()->text(), "Night");
    EXPECT_TRUE(page.nameEdit()->placeholderText().isEmpty());
    model.writes.clear();
    // The model accepted 12 earlier, so the box already shows it. Typing the same number again is
    // a real edit but no change, and must not be sent.
    typeInto(page.numberBox()->findChild<QLineEdit *>(), QStringLiteral("12"));
    leaveEdit(page.numberBox());
    leaveEdit(page.nameEdit());
    EXPECT_TRUE(model.writes.empty());
}

TEST_F(ScenePage, RefusedCoordinatesSnapBackAndTextThatIsNoTimeChangesNothing)
{
    ScenePropertiesWidget page(&model, lengths());
    model.show(Spm::LayoutSize, QSize(100, 100));
    model.show(Spm::X, 5.0);
    // Refused from here on; the 5.0 shown above stays the model's value.
    model.refused = {Spm::X};
    page.xBox()->setValue(7.4);
    // The signal is emitted by hand after the value is set, and the two lines together must lead
    // to exactly one write.
    emit page.xBox()->valueChanged(7.4);
    ASSERT_EQ(model.writes.size(), 1u);
    EXPECT_EQ(model.writes[0].second.userType(), QMetaType::UInt) << "whole units";
    EXPECT_EQ(model.writes[0].second.toUInt(), 7u);
    // The refused 7 was not stored, so reading the model again gives 5.0 and not the typed 7.4.
    EXPECT_DOUBLE_EQ(page.xBox()->value(), 5.0) << "the scene's own X again";
    emit page.yBox()->valueChanged(8.6);
    // 8.6 is sent as 9 and 7.4 was sent as 7, so coordinates are rounded to the nearest unit and
    // not cut off.
    EXPECT_EQ(model.writes.back().second.toUInt(), 9u);

    model.show(Spm::FadeTime, QVariant::fromValue(milliseconds(1500)));
    // The text for 1500 ms, kept to check that the field later returns to the same wording and not
    // just the same value.
    const QString shown = page.fadeEdit()->text();
    model.writes.clear();
    // A field showing no common fade holds no time: leaving it changes nothing.
    model.show(Spm::FadeTime, QVariant());
    ASSERT_EQ(page.fadeEdit()->time(), NaturalTimeEditWidget::NoTime);
    leaveEdit(page.fadeEdit());
    EXPECT_TRUE(model.writes.empty()) << "no 24.8-day fade";
    EXPECT_TRUE(page.fadeEdit()->text().isEmpty());
    // Written straight into the map, so the field is not told. It still holds no time when it is
    // left, and the model now has a fade to put back.
    model.values[Spm::FadeTime] = QVariant::fromValue(milliseconds(1500));
    page.fadeEdit()->setTime(NaturalTimeEditWidget::NoTime);
    leaveEdit(page.fadeEdit());
    EXPECT_TRUE(model.writes.empty());
    EXPECT_EQ(page.fadeEdit()->time(), 1500) << "the model's fade shown again";
    EXPECT_EQ(page.fadeEdit()->text(), shown);
    typeInto(page.fadeEdit(), QStringLiteral("3s"));
    leaveEdit(page.fadeEdit());
    ASSERT_EQ(model.writes.size(), 1u);
    // The model receives a duration and not a bare number: "3s" arrives as 3000 milliseconds.
    EXPECT_EQ(model.writes[0].second.userType(), Tarnix::millisecondsMetaType());
    EXPECT_EQ(model.writes[0].second.value<milliseconds>().count(), 3000);

    page.visibleBox()->click();
    // The expected value is read after the click, so the check holds whichever state the box was
    // in before.
    EXPECT_EQ(model.writes.back(), std::make_pair(int32_t(Spm::Visible), QVariant(page.visibleBox()->isChecked())));
}

TEST_F(ScenePage, FlagsEnableAndShowTheRowsAsTheModelSays)
{
    ScenePropertiesWidget page(&model, lengths());
    pageShot(page, "scene_page.png");
    // One row of the page and what happens to it when its flags are cleared: hides for a missing
    // Visible, disables for a missing Enabled.
    struct Case
    {
        int32_t id;
        QWidget *editor;
        QLabel *label; // null: the label stays
        bool hides;
        bool disables;
    };
    // Three groups: name, number and space are disabled but stay on show; X and Y do both; fade,
    // visible and recordable are hidden but stay enabled. A row that hides must take its label
    // with it, so those rows name one.
    const Case cases[] = {
        {Spm::Name, page.nameEdit(), nullptr, false, true},
        {Spm::Number, page.numberBox(), nullptr, false, true},
        {Spm::Space, page.spaceEdit(), nullptr, false, true},
        {Spm::X, page.xBox(), page.label(ScenePropertiesWidget::XLabel), true, true},
        {Spm::Y, page.yBox(), page.label(ScenePropertiesWidget::YLabel), true, true},
        {Spm::FadeTime, page.fadeEdit(), page.label(ScenePropertiesWidget::FadeLabel), true, false},
        {Spm::Visible, page.visibleBox(), page.label(ScenePropertiesWidget::VisibleLabel), true, false},
        {Spm::Recordable, page.recordableBox(), page.label(ScenePropertiesWidget::RecordableLabel), true, false},
    };
    for (const Case &c : cases) {
        // Clears both flags at once, so a single pass checks hiding and disabling together.
        model.showFlags(c.id, Flags());
        EXPECT_EQ(c.editor->isEnabled(), !c.disables) << c.id;
        // Asks whether the editor would show inside the page, which does not depend on the page's
        // own window being visible.
        EXPECT_EQ(c.editor->isVisibleTo(&page), !c.hides) << c.id;
        if (c.label) {
            EXPECT_FALSE(c.label->isVisibleTo(&page)) << c.id;
        }
        // Restored before the next case, which also proves that both effects can be undone.
        model.showFlags(c.id, ShownEnabled);
        EXPECT_TRUE(c.editor->isEnabled()) << c.id;
        EXPECT_TRUE(c.editor->isVisibleTo(&page)) << c.id;
    }
    // Visible without Enabled: the row stays on show with its editor disabled, so the two flags
    // act separately.
    model.showFlags(Spm::X, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(page.xBox()->isEnabled());
    EXPECT_TRUE(page.label(ScenePropertiesWidget::XLabel)->isVisibleTo(&page));

    QStringList labels;
    // Walks the Label enum up to LabelCount, so a new label or a changed order must be matched in
    // the list below.
    for (int i = 0; i < ScenePropertiesWidget::LabelCount; ++i)
        labels << page.label(ScenePropertiesWidget::Label(i))->text();
    EXPECT_EQ(labels, (QStringList{"Name", "Number", "Space", "X", "Y", "Fade time", "Visible", "Recordable"}));
    EXPECT_EQ(page.title(ScenePropertiesWidget::SceneTitle)->text(), "Scene");
    EXPECT_EQ(page.title(ScenePropertiesWidget::PlacementTitle)->text(), "Placement");
    EXPECT_EQ(page.title(ScenePropertiesWidget::TimingTitle)->text(), "Timing");
    EXPECT_EQ(page.disclosureButton()->text(), "Properties");
    EXPECT_TRUE(page.disclosedSections()->isVisibleTo(&page)) << "the button was clicked once";
    EXPECT_EQ(page.label(ScenePropertiesWidget::NumberLabel)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_NE(page.label(ScenePropertiesWidget::NameLabel)->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(page.numberBox()->kind, 48);
    // Compares pointers: the page must offer the model's own action objects, one on each side, not
    // copies of them.
    EXPECT_EQ(page.leadingActions, QList<QAction *>{model.action(Spm::EditAction)});
    EXPECT_EQ(page.trailingActions, QList<QAction *>{model.action(Spm::DeleteAction)});
    // The Tab key should lead from the name straight to the number.
    EXPECT_EQ(page.nameEdit()->nextInFocusChain(), page.numberBox());
    EXPECT_TRUE(model.writes.empty());
}

TEST(SceneTransitionRow, RefusedOrUnreadableFadeShowsTheScenesFadeAgain)
{
    RecordingPropertyModel model{{0}};
    // Set before the row is built and without a signal, so the row has to read the model when it
    // is constructed.
    model.values[0] = QVariant::fromValue(milliseconds(1200));
    SceneTransitionPropertyWidget row(&model);
    EXPECT_EQ(row.fadeLabel()->text(), "Fade");
    EXPECT_EQ(row.fadeEdit()->time(), 1200);
    pageShot(row, "scene_transition_row.png");

    model.refused = {0};
    typeInto(row.fadeEdit(), QStringLiteral("4s"));
    leaveEdit(row.fadeEdit());
    ASSERT_EQ(model.writes.size(), 1u);
    // The refused attempt is still recorded: 4000 was sent, while the model and the field stay at
    // 1200.
    EXPECT_EQ(model.writes[0].second.value<milliseconds>().count(), 4000);
    EXPECT_EQ(row.fadeEdit()->time(), 1200);

    row.fadeEdit()->setTime(NaturalTimeEditWidget::NoTime);
    leaveEdit(row.fadeEdit());
    EXPECT_EQ(model.writes.size(), 1u) << "text that is no time sends nothing";
    // Leaving the field without a readable time brings the model's 1200 back, as after a refusal,
    // but with no attempt to write.
    EXPECT_EQ(row.fadeEdit()->time(), 1200);

    model.show(0, QVariant());
    // An invalid value from the model empties the field; the fade shown before must not linger.
    EXPECT_TRUE(row.fadeEdit()->text().isEmpty());
}

namespace {

class ScenePageOnAProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        db = uint32_t(app.project()->dbId());
        auto *space = new Space;
        // A square of 100 by 100 units. It is added first because the scenes below need its id for
        // their location.
        space->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        spaceId = add(Space::ARRAY_ID, space);
        evening = scene(QStringLiteral("Evening"), 4);
        night = scene(QStringLiteral("Night"), 5);
        // Whatever the setup left on the undo stack is dropped, so the counts in the test start
        // from zero.
        stack()->clear();
    }
    void TearDown() override
    {
        // The selection is cleared while the project and its scenes still exist.
        app.engine()->selectionManager()->clearSelection(Scene::ARRAY_ID);
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    Archive::ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        // Each object gets its own transaction, committed before the id is returned, so callers
        // can look it up straight away. They pass in a new object and do not delete it; the handle
        // takes it from here.
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
    Archive::ObjectId scene(const QString &name, quint32 number)
    {
        auto *made = new Scene;
        made->type = Scene::Static;
        made->location.spaceId = spaceId;
        // The number and the name sit together in the user id, the two parts the page edits
        // separately.
        made->id = UserObjectId(number, name);
        return add(Scene::ARRAY_ID, made);
    }
    // Reads the archive and not the page, so it tells what was really stored.
    QString nameOf(Archive::ObjectId id) const { return Archive::getObject<Scene>(id, db)->name(); }
    QUndoStack *stack() const { return app.engine()->undoManager()->projectStack(); }
    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        // A selection is a set of bits with the object id as the position.
        bitvector bits(64);
        for (Archive::ObjectId id : ids)
            bits.setBit(id, true);
        // Replaces the earlier selection: select({night}) after both scenes leaves night alone.
        // Events are then processed so that the page has caught up before a test reads it.
        app.engine()->selectionManager()->selectScenes(bits, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    Archive::ObjectId spaceId = 0, evening = 0, night = 0;
};

} // namespace

TEST_F(ScenePageOnAProject, TwoNamesStayUntilANameIsTypedThenBothTakeItInOneStep)
{
    ScenePropertiesWidget page(app.engine());
    select({evening, night});
    EXPECT_TRUE(page.nameEdit()->text().isEmpty()) << "no common name";
    EXPECT_TRUE(page.numberBox()->cleanText().isEmpty()) << "no common number";
    pageShot(page, "scene_page_two_scenes.png");

    // Leaving the fields with two scenes selected must neither add an undo step nor rename either
    // scene.
    leaveEdit(page.nameEdit());
    leaveEdit(page.numberBox());
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(nameOf(evening), "Evening");
    EXPECT_EQ(nameOf(night), "Night");

    typeInto(page.nameEdit(), QStringLiteral("Dusk"));
    leaveEdit(page.nameEdit());
    // One typed name changes two scenes but makes a single undo step, so one undo takes back both.
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(nameOf(evening), "Dusk");
    EXPECT_EQ(nameOf(night), "Dusk");
    EXPECT_EQ(page.nameEdit()->text(), "Dusk");

    select({night});
    // With one scene selected there is a number to show again: 5, as given to Night in SetUp.
    EXPECT_EQ(page.numberBox()->value(), 5);
    typeInto(page.numberBox()->findChild<QLineEdit *>(), QStringLiteral("9"));
    leaveEdit(page.numberBox());
    // The rename was the first step and this new number is the second.
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(Archive::getObject<Scene>(night, db)->id.number(), 9u);
}
