/*
 * Provides form rows that edit properties of archive objects, each made of a label, an editor and
 * a message. FormBuilder::add() has a component create its widgets, then gives it the undo manager
 * and its texts. From then on a user's edit runs from the editor's signal to a command for
 * objectId, pushed through pushCommand(). In the other direction, setValue() and refresh() load
 * stored values without setting off a commit, so showing an object adds nothing to the undo stack.
 * objectId is read when the edit happens, so it has to be set before the user can reach the row.
 */
#include "orbisk/helpers/configure_tags/form_component.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/widgets/colour_popover_handler.h"
#include "orbisk/widgets/switch_control.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/startup_constants.h"

#include "scheduling/event/event.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include "tarnix_widgets/colour_button.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>

namespace {

// Undo texts of the commands built here.
QString undoText(const char *text)
{
    // The literals are looked up at run time in the "QObject" context, so changing one here also
    // means changing its translation entry.
    return QCoreApplication::translate("QObject", text);
}

// Callers spell out all three types: a lambda cannot be deduced as a std::function, and naming
// them lets a TagSet setter serve an EmergencyTagSet. Durations, colour and description pass true
// for mergeable; names and yes/no answers pass false.
template <class Object, class Value, class Arg>
std::unique_ptr<ArchiveCommand> propertyCommand(const char *text, Archive::ObjectId id, const Value &value,
                                            void (Object::*setter)(Arg),
                                            std::function<Value(const Object &)> getter, bool mergeable)
{
    return std::make_unique<SetPropertyCommand<Object, Value, Arg>>(
        undoText(text), std::vector<Archive::ObjectId>{id}, value, setter, std::move(getter), mergeable);
}

// Falls back to plain red when the application does not run under LumekStyle.
QColor negativeColour()
{
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style()))
        return style->palette().colour(LumekStyle::Negative);
    return QColor(Qt::red);
}

} // namespace

FormComponent::FormComponent() = default;
FormComponent::~FormComponent() = default;

// Runs when the component is added to a layout, not in the constructor, because createEditor() is
// virtual and would not reach the subclass from there. A second call would replace the pointers to
// the first set of widgets, so add a component only once.
void FormComponent::createWidgets()
{
    label = new QLabel;
    messageLabel = new QLabel;
    messageLabel->hide();
    QPalette palette = messageLabel->palette();
    const QColor negative = negativeColour();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::WindowText, negative);
    messageLabel->setPalette(palette);
    editor = createEditor();
}

void FormComponent::addToGrid(QGridLayout *layout)
{
    createWidgets();
    // rowCount() is one past the last row in use, so each component gets a row of its own. An
    // empty QGridLayout already counts one row, which puts the first component in row 1.
    const int row = layout->rowCount();
    layout->addWidget(label, row, 0, Qt::AlignRight);
    layout->addWidget(editor, row, 1);
    layout->addWidget(messageLabel, row, 2);
}

void FormComponent::addToRow(QHBoxLayout *layout)
{
    createWidgets();
    layout->addWidget(label);
    layout->addWidget(editor);
}

void FormComponent::addToColumn(QBoxLayout *layout)
{
    createWidgets();
    // Label and message share a line above the editor, with widths in the ratio 1 to 2.
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 1);
    row->addWidget(messageLabel, 2);
    layout->addWidget(header, 1);
    layout->addWidget(editor, 1);
}

// Leaves the message alone; only setMessageVisible() shows or hides that.
void FormComponent::setVisible(bool visible)
{
    if (label)
        label->setVisible(visible);
    if (editor)
        editor->setVisible(visible);
}

// The text is not kept if the label does not exist yet, so call this after the component has been
// added.
void FormComponent::setMessage(const QString &text)
{
    if (messageLabel)
        messageLabel->setText(text);
}

void FormComponent::setMessageVisible(bool visible)
{
    if (messageLabel)
        messageLabel->setVisible(visible);
}

// Takes ownership of the command. False means that there is no undo manager, no command, or that
// the manager refused it; callers use this to restore the old value or hold back a signal.
bool FormComponent::pushCommand(std::unique_ptr<ArchiveCommand> command)
{
    return undoManager && command && undoManager->push(std::move(command));
}

// Puts a control in a container without margins. A stretch of 0 or more adds free space after the
// control, a negative one adds none. With focusProxy set, focus given to the container lands on
// the control, so callers can treat the container as the editor.
QWidget *FormComponent::wrapped(QWidget *control, int stretch, bool focusProxy)
{
    auto *container = new QWidget;
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control);
    if (stretch >= 0)
        row->addStretch(stretch);
    if (focusProxy)
        container->setFocusProxy(control);
    return container;
}

// The layout has no parent at first and belongs to the builder until takeLayout() hands it over.
FormBuilder::FormBuilder(Kind kind, LumekUndoManager *undoManager)
    : m_kind(kind), m_undoManager(undoManager),
      m_layout(kind == Grid ? static_cast<QLayout *>(new QGridLayout) : new QVBoxLayout)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

FormBuilder::~FormBuilder()
{
    // Null after takeLayout(), which makes this a no-op; otherwise the unused layout goes with the
    // builder.
    delete m_layout;
}

void FormBuilder::add(FormComponent &component)
{
    if (m_layout) {
        // m_kind also decided which layout class the constructor made, so it tells which cast is
        // right.
        if (m_kind == Grid)
            component.addToGrid(static_cast<QGridLayout *>(m_layout));
        else
            component.addToColumn(static_cast<QBoxLayout *>(m_layout));
    }
    // Set after the widgets are created, so pushCommand() refuses anything raised while they are
    // being built.
    component.undoManager = m_undoManager;
    // Comes last because it writes into the label created above.
    component.retranslateUi();
}

QLayout *FormBuilder::takeLayout()
{
    // The caller now owns the layout. Later calls return null, and add() no longer creates
    // widgets.
    QLayout *layout = m_layout;
    m_layout = nullptr;
    return layout;
}

// Yes/no questions.

QVariant YesNoChoiceComponent::value() const
{
    // An invalid QVariant stands for "no editor yet", which differs from a plain no.
    return m_switch ? QVariant(m_switch->isChecked()) : QVariant();
}

QWidget *YesNoChoiceComponent::createEditor()
{
    m_switch = new SwitchControl;
    // commit() is supplied by the subclass, so one switch serves all the questions below.
    connect(m_switch, &SwitchControl::toggled, this, [this](bool on) { commit(on); });
    return wrapped(m_switch, 0);
}

void YesNoChoiceComponent::setValue(const QVariant &value)
{
    if (!m_switch)
        return;
    // Without the block, loading a stored answer would run commit() and push a command the user
    // never asked for. The earlier state is restored rather than simply unblocked, so a block set
    // by a caller survives.
    const bool blocked = m_switch->blockSignals(true);
    m_switch->setChecked(value.toBool());
    m_switch->blockSignals(blocked);
}

void EnableComponent::commit(bool answer)
{
    pushCommand(std::make_unique<SetTagSetEnabledCommand>(qint32(objectId), answer));
}

void EnableComponent::retranslateQuestion()
{
    label->setText(tr("Enable tag set?"));
}

void ResetAllLightingLevelsComponent::commit(bool answer)
{
    // The answer is stored as a recall type and not as a bool: yes becomes ResetLevels, no becomes
    // KeepLevels.
    pushCommand(propertyCommand<TagSet, quint8, quint8>(
        "Set scene recall behaviour", objectId, quint8(answer ? TagSet::ResetLevels : TagSet::KeepLevels),
        &TagSet::setSceneRecallType, [](const TagSet &t) { return t.sceneRecallType; }, false));
}

void ResetAllLightingLevelsComponent::retranslateQuestion()
{
    label->setText(tr("Reset all lighting levels when the active tag changes?"));
}

void AllowManualOverridesComponent::commit(bool answer)
{
    pushCommand(propertyCommand<TagSet, bool, bool>("Set manual override of active tag", objectId, answer,
                                                &TagSet::setAllowManualOverrides,
                                                [](const TagSet &t) { return t.allowManualOverrides; }, false));
}

void AllowManualOverridesComponent::retranslateQuestion()
{
    label->setText(tr("Allow manual override of the active tag from control panels?"));
}

void AllowScheduleEditsComponent::commit(bool answer)
{
    pushCommand(propertyCommand<TagSet, bool, bool>("Set tag changes schedulable", objectId, answer,
                                                &TagSet::setAllowScheduleEdits,
                                                [](const TagSet &t) { return t.allowScheduleEdits; }, false));
}

void AllowScheduleEditsComponent::retranslateQuestion()
{
    label->setText(tr("Allow tag changes to be scheduled?"));
}

void BlinkWarningQuestionComponent::commit(bool answer)
{
    pushCommand(propertyCommand<OccupancyTagSet, bool, bool>("Set occupancy blink warning", objectId, answer,
                                                         &OccupancyTagSet::setBlinkWarning,
                                                         [](const OccupancyTagSet &t) { return t.blinkWarning; },
                                                         false));
}

void BlinkWarningQuestionComponent::retranslateQuestion()
{
    label->setText(tr("Blink warning before going unoccupied?"));
}

// Durations.

QVariant EditTimeComponent::value() const
{
    return m_edit ? QVariant(m_edit->time()) : QVariant();
}

QWidget *EditTimeComponent::createEditor()
{
    m_edit = new Tarnix::NaturalTimeEditWidget;
    m_edit->setDecimals(decimals());
    // The widget reports milliseconds, while the properties take seconds or hundredths of a
    // second. Each duration's commit() does its own conversion.
    connect(m_edit, &Tarnix::NaturalTimeEditWidget::timeChanged, this,
            [this](int milliseconds) { commit(qint64(milliseconds)); });
    return wrapped(m_edit, 1);
}

void EditTimeComponent::setValue(const QVariant &value)
{
    if (!m_edit)
        return;
    const bool blocked = m_edit->blockSignals(true);
    m_edit->setTime(value.toInt());
    m_edit->blockSignals(blocked);
}

namespace {

// Drops the fraction instead of rounding, so 2,999 ms gives 2. Negative input gives 0, and the
// upper bound keeps the cast from wrapping.
quint32 wholeSeconds(qint64 milliseconds)
{
    return quint32(qBound<qint64>(0, milliseconds / 1000, 0xFFFFFFFFll));
}

} // namespace

void TimeoutComponent::retranslateUi()
{
    label->setText(tr("Length of time after which the active tag returns to the default tag"));
}

void TimeoutComponent::commit(qint64 milliseconds)
{
    // Stored in whole seconds.
    pushCommand(propertyCommand<TagSet, quint32, quint32>("Set tag timeout", objectId, wholeSeconds(milliseconds),
                                                      &TagSet::setTimeout, [](const TagSet &t) { return t.timeout; },
                                                      true));
}

void FadeTimeComponent::retranslateUi()
{
    label->setText(tr("Fade time for lighting changes when the active tag changes"));
}

void FadeTimeComponent::commit(qint64 milliseconds)
{
    // Stored in hundredths of a second, which keeps fractions: 2,550 ms becomes 255.
    const quint32 hundredths = quint32(qBound<qint64>(0, milliseconds / 10, 0xFFFFFFFFll));
    pushCommand(propertyCommand<TagSet, quint32, quint32>("Set fade time when the active tag changes", objectId,
                                                      hundredths, &TagSet::setFadeTime,
                                                      [](const TagSet &t) { return t.fadeTime; }, true));
}

void EnteringEmergencyFadeTimeComponent::retranslateUi()
{
    label->setText(tr("Fade time when entering emergency"));
}

void EnteringEmergencyFadeTimeComponent::commit(qint64 milliseconds)
{
    // Also hundredths, but cut to whole seconds first, so 2,550 ms becomes 200 and not 255. The
    // product is formed in 64 bits and then capped, because a large number of seconds times 100
    // would overflow 32 bits.
    const quint32 hundredths = quint32(qMin<quint64>(quint64(wholeSeconds(milliseconds)) * 100, 0xFFFFFFFFull));
    pushCommand(propertyCommand<EmergencyTagSet, quint32, quint32>("Set entered emergency fade time", objectId,
                                                               hundredths, &TagSet::setFadeTime,
                                                               [](const EmergencyTagSet &t) { return t.fadeTime; },
                                                               true));
}

void ExitingEmergencyFadeTimeComponent::retranslateUi()
{
    label->setText(tr("Fade time when exiting emergency"));
}

void ExitingEmergencyFadeTimeComponent::commit(qint64 milliseconds)
{
    // Unlike the fade on entering, this one is stored in seconds: 2,550 ms becomes 2.
    pushCommand(propertyCommand<EmergencyTagSet, quint32, quint32>(
        "Set exit emergency fade time", objectId, wholeSeconds(milliseconds), &EmergencyTagSet::setExitFadeTime,
        [](const EmergencyTagSet &t) { return t.exitFadeTime; }, true));
}

// Occupancy timeout.

QVariant OccupancyTimeoutComponent::value() const
{
    return m_spin ? QVariant(m_spin->value()) : QVariant();
}

void OccupancyTimeoutComponent::retranslateUi()
{
    label->setText(tr("Switch to unoccupied after how many minutes of inactivity?"));
    if (m_spin)
        m_spin->setSuffix(tr("mins"));
}

QWidget *OccupancyTimeoutComponent::createEditor()
{
    m_spin = new QSpinBox;
    // Set before the connection is made, because raising the minimum moves the initial 0 to 1 and
    // would otherwise push a timeout of one minute.
    m_spin->setRange(1, 60);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int minutes) {
        // The box shows minutes and the property holds seconds, so 15 is stored as 900.
        pushCommand(propertyCommand<TagSet, quint32, quint32>("Set occupancy timeout", objectId, quint32(minutes) * 60,
                                                          &TagSet::setTimeout,
                                                          [](const TagSet &t) { return t.timeout; }, true));
    });
    return m_spin;
}

void OccupancyTimeoutComponent::setValue(const QVariant &value)
{
    if (!m_spin)
        return;
    const bool blocked = m_spin->blockSignals(true);
    // Expects minutes. QSpinBox clamps to its range, so a raw 900 seconds passed here would show
    // as 60.
    m_spin->setValue(value.toInt());
    m_spin->blockSignals(blocked);
}

// Names.

QVariant NameComponent::value() const
{
    return m_edit ? QVariant(m_edit->text()) : QVariant();
}

void NameComponent::retranslateUi()
{
    label->setText(tr("Name"));
}

QWidget *NameComponent::createEditor()
{
    m_edit = new QLineEdit;
    // Fires on Return and when focus leaves, so a name is committed as a whole and not letter by
    // letter.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    return m_edit;
}

void NameComponent::setValue(const QVariant &value)
{
    if (!m_edit)
        return;
    const bool blocked = m_edit->blockSignals(true);
    m_edit->setText(value.toString());
    m_edit->blockSignals(blocked);
}

void NameComponent::setPlaceholderText(const QString &text)
{
    if (m_edit)
        m_edit->setPlaceholderText(text);
}

void NameComponent::selectAll()
{
    if (m_edit)
        m_edit->selectAll();
}

void TagNameComponent::commit()
{
    const auto tag = latestObject<Tag>(objectId);
    const QString name = value().toString();
    // editingFinished also comes without a change, so an equal name must not reach the undo stack.
    // The typed text is compared without its line feeds, and a tag that can no longer be found is
    // left alone.
    if (!tag || tag->id.name() == UserObjectId::withoutLineFeeds(name))
        return;
    pushCommand(propertyCommand<Tag, QString, const QString &>(
        "Set tag name", objectId, name, &Tag::setName, [](const Tag &t) { return t.id.name(); }, false));
}

void TagSetNameComponent::commit()
{
    const auto set = latestObject<TagSet>(objectId);
    const QString name = value().toString();
    // Same rule as for tag names: a missing set or an unchanged name pushes nothing.
    if (!set || set->id.name() == UserObjectId::withoutLineFeeds(name))
        return;
    pushCommand(propertyCommand<TagSet, QString, const QString &>(
        "Set tags name", objectId, name, &TagSet::setName, [](const TagSet &t) { return t.id.name(); }, false));
}

// Numbers.

QVariant NumberComponent::value() const
{
    return m_spin ? QVariant(uint(m_spin->value())) : QVariant();
}

QWidget *NumberComponent::createEditor()
{
    m_spin = new UserNumberSpinBox;
    m_spin->setRange(1, UserNumberSpinBox::MAXIMUM);
    // Waits for the end of editing, so the digits of 12 do not first commit a 1.
    connect(m_spin, &QSpinBox::editingFinished, this, [this] { commit(); });
    return wrapped(m_spin, 1);
}

void NumberComponent::setValue(const QVariant &value)
{
    if (!m_spin)
        return;
    const bool blocked = m_spin->blockSignals(true);
    // The loaded number goes into ownNumber as well as into the box; clearNumber() puts ownNumber
    // back to -1.
    m_spin->ownNumber = int(value.toUInt());
    m_spin->setValue(int(value.toUInt()));
    m_spin->blockSignals(blocked);
}

void NumberComponent::setNumberArray(Archive::ArrayId array)
{
    if (m_spin)
        m_spin->kind = int(array);
}

void NumberComponent::setNumberScope(Archive::ObjectId scope)
{
    // The box uses -1 for no scope, so INVALID_OBJECT is translated.
    if (m_spin)
        m_spin->scope = scope == Archive::INVALID_OBJECT ? -1 : int(scope);
}

// Detaches the box from its object and blanks it, with signals blocked so that emptying it commits
// nothing.
void NumberComponent::clearNumber()
{
    if (!m_spin)
        return;
    const bool blocked = m_spin->blockSignals(true);
    m_spin->unbind();
    m_spin->ownNumber = -1;
    m_spin->clear();
    m_spin->blockSignals(blocked);
}

void TagNumberComponent::retranslateUi()
{
    label->setText(tr("Number"));
}

void TagNumberComponent::commit()
{
    const auto tag = latestObject<Tag>(objectId);
    const quint32 number = value().toUInt();
    // Leaving the box without a change ends here. If the tag has 4 and the user types 7, the
    // command is pushed; should the push be refused, the 4 read above is put back.
    if (!tag || tag->id.number() == number)
        return;
    // A number another tag holds is refused; the box shows the tag's own.
    if (!pushCommand(std::make_unique<SetTagUserNumberCommand>(qint32(objectId), number)))
        setValue(tag->id.number());
}

// Colour.

TagSetColourComponent::TagSetColourComponent() : m_handler(new ColourPopoverHandler)
{
    // The handler exists from construction on, so value() and setValue() need no null check here,
    // unlike in components whose editor is made later.
    connect(m_handler, &ColourPopoverHandler::colourChanged, this, [this](quint32 argb) {
        if (!m_loading)
            commit(argb);
    });
}

TagSetColourComponent::~TagSetColourComponent()
{
    // The handler is created without a parent, so the component has to delete it.
    delete m_handler;
}

QVariant TagSetColourComponent::value() const
{
    return QVariant(uint(m_handler->colour()));
}

void TagSetColourComponent::retranslateUi()
{
    label->setText(tr("Colour"));
}

QWidget *TagSetColourComponent::createEditor()
{
    return wrapped(m_handler->button(), -1);
}

void TagSetColourComponent::setValue(const QVariant &value)
{
    // A flag is used instead of blocking the handler's signals, so other listeners still hear of
    // the loaded colour while commit() is skipped.
    m_loading = true;
    m_handler->setColour(value.toUInt());
    m_loading = false;
}

void TagSetColourComponent::commit(quint32 argb)
{
    pushCommand(propertyCommand<TagSet, quint32, quint32>("Set tag colour", objectId, argb, &TagSet::setColour,
                                                      [](const TagSet &t) { return t.colour; }, true));
}

// Description.

QVariant DescriptionComponent::value() const
{
    return m_edit ? QVariant(m_edit->toPlainText()) : QVariant();
}

void DescriptionComponent::retranslateUi()
{
    label->setText(tr("Description"));
    if (m_edit)
        m_edit->setPlaceholderText(tr("Enter description"));
}

QWidget *DescriptionComponent::createEditor()
{
    m_edit = new Tarnix::ShrinkWrappedTextEdit;
    m_edit->setMinimumLines(1);
    m_edit->setMaximumLines(5);
    // Pasted formatting is dropped, in line with value(), which returns plain text only.
    m_edit->setAcceptRichText(false);
    // Tab leaves the box, which also triggers the commit on focus loss.
    m_edit->setTabChangesFocus(true);
    // The filter catches the loss of focus, so the text is committed once per visit and not per
    // keystroke.
    m_edit->installEventFilter(this);
    return m_edit;
}

void DescriptionComponent::setValue(const QVariant &value)
{
    if (!m_edit)
        return;
    const bool blocked = m_edit->blockSignals(true);
    m_edit->setPlainText(value.toString());
    m_edit->blockSignals(blocked);
}

bool DescriptionComponent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        commit();
    // The event is passed on, since swallowing FocusOut would keep the text edit from handling its
    // own loss of focus.
    return FormComponent::eventFilter(watched, event);
}

void DescriptionComponent::commit()
{
    pushCommand(propertyCommand<CustomTagSet, QString, const QString &>(
        "Set tag description", objectId, value().toString(), &CustomTagSet::setDescription,
        [](const CustomTagSet &t) { return t.description; }, true));
}

// Update time.

QVariant TimeOfDayComponent::value() const
{
    return m_edit ? QVariant(m_edit->time()) : QVariant();
}

void TimeOfDayComponent::retranslateUi()
{
    label->setText(tr("Time of day to update the current tag"));
}

QWidget *TimeOfDayComponent::createEditor()
{
    m_edit = new QTimeEdit;
    // timeChanged fires for each changed section, so setting hours and then minutes pushes two
    // commands.
    connect(m_edit, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        pushCommand(std::make_unique<SetTagSetUpdateTimeCommand>(qint32(objectId), time));
    });
    return wrapped(m_edit, 1, false);
}

void TimeOfDayComponent::setValue(const QVariant &value)
{
    if (!m_edit)
        return;
    const bool blocked = m_edit->blockSignals(true);
    m_edit->setTime(value.toTime());
    m_edit->blockSignals(blocked);
}

// Astronomical or fixed start.

AstroOrActualTimeComponent::AstroOrActualTimeComponent(int mode) : m_mode(mode) {}

QWidget *AstroOrActualTimeComponent::createEditor()
{
    m_events = new QComboBox;
    // Modes 0 to 2 choose which events are offered and in what order; any other mode offers only
    // the fixed time.
    const std::vector<int> order =
        m_mode >= 0 && m_mode <= 2 ? astronomicalChoiceOrder(m_mode) : std::vector<int>{AstroOrActualTimeTag::FixedTime};
    for (int index : order)
        m_events->addItem(QString(), index);
    m_offset = new QSpinBox;
    m_offset->setRange(-60, 60);
    m_time = new QTimeEdit;
    m_stack = new QStackedWidget;
    m_offsetLabel = new QLabel;

    auto *timePage = new QWidget;
    auto *timeRow = new QHBoxLayout(timePage);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->addWidget(m_time);
    timeRow->addStretch(1);
    auto *offsetPage = new QWidget;
    auto *offsetRow = new QHBoxLayout(offsetPage);
    offsetRow->setContentsMargins(0, 0, 0, 0);
    offsetRow->addWidget(m_offsetLabel);
    offsetRow->addWidget(m_offset);
    offsetRow->addStretch(1);
    // refresh() relies on this order: page 0 is the fixed time, page 1 the offset.
    m_stack->addWidget(timePage);
    m_stack->addWidget(offsetPage);

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_events);
    layout->addWidget(m_stack);
    layout->addStretch(0);
    row->setFocusProxy(m_events);

    connect(m_events, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The page is not switched here. That happens in refresh(), which the owner calls when the
        // tag has changed.
        pushCommand(std::make_unique<SetTagAstronomicalEventCommand>(qint32(objectId),
                                                                     quint8(m_events->itemData(index).toInt())));
        emit valueChanged();
    });
    connect(m_offset, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int minutes) {
        pushCommand(std::make_unique<SetTagAstroOffsetCommand>(qint32(objectId), minutes));
        emit valueChanged();
    });
    connect(m_time, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        // A refused time is not announced, so listeners are not told of a start the tag did not
        // take.
        if (pushCommand(std::make_unique<SetTagActualTimeCommand>(qint32(objectId), time)))
            emit valueChanged();
    });
    return row;
}

void AstroOrActualTimeComponent::retranslateUi()
{
    if (m_events) {
        for (int i = 0; i < m_events->count(); ++i) {
            const int index = m_events->itemData(i).toInt();
            // An index outside the name table leaves the item's text as it is.
            if (index >= 0 && size_t(index) < AstronomicalEventNames.size())
                m_events->setItemText(
                    i, QCoreApplication::translate("QObject", AstronomicalEventNames[size_t(index)].name.toUtf8()));
        }
    }
    if (m_offsetLabel)
        m_offsetLabel->setText(tr("Offset"));
    if (m_offset)
        m_offset->setSuffix(tr("min"));
    updateCaption();
}

// Loads the tag into the editors. If the tag cannot be found they keep what they showed, and only
// the caption is renewed.
void AstroOrActualTimeComponent::refresh()
{
    if (!m_events)
        return;
    // All three are blocked because each of them pushes a command on change; loading would
    // otherwise write the tag back to itself.
    const bool eventsBlocked = m_events->blockSignals(true);
    const bool timeBlocked = m_time->blockSignals(true);
    const bool offsetBlocked = m_offset->blockSignals(true);
    if (const auto tag = latestObject<AstroOrActualTimeTag>(objectId)) {
        const int item = m_events->findData(int(tag->astroType()));
        // findData() gives -1 for an event this mode does not offer, and the selection then stays
        // as it was.
        if (item >= 0 && item != m_events->currentIndex())
            m_events->setCurrentIndex(item);
        const bool fixed = tag->astroType() == AstroOrActualTimeTag::FixedTime;
        m_stack->setCurrentIndex(fixed ? 0 : 1);
        // Only the field on the visible page is loaded; the hidden one keeps its earlier value.
        if (fixed)
            m_time->setTime(tag->getActualTime());
        else
            m_offset->setValue(tag->getAstroOffset());
    }
    m_events->blockSignals(eventsBlocked);
    m_time->blockSignals(timeBlocked);
    m_offset->blockSignals(offsetBlocked);
    updateCaption();
}

void AstroOrActualTimeComponent::setShowTagName(bool show)
{
    if (show == m_showTagName)
        return;
    m_showTagName = show;
    updateCaption();
}

// Reads the tag's name on each call, so it must run again after objectId or the name changes;
// refresh() sees to that. A tag named Dusk gives "Dusk starts at".
void AstroOrActualTimeComponent::updateCaption()
{
    if (!label)
        return;
    if (m_showTagName)
        label->setText(tr("%1 starts at").arg(DisplayNames::tagName(qint32(objectId))));
    else
        label->setText(tr("Start time"));
}

// Built from the editors and not from the stored tag, so a listener to valueChanged gets what is
// on screen. With no editors yet it gives midnight.
TimeSortKey AstroOrActualTimeComponent::astroTime() const
{
    const int kind = m_events ? m_events->currentData().toInt() : int(AstroOrActualTimeTag::FixedTime);
    if (kind == AstroOrActualTimeTag::FixedTime)
        return TimeSortKey::fromTime(m_time ? m_time->time() : QTime(0, 0));
    Scheduling::AstroTime time;
    time.kind = Scheduling::astroTypeFromTag(quint8(kind));
    // The box holds minutes and the sort key wants seconds: 30 minutes before the event is -30 and
    // becomes -1800.
    time.offset = qint64(m_offset ? m_offset->value() : 0) * 60;
    return TimeSortKey::fromAstroTime(time);
}
