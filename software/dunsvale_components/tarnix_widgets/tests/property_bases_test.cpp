/*
 * Checks how a property widget follows its model and how the static update operations write values
 * into editors. A map-backed model and a widget that logs its hooks as short strings let the tests
 * compare whole call sequences, order included. Binding through setModel replays every id as a
 * value call and a flags call, then reports modelChanged; later edits go from setModelValue to the
 * model's setValue and return through its signal. The remaining tests hand valid, unsuitable and
 * invalid QVariants to editors and check the state they show and that no signal escapes.
 */
#include "tarnix_widgets/property/abstract_property_widget.h"

#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// State sits in public maps, so a test can prepare or change values without a signal; only
// setValue announces a change. std::map keeps its keys sorted, so properties() lists ids in
// ascending order, and the expected call sequences rely on that.
class PropertyTestModel : public AbstractPropertyModel
{
public:
    std::map<int32_t, QVariant> values;
    std::map<int32_t, Flags> flagsById;

    QVariant value(int32_t id) const override
    {
        // Looking up with find keeps an unknown id out of the map, and so out of properties(); the
        // answer for it is an invalid QVariant.
        const auto found = values.find(id);
        return found == values.end() ? QVariant() : found->second;
    }
    bool setValue(int32_t id, const QVariant &value) override
    {
        // Stored before the signal goes out, so a listener that reads the model while handling it
        // sees the new value. Equal values are not filtered: writing the same value twice signals
        // twice.
        values[id] = value;
        emitValueChanged(id);
        return true;
    }
    Flags flags(int32_t id) const override
    {
        const auto found = flagsById.find(id);
        // Ids without an entry take the base class flags, which are 3. That is why id 1 logs
        // "f1=3" while id 2, set to Enabled, logs "f2=1".
        return found == flagsById.end() ? AbstractPropertyModel::flags(id) : found->second;
    }
    std::vector<int32_t> properties() const override
    {
        std::vector<int32_t> ids;
        for (const auto &entry : values)
            ids.push_back(entry.first);
        return ids;
    }
};

class PropertyTestWidget : public AbstractPropertyWidget
{
public:
    // One list for all three hooks, so their relative order can be checked: "v1=a" is a value,
    // "v1=-" an invalid one, "f1=3" the flags as an integer and "changed" a switch of model.
    std::vector<std::string> calls;
    // Both pointers hold the arguments of the latest modelChanged call and are null until the
    // first one.
    AbstractPropertyModel *previous = nullptr;
    AbstractPropertyModel *current = nullptr;

protected:
    void onValueChanged(int32_t id, const QVariant &value) override
    {
        calls.push_back("v" + std::to_string(id) + "=" + (value.isValid() ? value.toString().toStdString() : "-"));
    }
    void onFlagsChanged(int32_t id, AbstractPropertyModel::Flags flags) override
    {
        calls.push_back("f" + std::to_string(id) + "=" + std::to_string(int(flags)));
    }
    void modelChanged(AbstractPropertyModel *before, AbstractPropertyModel *after) override
    {
        previous = before;
        current = after;
        calls.push_back("changed");
    }
};

TEST(AbstractPropertyModel, BaseAnswers)
{
    AbstractPropertyModel model;
    EXPECT_TRUE(model.text().isEmpty());
    EXPECT_FALSE(model.value(1).isValid());
    EXPECT_FALSE(model.setValue(1, 5));
    EXPECT_FALSE(model.offsetValue(1, 5));
    EXPECT_EQ(int(model.flags(1)), 3);
    EXPECT_EQ(model.action(1), nullptr);
    EXPECT_TRUE(model.properties().empty());
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    model.emitFlagsChanged(4);
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.at(0).at(0).toInt(), 4);
}

TEST(AbstractPropertyWidget, RebindingEmptiesTheOldIdsThenFillsFromTheNew)
{
    PropertyTestModel first;
    first.values = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
    first.flagsById[2] = AbstractPropertyModel::Enabled;
    PropertyTestModel second;
    second.values = {{7, QStringLiteral("z")}};

    PropertyTestWidget widget;
    // Each id gets its value before its flags, and modelChanged comes last, when every id has been
    // filled.
    widget.setModel(&first);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"v1=a", "f1=3", "v2=b", "f2=1", "changed"}));
    widget.calls.clear();
    // Setting the model that is already bound is a no-op, without even a modelChanged call.
    widget.setModel(&first);
    EXPECT_TRUE(widget.calls.empty());

    // Ids 1 and 2 belong to the old model, so each is emptied with an invalid value and flags 0
    // before id 7 is filled from the new one.
    widget.setModel(&second);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"v1=-", "f1=0", "v2=-", "f2=0", "v7=z", "f7=3", "changed"}));
    EXPECT_EQ(widget.previous, &first);
    EXPECT_EQ(widget.current, &second);

    // The old model no longer reaches the widget; the new one does.
    widget.calls.clear();
    first.setValue(1, QStringLiteral("x"));
    EXPECT_TRUE(widget.calls.empty());
    // The write comes back through the model's signal, giving exactly one value entry and no flags
    // entry. A second "v7=y" would mean the widget had also updated itself directly.
    EXPECT_TRUE(widget.setModelValue(7, QStringLiteral("y")));
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"v7=y"}));

    widget.calls.clear();
    widget.setModel(nullptr);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"v7=-", "f7=0", "changed"}));
    EXPECT_EQ(widget.current, nullptr);
}

TEST(AbstractPropertyWidget, DeletedModelIsSkipped)
{
    auto doomed = std::make_unique<PropertyTestModel>();
    doomed->values = {{1, 10}};
    PropertyTestWidget widget;
    widget.setModel(doomed.get());
    doomed.reset();
    EXPECT_EQ(widget.model(), nullptr);
    EXPECT_FALSE(widget.setModelValue(1, 5));
    EXPECT_FALSE(widget.offsetModelValue(1, 5));
    // Drops what the first binding logged, so the next check sees only what refreshValue adds.
    widget.calls.clear();
    widget.refreshValue(1);
    EXPECT_TRUE(widget.calls.empty());

    PropertyTestModel next;
    next.values = {{3, 30}};
    // A deleted model cannot be asked for its ids, so nothing is logged for id 1 and modelChanged
    // reports null as the previous model.
    widget.setModel(&next);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"v3=30", "f3=3", "changed"}));
    EXPECT_EQ(widget.previous, nullptr);
    widget.calls.clear();
    // Writing to the map bypasses emitValueChanged, so the widget learns of 31 only when
    // refreshValue reads the model again.
    next.values[3] = 31;
    widget.refreshValue(3);
    EXPECT_EQ(widget.calls, (std::vector<std::string>{"v3=31"}));
}

// The update operations never let an editor signal, and give back the
// blocking state the editor had.
template <class Editor, class Fill>
void expectSilentFill(Editor *editor, const char *signal, Fill fill)
{
    // The unblocked pass is the one that can catch a stray signal. In the blocked pass nothing
    // could be emitted anyway, and it shows that the fill does not switch blocking off. The first
    // pass proves something only if the fill changes the editor, so callers start from a different
    // value, such as the spin box at 20 that goes to 5.
    for (bool blockedBefore : {false, true}) {
        editor->blockSignals(blockedBefore);
        QSignalSpy spy(editor, signal);
        fill();
        EXPECT_EQ(spy.count(), 0) << signal;
        EXPECT_EQ(editor->signalsBlocked(), blockedBefore);
    }
    // The last pass leaves the editor blocked, and callers go on using it.
    editor->blockSignals(false);
}

TEST(AbstractPropertyWidget, UpdateOperationsFillEditorsSilently)
{
    QCheckBox box;
    expectSilentFill(&box, SIGNAL(stateChanged(int)),
                     [&] { AbstractPropertyWidget::updateCheckBox(&box, QVariant()); });
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    // A real value also has to end tristate mode, or a user's click could bring the partial state
    // back.
    AbstractPropertyWidget::updateCheckBox(&box, true);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_FALSE(box.isTristate());

    QComboBox combo;
    combo.addItem(QStringLiteral("one"), QStringLiteral("A"));
    combo.addItem(QStringLiteral("two"), QStringLiteral("b"));
    expectSilentFill(&combo, SIGNAL(currentIndexChanged(int)),
                     [&] { AbstractPropertyWidget::updateComboBox(&combo, QStringLiteral("b"), Qt::UserRole); });
    EXPECT_EQ(combo.currentIndex(), 1);
    // Differs from the stored "A" only in case, so matching is case-sensitive. Without a match the
    // selection is cleared and does not stay on the former item.
    AbstractPropertyWidget::updateComboBox(&combo, QStringLiteral("a"), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), -1);
    AbstractPropertyWidget::updateComboBox(&combo, QStringLiteral("A"), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), 0);
    AbstractPropertyWidget::updateComboBox(&combo, QVariant(), Qt::UserRole);
    EXPECT_EQ(combo.currentIndex(), -1);

    QPushButton plain;
    AbstractPropertyWidget::updateButton(&plain, true);
    EXPECT_FALSE(plain.isChecked());
    QPushButton toggle;
    toggle.setCheckable(true);
    expectSilentFill(&toggle, SIGNAL(toggled(bool)), [&] { AbstractPropertyWidget::updateButton(&toggle, true); });
    EXPECT_TRUE(toggle.isChecked());
    // An invalid value leaves a button as it was, whereas the other editors in this test change to
    // a partial, unselected or empty state.
    AbstractPropertyWidget::updateButton(&toggle, QVariant());
    EXPECT_TRUE(toggle.isChecked());

    QLineEdit line;
    expectSilentFill(&line, SIGNAL(textChanged(QString)),
                     [&] { AbstractPropertyWidget::updateLineEdit(&line, QStringLiteral("name")); });
    EXPECT_EQ(line.text(), QStringLiteral("name"));
    AbstractPropertyWidget::updateLineEdit(&line, QVariant());
    EXPECT_TRUE(line.text().isEmpty());

    QSpinBox spin;
    // With a minimum of 5, an invalid value is seen to go to the lower end of the range, not to 0.
    // Only the empty text tells this state from a genuine 5.
    spin.setRange(5, 50);
    spin.setValue(20);
    expectSilentFill(&spin, SIGNAL(valueChanged(int)),
                     [&] { AbstractPropertyWidget::updateSpinBox(&spin, QVariant()); });
    EXPECT_EQ(spin.value(), 5);
    EXPECT_TRUE(spin.text().isEmpty());
    AbstractPropertyWidget::updateSpinBox(&spin, 12);
    EXPECT_EQ(spin.value(), 12);

    QTextEdit text;
    expectSilentFill(&text, SIGNAL(textChanged()),
                     [&] { AbstractPropertyWidget::updateTextEdit(&text, QStringLiteral("notes")); });
    EXPECT_EQ(text.toPlainText(), QStringLiteral("notes"));
    AbstractPropertyWidget::updateTextEdit(&text, QVariant());
    EXPECT_TRUE(text.toPlainText().isEmpty());
}

TEST(AbstractPropertyWidget, UpdateTimeEditTakesMillisecondsIntegersOrNothing)
{
    const int milliseconds = Tarnix::millisecondsMetaType(); // registers the name on first use
    EXPECT_EQ(QMetaType::type("std::chrono::milliseconds"), milliseconds);
    EXPECT_EQ(QMetaType::sizeOf(milliseconds), 8);
    NaturalTimeEditWidget edit;
    // 65250 ms is 1 minute, 5 seconds and 250 ms, shown as 1:05.25 without the trailing zero.
    AbstractPropertyWidget::updateTimeEdit(&edit, QVariant::fromValue(std::chrono::milliseconds(65250)));
    EXPECT_EQ(edit.time(), 65250);
    EXPECT_EQ(edit.text(), QStringLiteral("1:05.25"));
    AbstractPropertyWidget::updateTimeEdit(&edit, 5000);
    EXPECT_EQ(edit.time(), 5000);
    AbstractPropertyWidget::updateTimeEdit(&edit, QStringLiteral("not a number"));
    EXPECT_EQ(edit.time(), NaturalTimeEditWidget::NoTime);
    EXPECT_TRUE(edit.text().isEmpty());
    // The edit is already at NoTime, so 300 goes in first to give the invalid value something to
    // clear.
    AbstractPropertyWidget::updateTimeEdit(&edit, 300);
    AbstractPropertyWidget::updateTimeEdit(&edit, QVariant());
    EXPECT_EQ(edit.time(), NaturalTimeEditWidget::NoTime);
    expectSilentFill(&edit, SIGNAL(timeChanged(int)), [&] { AbstractPropertyWidget::updateTimeEdit(&edit, 700); });
}

// Editors of the kit with a mixed state, by the operations the fills use.
struct PropertyFakeDeltaSpinBox : QSpinBox
{
    bool mixed = false;
    void setMixed(bool m) { mixed = m; }
};

// The number lives in a child spin box that emits signals of its own. Blocking signals on the
// outer widget does not reach its children, so a silent fill has to quiet the inner box too, and
// the test spies on that one. The child is owned by this widget through its Qt parent.
struct PropertyFakeLengthSpinBox : QWidget
{
    PropertyFakeLengthSpinBox() : inner(new QDoubleSpinBox(this)) { inner->setRange(0, 1000); }
    void setValue(double v) { inner->setValue(v); }
    QDoubleSpinBox *inner;
};

struct PropertyFakeSegmentedControl : QWidget
{
    std::vector<QVariant> data{QStringLiteral("x"), QStringLiteral("y")};
    int current = 0;
    int findData(const QVariant &v) const
    {
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] == v)
                return int(i);
        return -1;
    }
    void setCurrentIndex(int i) { current = i; }
};

TEST(AbstractPropertyWidget, MixedStateEditors)
{
    PropertyFakeDeltaSpinBox delta;
    AbstractPropertyWidget::updateDeltaSpinBox(&delta, QVariant());
    EXPECT_TRUE(delta.mixed);
    expectSilentFill(&delta, SIGNAL(valueChanged(int)), [&] { AbstractPropertyWidget::updateDeltaSpinBox(&delta, 42); });
    EXPECT_FALSE(delta.mixed);
    EXPECT_EQ(delta.value(), 42);

    PropertyFakeLengthSpinBox length;
    AbstractPropertyWidget::updateLengthSpinBox(&length, 12.5);
    EXPECT_DOUBLE_EQ(length.inner->value(), 12.5);
    QSignalSpy innerSpy(length.inner, SIGNAL(valueChanged(double)));
    AbstractPropertyWidget::updateLengthSpinBox(&length, QVariant());
    EXPECT_TRUE(length.inner->text().isEmpty());
    EXPECT_EQ(innerSpy.count(), 0);

    PropertyFakeSegmentedControl segments;
    AbstractPropertyWidget::updateSegmentedControl(&segments, QStringLiteral("y"));
    EXPECT_EQ(segments.current, 1);
    AbstractPropertyWidget::updateSegmentedControl(&segments, QStringLiteral("q"));
    EXPECT_EQ(segments.current, -1);
    // The previous fill left -1, so without this reset an ignored invalid value would look the
    // same as a cleared selection.
    segments.current = 0;
    AbstractPropertyWidget::updateSegmentedControl(&segments, QVariant());
    EXPECT_EQ(segments.current, -1);
}

} // namespace
