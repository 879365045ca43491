/*
 * Lets the user give each scene a number or each tag a level, and stores these in the transform's
 * definition. Two identity proxies lay the assigned value over the scene and tag models under one
 * extra role, and the delegates print it beside the name. The list widget turns keys, double
 * clicks and tool bar actions into a request to open an input dialog or to clear. The dialog's
 * result returns through its finished signal to assignToSelection(), and from there to the proxy's
 * assign(). loadTransform() has to supply a definition first: without one the proxies store
 * nothing and the list is disabled.
 */
#include "orbisk/helpers/configure_integrations/transforms/assigned_value_transform_widgets.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_overlay_widget.h"

#include "lx_gui/models/tag_model.h"

#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

// ---- The value each row is given

namespace {

// Two absent values are the same, and an absent one differs from any present one, 0 included.
// Doubles are compared exactly.
template <class Value> bool sameValue(const std::optional<Value> &a, const std::optional<Value> &b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// One dataChanged over the whole model for the value role.
void announce(QAbstractItemModel *model, int role)
{
    // An empty model has no first or last index to name, so it sends nothing.
    const int rows = model->rowCount();
    if (rows > 0)
        emit model->dataChanged(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1), {role});
}

} // namespace

QVariant SceneNumberProxyModel::data(const QModelIndex &index, int role) const
{
    // Other roles, and this one too while there is no definition, are answered by the source
    // model.
    if (role != AssignedValueRole || !index.isValid() || !m_transform)
        return QIdentityProxyModel::data(index, role);
    // Scenes keep their id under UserRole + 1, whereas tags keep theirs under UserRole. A scene
    // without a number yields an invalid QVariant, which the delegate and commonValue() read as
    // unassigned.
    const auto number = m_transform->numberOf(index.data(Qt::UserRole + 1).toUInt());
    return number ? QVariant(*number) : QVariant();
}

bool SceneNumberProxyModel::store(const QModelIndex &index, const QVariant &value)
{
    // Callers must have checked m_transform, as it is dereferenced here without a test.
    const quint32 scene = index.data(Qt::UserRole + 1).toUInt();
    const std::optional<qint32> before = m_transform->numberOf(scene);
    // Signed, as the definition stores it: a negative number in range stays negative.
    const std::optional<qint32> wanted = value.isValid() ? std::optional<qint32>(value.toInt()) : std::nullopt;
    // Returning early on an equal value spares the views a needless update.
    if (sameValue(before, wanted))
        return false;
    if (wanted)
        m_transform->setNumber(scene, *wanted);
    else
        m_transform->removeScene(scene);
    // Reads the number back, because setNumber() may not have taken it: if the scene had 5 and
    // still has 5 afterwards, nothing changed and no signal is due.
    return !sameValue(before, m_transform->numberOf(scene));
}

bool SceneNumberProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // store() stands last so that it runs only with the right role, a valid index and a
    // definition. A store that changes nothing also ends in the base class.
    if (role != AssignedValueRole || !index.isValid() || !m_transform || !store(index, value))
        return QIdentityProxyModel::setData(index, value, role);
    announce(this, AssignedValueRole);
    return true;
}

bool SceneNumberProxyModel::assign(const QModelIndexList &indexes, const QVariant &value)
{
    if (!m_transform)
        return false;
    bool changed = false;
    // store() has to stand left of the ||. The other way round, the first change would make
    // changed true, and the remaining rows would be skipped without being stored.
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.model() == this)
            changed = store(index, value) || changed;
    // One signal for the whole batch instead of one for each row.
    if (changed)
        announce(this, AssignedValueRole);
    return changed;
}

Qt::ItemFlags SceneNumberProxyModel::flags(const QModelIndex &index) const
{
    // Values are entered through the dialog, so the views must not open an editor in the row;
    // setData() still works for code.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

void SceneNumberProxyModel::setTransform(std::shared_ptr<SceneNumberTransformDefinition> transform)
{
    // A new definition can change the value of every row. The reset also makes attached views drop
    // their selection.
    beginResetModel();
    m_transform = std::move(transform);
    endResetModel();
}

QVariant TagFractionProxyModel::data(const QModelIndex &index, int role) const
{
    if (role != AssignedValueRole || !index.isValid() || !m_transform)
        return QIdentityProxyModel::data(index, role);
    // Returned as a fraction, not a percentage; the delegate does the conversion.
    const auto level = m_transform->levelOf(index.data(Qt::UserRole).toUInt());
    return level ? QVariant(*level) : QVariant();
}

bool TagFractionProxyModel::store(const QModelIndex &index, const QVariant &value)
{
    // Tag sets are rows too; only tags take a level.
    if (!index.parent().isValid())
        return false;
    // The caller has made sure that m_transform is set, as in the scene version.
    const quint32 tag = index.data(Qt::UserRole).toUInt();
    const std::optional<double> before = m_transform->levelOf(tag);
    const std::optional<double> wanted = value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
    if (sameValue(before, wanted))
        return false;
    if (wanted)
        m_transform->setLevel(tag, *wanted);
    else
        m_transform->removeTag(tag);
    // Counts as a change without reading the level back, unlike the scene version.
    return true;
}

bool TagFractionProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != AssignedValueRole || !index.isValid() || !m_transform || !store(index, value))
        return QIdentityProxyModel::setData(index, value, role);
    // The range covers the rows beside this one, under the same tag set, and not the whole tree.
    emit dataChanged(index.siblingAtRow(0), index.siblingAtRow(rowCount(index.parent()) - 1), {AssignedValueRole});
    return true;
}

bool TagFractionProxyModel::assign(const QModelIndexList &indexes, const QVariant &value)
{
    if (!m_transform)
        return false;
    bool changed = false;
    // Remembers the parent of the last changed row, which bounds the signal below. The indexes of
    // one call should therefore lie in a single tag set, as they do in a list rooted at that set.
    QModelIndex parent;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.model() == this && store(index, value)) {
            changed = true;
            parent = index.parent();
        }
    if (changed)
        emit dataChanged(index(0, 0, parent), index(rowCount(parent) - 1, 0, parent), {AssignedValueRole});
    return changed;
}

Qt::ItemFlags TagFractionProxyModel::flags(const QModelIndex &index) const
{
    // Levels come from the dialog, so in-place editing is switched off here too.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

void TagFractionProxyModel::setTransform(std::shared_ptr<TagFractionTransformDefinition> transform)
{
    // Views answer a reset by dropping their root index as well as the selection, so a root has to
    // be set after this call.
    beginResetModel();
    m_transform = std::move(transform);
    endResetModel();
}

// ---- Their cards

namespace {

void showValue(CardStyle &card, const QString &text)
{
    card.flags |= CardStyle::ShowSubtitle;
    card.subtitlePlacement = CardStyle::Beside;
    card.subtitle = text;
}

} // namespace

SceneNumberItemDelegate::SceneNumberItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowSubtitle;
}

void SceneNumberItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    // Tests validity and not the number, so an assigned 0 is shown as 0 and not as unassigned.
    const QVariant value = index.data(SceneNumberProxyModel::AssignedValueRole);
    showValue(card, value.isValid() ? QString::number(value.toInt()) : tr("Unassigned"));
}

TagFractionItemDelegate::TagFractionItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowSubtitle;
}

void TagFractionItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const QVariant value = index.data(TagFractionProxyModel::AssignedValueRole);
    // Two decimals, like the input box: 0.5 is shown as 50.00%.
    showValue(card, value.isValid() ? QString::number(value.toDouble() * 100, 'f', 2) + QLatin1Char('%')
                                    : tr("Unassigned"));
}

// ---- The dialogs

namespace {

template <class Spin> void place(Spin *spin, InputDialogSelection selection)
{
    // The spin box keeps its line edit to itself, so it is found as a child object; the cursor
    // cases do nothing if there is none.
    QLineEdit *edit = spin->template findChild<QLineEdit *>();
    switch (selection) {
    case InputDialogSelection::SelectAll: spin->selectAll(); break;
    case InputDialogSelection::CursorAtStart:
        if (edit)
            edit->setCursorPosition(spin->prefix().size());
        break;
    case InputDialogSelection::CursorAtEnd:
        // The line edit's text includes the suffix, which has to be left behind the cursor: 25.00%
        // has 6 characters and a suffix of 1, so the cursor goes to 5.
        if (edit)
            edit->setCursorPosition(edit->text().size() - spin->suffix().size());
        break;
    }
}

QVBoxLayout *dialogLayout(LumekOverlayDialog *dialog, LumekHeaderLabel *header, QWidget *spin,
                          QDialogButtonBox *buttons)
{
    auto *layout = new QVBoxLayout(dialog->frame());
    layout->addWidget(header);
    layout->addWidget(spin);
    layout->addWidget(buttons);
    QWidget::setTabOrder(spin, buttons);
    // Lets setFocus() on the dialog land in the input box, which openValueDialog() relies on.
    dialog->setFocusProxy(spin);
    return layout;
}

} // namespace

void NumberInputDialog::SpinBox::clear()
{
    // The value is reset before the text is blanked, so the old number doesn't linger behind an
    // empty box. In the reverse order setValue() would write text into the box again.
    setValue(minimum());
    QSpinBox::clear();
}

NumberInputDialog::NumberInputDialog(QWidget *host)
    : TranslatableWidget<LumekOverlayDialog, Ui::NoForm>(host), m_header(new LumekHeaderLabel(frame())),
      m_spin(new SpinBox(frame())), m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                                                   frame()))
{
    dialogLayout(this, m_header, m_spin, m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    hide();
    retranslateUi();
}

void NumberInputDialog::setRange(int minimum, int maximum)
{
    // Also limits later setValue() calls, as a spin box clamps a value to its range.
    m_spin->setRange(minimum, maximum);
}

void NumberInputDialog::setValue(int value, InputDialogSelection selection)
{
    m_spin->setValue(value);
    // Comes after setValue(), which rewrites the text and would undo a selection or cursor
    // position.
    place(m_spin, selection);
}

void NumberInputDialog::setSubtitle(const QString &text)
{
    m_header->setSubtitle(text);
}

void NumberInputDialog::accept()
{
    // A cleared box holds the minimum as its value, so the text is what tells that nothing was
    // entered. The dialog then stays open and the box gets the focus back.
    if (m_spin->cleanText().isEmpty()) {
        m_spin->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Turns typed text that the box hasn't processed yet into its value before it is read.
    m_spin->interpretText();
    finish(m_spin->value());
}

void NumberInputDialog::retranslateUi()
{
    m_header->setTitle(tr("Enter a number"));
}

FractionInputDialog::PercentSpinBox::PercentSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // The box works in percent, while the dialog takes and returns fractions from 0 to 1.
    setRange(0, 100);
    setDecimals(2);
    setSuffix(QStringLiteral("%"));
}

void FractionInputDialog::PercentSpinBox::clear()
{
    // Minimum first and blank text second, for the same reason as in NumberInputDialog.
    setValue(minimum());
    QDoubleSpinBox::clear();
}

FractionInputDialog::FractionInputDialog(QWidget *host)
    : TranslatableWidget<LumekOverlayDialog, Ui::NoForm>(host), m_header(new LumekHeaderLabel(frame())),
      m_spin(new PercentSpinBox(frame())),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, frame()))
{
    dialogLayout(this, m_header, m_spin, m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    hide();
    retranslateUi();
}

void FractionInputDialog::setValue(double fraction, InputDialogSelection selection)
{
    // The box rounds to its two decimals: 0.33333 is shown as 33.33%, and accepting it unchanged
    // returns 0.3333.
    m_spin->setValue(fraction * 100);
    place(m_spin, selection);
    // The box always shows its decimals: after a typed digit the cursor
    // stays before them, or the next digit would land past the last one
    // allowed and be refused.
    if (selection == InputDialogSelection::CursorAtEnd)
        if (QLineEdit *edit = m_spin->findChild<QLineEdit *>()) {
            // Looks for the locale's own decimal sign, as the box formats with it. For 5.00% the
            // sign is at 1, so the cursor goes behind the 5 and a typed 0 makes it 50.00%.
            const int point = edit->text().indexOf(m_spin->locale().decimalPoint());
            if (point >= 0)
                edit->setCursorPosition(point);
        }
}

void FractionInputDialog::setSubtitle(const QString &text)
{
    m_header->setSubtitle(text);
}

void FractionInputDialog::accept()
{
    // cleanText() leaves out the suffix, so a box that shows just the percent sign counts as
    // empty.
    if (m_spin->cleanText().isEmpty()) {
        m_spin->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_spin->interpretText();
    // Undoes the factor of setValue(): 25.00% is returned as 0.25.
    finish(m_spin->value() / 100);
}

void FractionInputDialog::retranslateUi()
{
    m_header->setTitle(tr("Enter a level"));
}

// ---- The list with its actions and keys

AssignedValueListWidget::AssignedValueListWidget(QWidget *parent)
    : IntegrationTransformPropertiesWidget(parent), m_edit(new QAction(this)), m_clear(new QAction(this)),
      m_subtitle(new LumekSubtitleLabel(this)), m_list(new QListView(this))
{
    // Both actions need a selection; updateActions() enables them when there is one.
    m_edit->setEnabled(false);
    m_clear->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle);
    auto *toolBar = new QToolBar(this);
    auto *spacer = new QWidget(toolBar);
    // The expanding spacer pushes the actions to the far end of the tool bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addAction(m_edit);
    toolBar->addAction(m_clear);
    layout->addWidget(toolBar);
    layout->addWidget(m_list, 1);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click and the Enter key open the dialog here, so the view mustn't react with an
    // editor of its own.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_list);
    // The list is the focus proxy and receives the keys, so they have to be caught there.
    m_list->installEventFilter(this);
    connect(m_edit, &QAction::triggered, this, [this] { openForSelection(); });
    connect(m_clear, &QAction::triggered, this, [this] { clearSelection(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { openForRow(i); });
    updateActionIcons();
}

void AssignedValueListWidget::setUpList(QAbstractItemModel *model, QAbstractItemDelegate *delegate)
{
    // setModel() creates the selection model, so the connection below has to follow it; setting
    // another model later would leave that connection behind on the old one.
    m_list->setModel(model);
    // The view doesn't take ownership of a delegate; the subclasses parent theirs to the list.
    m_list->setItemDelegate(delegate);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AssignedValueListWidget::updateActions);
}

void AssignedValueListWidget::updateActions()
{
    // Copes with a list that has no model yet, and so no selection model.
    const bool any = m_list->selectionModel() && m_list->selectionModel()->hasSelection();
    m_edit->setEnabled(any);
    m_clear->setEnabled(any);
}

void AssignedValueListWidget::updateActionIcons()
{
    m_edit->setIcon(themeIcon(QStringLiteral("edit")));
    m_clear->setIcon(themeIcon(QStringLiteral("delete")));
}

bool AssignedValueListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress)
        return IntegrationTransformPropertiesWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // A typed digit opens the dialog with it: Key_7 passes 7. The event is consumed, so the list
    // doesn't start its search by typing.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        openForDigit(key - Qt::Key_0);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is consumed even without a selection, in which case it does nothing.
        if (m_list->selectionModel()->hasSelection())
            openForSelection();
        return true;
    }
    // Both keys do the same as the clear action.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        clearSelection();
        return true;
    }
    // Other keys, such as the arrows, go on to the list.
    return false;
}

void AssignedValueListWidget::changeEvent(QEvent *event)
{
    // The icons depend on the theme, so they are fetched again; the base class gets the event as
    // well.
    if (event->type() == QEvent::StyleChange)
        updateActionIcons();
    IntegrationTransformPropertiesWidget::changeEvent(event);
}

// ---- Scene numbers

namespace {

// Absent when a row has no value or two values differ.
template <class Value, class Proxy>
std::optional<Value> commonValue(const QModelIndexList &selection, Value (*convert)(const QVariant &))
{
    // Rows with 3 and 3 give 3; 3 and 4, or 3 and an unassigned row, give nothing. An empty
    // selection gives nothing either.
    std::optional<Value> held;
    for (const QModelIndex &index : selection) {
        const QVariant value = index.data(Proxy::AssignedValueRole);
        if (!value.isValid())
            return std::nullopt;
        const Value v = convert(value);
        if (held && *held != v)
            return std::nullopt;
        held = v;
    }
    return held;
}

int toInt(const QVariant &v) { return v.toInt(); }
double toDouble(const QVariant &v) { return v.toDouble(); }

// Shown with the value (the cursor after a typed digit, else all selected)
// or empty; a dialog already open keeps its entry.
template <class Dialog, class Value, class Subtitle>
void openValueDialog(Dialog *dialog, const QListView *list, const std::optional<Value> &start, bool typed,
                     const Subtitle &subtitle)
{
    // The result is assigned to the selection, so without one there is nothing to ask for.
    if (dialog->isVisible() || !list->selectionModel()->hasSelection())
        return;
    // Without a start value the box is cleared, or it would still show the entry of the last
    // opening.
    if (start)
        dialog->setValue(*start, typed ? InputDialogSelection::CursorAtEnd : InputDialogSelection::SelectAll);
    else
        dialog->clearValue();
    // Passed as a callable, so the text is composed only if the dialog really opens.
    dialog->setSubtitle(subtitle());
    dialog->show();
    dialog->setFocus(Qt::OtherFocusReason);
}

QString productName()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace

SceneNumberTransformWidget::SceneNumberTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : AssignedValueListWidget(parent), m_scenes(new SceneFilterModel(this)), m_proxy(new SceneNumberProxyModel(this)),
      m_dialog(new NumberInputDialog(overlayHostWindow(parent ? parent : this)))
{
    // Rows pass from the engine's scene model through the filter to the proxy, and then to the
    // list.
    m_scenes->setSourceModel(engine->sceneModel());
    m_scenes->setFilterObject(-1);
    m_proxy->setSourceModel(m_scenes);
    setUpList(m_proxy, new SceneNumberItemDelegate(m_list));
    // An invalid result assigns nothing, so closing without a value can't erase numbers. The focus
    // returns to the list either way, ready for the next key.
    connect(m_dialog, &LumekOverlayDialog::finished, this, [this](const QVariant &result) {
        if (result.isValid())
            assignToSelection(result);
        m_list->setFocus(Qt::OtherFocusReason);
    });
    retranslateUi();
}

void SceneNumberTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    auto definition = std::dynamic_pointer_cast<SceneNumberTransformDefinition>(editor->transform());
    // The scenes are those of the binding's source, while the advance transforms take theirs from
    // the target.
    const Archive::ObjectId space = integrationKeyObject(editor->binding().source, IntegrationSpacesArray);
    // Stands for no space when the binding's source names none, as set in the constructor.
    m_scenes->setFilterObject(space != Archive::INVALID_OBJECT ? qint32(space) : -1);
    m_proxy->setTransform(definition);
    // The allowed numbers belong to the definition; without one the old range stays, but the list
    // is disabled.
    if (definition)
        m_dialog->setRange(definition->minimum, definition->maximum);
    m_list->setEnabled(bool(definition));
    // Needed because the proxy's reset clears the selection without a selectionChanged signal,
    // which would leave the actions enabled.
    updateActions();
}

void SceneNumberTransformWidget::assignToSelection(const QVariant &value)
{
    // An invalid value removes the numbers of the selected scenes, as store() treats it as absent.
    m_proxy->assign(m_list->selectionModel()->selectedIndexes(), value);
}

std::optional<int> SceneNumberTransformWidget::commonNumber() const
{
    return commonValue<int, SceneNumberProxyModel>(m_list->selectionModel()->selectedIndexes(), toInt);
}

void SceneNumberTransformWidget::openNumberDialog(std::optional<int> start, bool typed)
{
    openValueDialog(m_dialog, m_list, start, typed, [this] { return dialogSubtitle(); });
}

QString SceneNumberTransformWidget::dialogSubtitle() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    // A single scene is named; for several the text stays general.
    if (selected.size() == 1)
        return tr("Assign a number to %1.")
            .arg(DisplayNames::sceneName(qint32(selected.first().data(Qt::UserRole + 1).toUInt())));
    return tr("Assign a number to the selected scenes.");
}

void SceneNumberTransformWidget::editSelection()
{
    // Opens with the number the selected scenes share, marked for overwriting, or empty if they
    // differ.
    openNumberDialog(commonNumber(), false);
}

void SceneNumberTransformWidget::openForRow(const QModelIndex &index)
{
    // The start value comes from the row that was double-clicked, but the result goes to the whole
    // selection.
    const QVariant value = index.data(SceneNumberProxyModel::AssignedValueRole);
    openNumberDialog(value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt, false);
}

void SceneNumberTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Assign a number to a project scene."));
    setActionTexts(m_edit, tr("Edit"),
                   tr("Modify the DALI scene number associated with the selected %1 scenes").arg(productName()));
    setActionTexts(m_clear, tr("Clear"),
                   tr("Remove DALI scene assignment from selected %1 scenes").arg(productName()));
}

// ---- Tag levels

TagFractionTransformWidget::TagFractionTransformWidget(LumekAppEngine *engine, QWidget *parent)
    : AssignedValueListWidget(parent), m_proxy(new TagFractionProxyModel(this)),
      m_dialog(new FractionInputDialog(overlayHostWindow(parent ? parent : this)))
{
    // The tag model is a tree with tag sets at the top and tags below, so no filter is needed: the
    // list's root index picks the set.
    m_proxy->setSourceModel(engine->tagModel());
    setUpList(m_proxy, new TagFractionItemDelegate(m_list));
    connect(m_dialog, &LumekOverlayDialog::finished, this, [this](const QVariant &result) {
        if (result.isValid())
            assignToSelection(result);
        m_list->setFocus(Qt::OtherFocusReason);
    });
    retranslateUi();
}

void TagFractionTransformWidget::loadTransform(IntegrationBindingEditor *editor)
{
    auto definition = std::dynamic_pointer_cast<TagFractionTransformDefinition>(editor->transform());
    const Archive::ObjectId setId = integrationKeyObject(editor->binding().source, IntegrationTagSetsArray);
    // Null if the source isn't a TagModel; set is then invalid and the list stays unusable.
    auto *tags = qobject_cast<TagModel *>(m_proxy->sourceModel());
    const QModelIndex set = setId != Archive::INVALID_OBJECT && tags ? tags->indexForTagSet(setId) : QModelIndex();
    // Must precede setRootIndex(), since its reset makes the view forget the root. The index in
    // set belongs to the source model, which isn't reset, so it remains usable.
    m_proxy->setTransform(definition);
    // Without a tag set nothing is listed (the root would list the tag sets
    // themselves) and nothing can be stored against an id that is no tag.
    const bool usable = set.isValid() && definition;
    m_list->setRootIndex(usable ? m_proxy->mapFromSource(set) : QModelIndex());
    // rowCount() without a parent counts the top level, that is the tag sets.
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        m_list->setRowHidden(row, !usable);
    m_list->setEnabled(usable);
    // As for scenes, the reset dropped the selection without a signal.
    updateActions();
}

void TagFractionTransformWidget::assignToSelection(const QVariant &value)
{
    m_proxy->assign(m_list->selectionModel()->selectedIndexes(), value);
}

std::optional<double> TagFractionTransformWidget::commonLevel() const
{
    // Levels are compared exactly, so two tags that look alike at two decimals can still open an
    // empty dialog.
    return commonValue<double, TagFractionProxyModel>(m_list->selectionModel()->selectedIndexes(), toDouble);
}

void TagFractionTransformWidget::openLevelDialog(std::optional<double> start, bool typed)
{
    openValueDialog(m_dialog, m_list, start, typed, [this] { return dialogSubtitle(); });
}

QString TagFractionTransformWidget::dialogSubtitle() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    // The tag's id is under UserRole, and not one higher as for scenes.
    if (selected.size() == 1)
        return tr("Assign a level to %1.").arg(DisplayNames::tagName(qint32(selected.first().data(Qt::UserRole).toUInt())));
    return tr("Assign a level to the selected tags.");
}

void TagFractionTransformWidget::editSelection()
{
    openLevelDialog(commonLevel(), false);
}

void TagFractionTransformWidget::openForRow(const QModelIndex &index)
{
    // As for scenes, the clicked row gives just the start value, and the selection receives the
    // result.
    const QVariant value = index.data(TagFractionProxyModel::AssignedValueRole);
    openLevelDialog(value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt, false);
}

void TagFractionTransformWidget::retranslateUi()
{
    m_subtitle->setText(tr("Assign levels to the tags."));
    setActionTexts(m_edit, tr("Edit"), tr("Modify the intensity level associated with the selected tags"));
    setActionTexts(m_clear, tr("Clear"), tr("Remove intensity level assignment from selected tags"));
}
