/*
 * Small editors share a base class that holds a control, a caption, a message line, the id of the
 * edited object and the undo manager that takes the commands. The owner sets objectId and
 * undoManager, places the component in a layout directly or through a FormBuilder, and loads it
 * with setValue. A subclass builds its control in createEditor, and pushCommand is the shared way
 * out for the command made from an edit. Intermediate classes for yes/no answers, durations, names
 * and numbers handle the control and leave commit to subclasses, which know the property and its
 * unit. latestObject gives such code the current state of an object, with null in place of an
 * error.
 */
#pragma once

// One-property editors of tag sets and tags. Each finished edit becomes one
// undoable command at once; loading a value never pushes one.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QObject>
#include <QPointer>
#include <QTime>
#include <QVariant>

#include <exception>
#include <memory>

class ArchiveCommand;
class ColourPopoverHandler;
class LumekUndoManager;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class SwitchControl;
class UserNumberSpinBox;
struct TimeSortKey;
namespace Tarnix {
class NaturalTimeEditWidget;
class ShrinkWrappedTextEdit;
} // namespace Tarnix

// The object as the current edit sees it; null when absent, unbound or of
// another class.
template <class Object> Archive::ObjectPtr<Object> latestObject(Archive::ObjectId id)
{
    // An unset id is answered here, without asking the archive.
    if (id == Archive::INVALID_OBJECT)
        return {};
    try {
        return Archive::getLatestObject<Object>(id, 0);
    } catch (const std::exception &) {
        // An error derived from std::exception becomes null, so callers test the pointer and need
        // no handler for it. An exception of another type still passes through.
        return {};
    }
}

// Abstract: a subclass must supply at least createEditor and retranslateUi. Subclasses without
// Q_OBJECT still emit the inherited valueChanged, but cannot declare signals or slots of their own
// until the macro is added.
class FormComponent : public QObject
{
    Q_OBJECT

public:
    FormComponent();
    ~FormComponent() override;

    // The defaults of value and setValue suit a component whose state does not fit one QVariant:
    // reading gives an invalid QVariant and loading does nothing. AstroOrActualTimeComponent keeps
    // both defaults and offers refresh and its own accessors instead.
    virtual QVariant value() const { return QVariant(); }
    virtual void retranslateUi() = 0;
    virtual QWidget *createEditor() = 0;
    virtual void setValue(const QVariant &) {}

    void addToGrid(QGridLayout *layout);
    void addToRow(QHBoxLayout *layout);
    void addToColumn(QBoxLayout *layout);

    void setVisible(bool visible);
    void setMessage(const QString &text);
    void setMessageVisible(bool visible);
    // False, with the command dropped, without an undo manager or when the
    // undo manager refuses it.
    bool pushCommand(std::unique_ptr<ArchiveCommand> command);

    // These three accessors hand out the raw pointers below, which start as null, so test them on
    // a component that has not been placed yet.
    QWidget *editorWidget() const { return editor; }
    QLabel *captionLabel() const { return label; }
    QLabel *messageText() const { return messageLabel; }

    // Names the object to edit. It starts invalid, and latestObject answers null for that value.
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    // A plain pointer that is null until the owner sets it. Without it pushCommand drops the
    // command and returns false.
    LumekUndoManager *undoManager = nullptr;

signals:
    void valueChanged();

protected:
    // A row of the control and a stretch, focused through the control.
    static QWidget *wrapped(QWidget *control, int stretch, bool focusProxy = true);

    QWidget *editor = nullptr;
    QLabel *label = nullptr;
    QLabel *messageLabel = nullptr;

private:
    // createEditor is pure virtual and cannot reach the subclass while the base constructor runs,
    // so the editor has to be made after construction.
    void createWidgets();
};

// A grid or a column that components place themselves into.
class FormBuilder
{
public:
    enum Kind
    {
        Grid,
        Column
    };
    FormBuilder(Kind kind, LumekUndoManager *undoManager);
    ~FormBuilder();

    // Takes the component by reference, so ownership of the component object itself stays with the
    // caller.
    void add(FormComponent &component);
    // The caller's layout takes it.
    QLayout *takeLayout();
    // A look at the layout without handing it over, in contrast to takeLayout.
    QLayout *layout() const { return m_layout; }

private:
    Kind m_kind;
    LumekUndoManager *m_undoManager;
    QLayout *m_layout;
};

// Handles the switch and leaves two things to a subclass: the question's text and what an answer
// stores. commit receives the answer as a bool, so a subclass need not read the switch.
class YesNoChoiceComponent : public FormComponent
{
public:
    QVariant value() const override;
    // Retranslation is forwarded, so a subclass overrides retranslateQuestion and not this method.
    void retranslateUi() override { retranslateQuestion(); }
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;
    virtual void commit(bool answer) = 0;
    virtual void retranslateQuestion() = 0;

    SwitchControl *control() const { return m_switch; }

protected:
    SwitchControl *m_switch = nullptr;
};

class EnableComponent : public YesNoChoiceComponent
{
public:
    void commit(bool answer) override;
    void retranslateQuestion() override;
};

// The answer is the inverse of the stored recall type: yes resets (0).
class ResetAllLightingLevelsComponent : public YesNoChoiceComponent
{
public:
    void commit(bool answer) override;
    void retranslateQuestion() override;
};

class AllowManualOverridesComponent : public YesNoChoiceComponent
{
public:
    void commit(bool answer) override;
    void retranslateQuestion() override;
};

class AllowScheduleEditsComponent : public YesNoChoiceComponent
{
public:
    void commit(bool answer) override;
    void retranslateQuestion() override;
};

class BlinkWarningQuestionComponent : public YesNoChoiceComponent
{
public:
    void commit(bool answer) override;
    void retranslateQuestion() override;
};

// Durations in milliseconds through a natural time editor.
class EditTimeComponent : public FormComponent
{
public:
    QVariant value() const override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;
    // The argument is in milliseconds whatever the property is stored in, so the conversion
    // belongs in the subclass: 2500 ms is 250 for a property in hundredths of a second.
    virtual void commit(qint64 milliseconds) = 0;
    // How many decimals of a second the editor offers. It has to match the stored unit, or digits
    // could be entered that storage cannot hold.
    virtual int decimals() const = 0;

    Tarnix::NaturalTimeEditWidget *control() const { return m_edit; }

protected:
    Tarnix::NaturalTimeEditWidget *m_edit = nullptr;
};

class TimeoutComponent : public EditTimeComponent
{
public:
    void retranslateUi() override;
    void commit(qint64 milliseconds) override;
    int decimals() const override { return 0; }
};

// Stored in hundredths of a second.
class FadeTimeComponent : public EditTimeComponent
{
public:
    void retranslateUi() override;
    void commit(qint64 milliseconds) override;
    // Two decimals are steps of 10 ms, exactly one stored hundredth.
    int decimals() const override { return 2; }
};

// The emergency tag set's own fade time, in whole seconds.
class EnteringEmergencyFadeTimeComponent : public EditTimeComponent
{
public:
    void retranslateUi() override;
    void commit(qint64 milliseconds) override;
    int decimals() const override { return 0; }
};

// The counterpart for leaving an emergency, with no decimals either, so 3000 ms stands for 3
// seconds.
class ExitingEmergencyFadeTimeComponent : public EditTimeComponent
{
public:
    void retranslateUi() override;
    void commit(qint64 milliseconds) override;
    int decimals() const override { return 0; }
};

// Stored in seconds, shown in whole minutes.
class OccupancyTimeoutComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslateUi() override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;

    // Counts minutes while the property counts seconds: 15 in the box is 900 stored. A stored 90
    // seconds has no exact whole-minute form.
    QSpinBox *control() const { return m_spin; }

private:
    QSpinBox *m_spin = nullptr;
};

class NameComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslateUi() override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;
    // Takes no argument, unlike the commits for switches and durations; a subclass reads the new
    // text from the line edit. TagNumberComponent's commit has the same form.
    virtual void commit() = 0;

    void setPlaceholderText(const QString &text);
    void selectAll();
    QLineEdit *control() const { return m_edit; }

protected:
    QLineEdit *m_edit = nullptr;
};

class TagNameComponent : public NameComponent
{
public:
    void commit() override;
};

class TagSetNameComponent : public NameComponent
{
public:
    void commit() override;
};

class NumberComponent : public FormComponent
{
public:
    QVariant value() const override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;
    virtual void commit() = 0;

    // The array and the scope are handed to the component separately from the number that setValue
    // loads.
    void setNumberArray(Archive::ArrayId array);
    void setNumberScope(Archive::ObjectId scope);
    void clearNumber();
    UserNumberSpinBox *control() const { return m_spin; }

protected:
    UserNumberSpinBox *m_spin = nullptr;
};

class TagNumberComponent : public NumberComponent
{
public:
    void retranslateUi() override;
    void commit() override;
};

class TagSetColourComponent : public FormComponent
{
public:
    TagSetColourComponent();
    ~TagSetColourComponent() override;

    QVariant value() const override;
    void retranslateUi() override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;

    ColourPopoverHandler *handler() const { return m_handler; }

private:
    void commit(quint32 argb);

    // Has no default here, so the constructor must set it before handler() is of use.
    ColourPopoverHandler *m_handler;
    bool m_loading = false;
};

class DescriptionComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslateUi() override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;

    Tarnix::ShrinkWrappedTextEdit *control() const { return m_edit; }

protected:
    // Sees events of a watched object before that object does. Returning true swallows the event,
    // so what the text editor still needs must be passed on with false.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit();

    Tarnix::ShrinkWrappedTextEdit *m_edit = nullptr;
};

class TimeOfDayComponent : public FormComponent
{
public:
    QVariant value() const override;
    void retranslateUi() override;
    QWidget *createEditor() override;
    void setValue(const QVariant &value) override;

    QTimeEdit *control() const { return m_edit; }

private:
    QTimeEdit *m_edit = nullptr;
};

// The start of a time-of-day tag: an astronomical event with an offset, or a
// fixed clock time.
class AstroOrActualTimeComponent : public FormComponent
{
    Q_OBJECT
public:
    // 0 every event, 1 the morning ones, 2 the evening ones.
    explicit AstroOrActualTimeComponent(int mode);

    void retranslateUi() override;
    QWidget *createEditor() override;

    // Stands in for setValue, which this class leaves at the empty default.
    void refresh();
    void setShowTagName(bool show);
    // TimeSortKey is only declared above, so code that calls this needs its full definition.
    TimeSortKey astroTime() const;

    QComboBox *eventList() const { return m_events; }
    QSpinBox *offsetBox() const { return m_offset; }
    QTimeEdit *timeEdit() const { return m_time; }
    QStackedWidget *stack() const { return m_stack; }

private:
    void updateCaption();

    bool m_showTagName = false;
    QComboBox *m_events = nullptr;
    QSpinBox *m_offset = nullptr;
    QTimeEdit *m_time = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_offsetLabel = nullptr;
    // Fixed by the constructor, as no setter exists: a component for morning events cannot later
    // be switched to evening ones.
    int m_mode;
};
