/*
 * Lets the user number fixtures, either by position from a start corner and a direction or one at
 * a time on a properties page. The popover content turns two segmented controls and a first number
 * into one setOrders call on FixtureOrderEditor and then closes; the context tool bar opens it
 * through an action and adds the editor's step actions. The page follows a property model through
 * onValueChanged and onFlagsChanged, but writes back through the editor, not the model. Icons are
 * made again on a style change, and the direction icons also follow the chosen corner.
 */
#include "orbisk/widgets/fixture_order_widgets.h"
#include "orbisk/widgets/spin_box_edits.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/popover_widget_action.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Callers wrap the text in QT_TRANSLATE_NOOP with this same context, because lupdate collects
// literals from the source and cannot see a text that arrives here as a variable.
QString shortcutTr(const char *text) { return QCoreApplication::translate("FixtureOrderShortcutWidget", text); }

// Start corners by their edge flags (1 top, 2 left, 4 bottom, 8 right).
const std::pair<int, const char *> cornerIcons[] = {
    {3, "start_corner_top_left"},
    {9, "start_corner_top_right"},
    {6, "start_corner_bottom_left"},
    {12, "start_corner_bottom_right"},
};
// These values become the data of the direction segments, and updateDirectionIcons switches on
// them. An order added here without a case there would keep its empty icon.
const int directionOrders[] = {FixtureOrderEditor::RasterRows, FixtureOrderEditor::RasterColumns,
                               FixtureOrderEditor::SnakeRows, FixtureOrderEditor::SnakeColumns};
// Holds the eight names that updateDirectionIcons picks from. A name picked there but absent here
// would go through operator[], which inserts a null icon instead of failing.
const char *const directionIconFiles[] = {"scan_order_down",       "scan_order_down_up", "scan_order_left",
                                          "scan_order_left_right", "scan_order_right",   "scan_order_right_left",
                                          "scan_order_up",         "scan_order_up_down"};

// A value that does not convert, such as an invalid QVariant, becomes 0. As a corner, 0 matches no
// entry of cornerIcons and counts as neither top nor left.
int intOf(const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

// A theme without the picture leaves the segment without an icon.
QIcon shortcutIcon(const QString &name, const QWidget *widget)
{
    const QString path = themeIconPath(name);
    if (!QFile::exists(path))
        return QIcon();
    // The palette is read at this moment, so the icon does not follow a later change of style;
    // loadIcons has to make a new one.
    return LumekStyle::themedIcon(path, widget->palette(), FixtureOrderShortcutWidget::IconSize);
}

} // namespace

// Creates the controls first and fills in icons and texts last, since loadIcons and retranslateUi
// use the controls without null checks. A null editor is accepted: commit() then does no more than
// close the popover.
FixtureOrderShortcutWidget::FixtureOrderShortcutWidget(FixtureOrderEditor *editor, QWidget *parent)
    : TranslatableWidget(parent), m_editor(editor)
{
    m_title = new QLabel(this);
    m_title->setFont(LumekStyle::bodyFont());
    m_cornerLabel = new QLabel(this);
    m_directionLabel = new QLabel(this);
    m_firstNumberLabel = new QLabel(this);
    m_corner = new Tarnix::SegmentedControl(this);
    // The segments start with a null icon and carry their corner flags as data. loadIcons finds
    // the picture by that data, so the order of the segments can change freely.
    for (const auto &corner : cornerIcons)
        m_corner->addIconSegment(QIcon(), corner.first);
    m_direction = new Tarnix::SegmentedControl(this);
    for (int order : directionOrders)
        m_direction->addIconSegment(QIcon(), order);
    for (Tarnix::SegmentedControl *control : {m_corner, m_direction}) {
        control->setIconSize(QSize(IconSize, IconSize));
        // Selects top left (3) and RasterRows, the first entries of the two tables. It comes
        // before the connect below, so updateDirectionIcons does not run while m_directionIcons is
        // still empty.
        control->setCurrentIndex(0);
    }
    m_firstNumber = new QSpinBox(this);
    // The minimum of 1 also keeps the cast to unsigned in commit() from wrapping.
    m_firstNumber->setRange(1, 2000);
    m_commit = new QToolButton(this);
    m_commit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_corner, &Tarnix::SegmentedControl::currentIndexChanged, this,
            &FixtureOrderShortcutWidget::updateDirectionIcons);
    connect(m_commit, &QToolButton::clicked, this, &FixtureOrderShortcutWidget::commit);
    const int toolBarIcon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    m_commit->setIconSize(QSize(toolBarIcon, toolBarIcon));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_cornerLabel);
    layout->addWidget(m_corner, 0, Qt::AlignLeft);
    layout->addWidget(m_directionLabel);
    layout->addWidget(m_direction, 0, Qt::AlignLeft);
    layout->addWidget(m_firstNumberLabel);
    layout->addWidget(m_firstNumber, 0, Qt::AlignLeft);
    layout->addWidget(m_commit, 0, Qt::AlignRight);
    loadIcons();
    retranslateUi();
}

void FixtureOrderShortcutWidget::retranslateUi()
{
    m_title->setText(shortcutTr(QT_TRANSLATE_NOOP("FixtureOrderShortcutWidget",
                                                  "Set the fixture order based on their positions")));
    m_cornerLabel->setText(shortcutTr(QT_TRANSLATE_NOOP("FixtureOrderShortcutWidget", "Select the start corner")));
    m_directionLabel->setText(shortcutTr(QT_TRANSLATE_NOOP("FixtureOrderShortcutWidget", "Select the direction")));
    m_firstNumberLabel->setText(shortcutTr(QT_TRANSLATE_NOOP("FixtureOrderShortcutWidget", "Set the first number")));
    m_commit->setText(shortcutTr(QT_TRANSLATE_NOOP("FixtureOrderShortcutWidget", "Commit")));
    m_commit->setToolTip(shortcutTr(QT_TRANSLATE_NOOP("FixtureOrderShortcutWidget", "Commit the fixture order")));
}

// Matches corner segments to pictures by their data, then rebuilds the cache of direction icons.
// It can run again at any time after the segments exist, as it replaces icons and adds no
// segments.
void FixtureOrderShortcutWidget::loadIcons()
{
    for (int i = 0; i < m_corner->count(); ++i) {
        const int corner = intOf(m_corner->segmentData(i));
        for (const auto &entry : cornerIcons)
            if (entry.first == corner)
                m_corner->setSegmentIcon(i, shortcutIcon(QLatin1String(entry.second), this));
    }
    // The cache is refilled before updateDirectionIcons reads it; the other way round, the
    // segments would keep the pictures of the previous style.
    m_directionIcons.clear();
    for (const char *name : directionIconFiles)
        m_directionIcons[QLatin1String(name)] = shortcutIcon(QLatin1String(name), this);
    updateDirectionIcons();
    m_commit->setIcon(themeIcon(QStringLiteral("commit")));
}

// Gives each direction the picture that fits the start corner. Corner 9 (top right) has top set
// and left clear, so RasterRows gets scan_order_left, RasterColumns scan_order_down, SnakeRows
// scan_order_left_right and SnakeColumns scan_order_up_down. Corner 3 (top left) gives
// scan_order_right, scan_order_down, scan_order_right_left and scan_order_down_up.
void FixtureOrderShortcutWidget::updateDirectionIcons()
{
    const int corner = intOf(m_corner->currentData());
    // Bottom and right need no test of their own: each corner in cornerIcons sets exactly one of
    // top (1) and bottom (4), and one of left (2) and right (8).
    const bool top = corner & 1;
    const bool left = corner & 2;
    for (int i = 0; i < m_direction->count(); ++i) {
        const int order = intOf(m_direction->segmentData(i));
        const char *name = nullptr;
        switch (order) {
        case FixtureOrderEditor::RasterRows: name = left ? "scan_order_right" : "scan_order_left"; break;
        case FixtureOrderEditor::RasterColumns: name = top ? "scan_order_down" : "scan_order_up"; break;
        // The test holds for corners 9 and 6 and fails for 3 and 12, so diagonally opposite
        // corners share the same snake pictures.
        case FixtureOrderEditor::SnakeRows: name = top != left ? "scan_order_left_right" : "scan_order_right_left"; break;
        case FixtureOrderEditor::SnakeColumns: name = top != left ? "scan_order_up_down" : "scan_order_down_up"; break;
        // Skips the rest of the loop body, so name is not null where it is used below.
        default: continue;
        }
        // Recorded next to the icon so that directionIconNames() can tell which picture a segment
        // shows.
        m_directionNames[order] = QLatin1String(name);
        m_direction->setSegmentIcon(i, m_directionIcons[QLatin1String(name)]);
    }
}

// Untouched controls give setOrders(3, RasterRows, 1). The popover closes even when there is no
// editor to number anything.
void FixtureOrderShortcutWidget::commit()
{
    if (m_editor)
        m_editor->setOrders(intOf(m_corner->currentData()), intOf(m_direction->currentData()),
                            unsigned(m_firstNumber->value()));
    PopoverWidget::closePopovers(this);
}

void FixtureOrderShortcutWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    QWidget::changeEvent(event);
}

void FixtureOrderShortcutWidget::showEvent(QShowEvent *event)
{
    // Every opening starts from 1, keeping the last corner and direction.
    m_corner->setFocus(Qt::OtherFocusReason);
    m_firstNumber->setValue(1);
    QWidget::showEvent(event);
}

// --- The context tool bar.

FixtureOrderEditorContextWidget::FixtureOrderEditorContextWidget(LumekAppEngine *engine, QWidget *parent)
    : FixtureOrderEditorContextWidget(engine->fixtureOrderEditor(), parent)
{
}

FixtureOrderEditorContextWidget::FixtureOrderEditorContextWidget(FixtureOrderEditor *editor, QWidget *parent)
    : TranslatableWidget(parent)
{
    setObjectName(QStringLiteral("FixtureOrderEditorContextWidget"));
    // Made without a parent, so the unique_ptr is its owner from the start and can decide when it
    // goes.
    m_ownedAction = std::make_unique<PopoverWidgetAction>();
    m_action = m_ownedAction.get();
    m_action->setPopoverEdge(Qt::TopEdge);
    // A hidden child until the popover takes it; the popover gives it back
    // when it closes, so it goes with this widget.
    m_shortcut = new FixtureOrderShortcutWidget(editor, this);
    // Without an explicit hide, Qt would show this child together with its parent, on top of the
    // tool bar.
    m_shortcut->hide();
    m_action->setWidget(m_shortcut);
    auto *bar = new QToolBar(this);
    bar->addAction(m_action);
    bar->addSeparator();
    // Without an editor the bar still offers the topology popover, but no step buttons.
    if (editor) {
        bar->addAction(editor->decrementAction());
        bar->addAction(editor->incrementAction());
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addStretch(1);
    m_action->setIcon(themeIcon(QStringLiteral("magic_wand")));
    retranslateUi();
}

FixtureOrderEditorContextWidget::~FixtureOrderEditorContextWidget()
{
    // The tool bar's button goes with the action; the popover content after.
    m_ownedAction.reset();
}

void FixtureOrderEditorContextWidget::retranslateUi()
{
    setActionTexts(m_action,
                   QCoreApplication::translate("FixtureOrderEditorContextWidget", "Topology tools..."),
                   QCoreApplication::translate("FixtureOrderEditorContextWidget",
                                               "Automatically create the fixture order based on their position on "
                                               "the canvas"));
}

void FixtureOrderEditorContextWidget::changeEvent(QEvent *event)
{
    // Renews just the icon of the tool bar action; the popover content reloads its own pictures in
    // its own changeEvent.
    if (event->type() == QEvent::StyleChange)
        m_action->setIcon(themeIcon(QStringLiteral("magic_wand")));
    QWidget::changeEvent(event);
}

// --- The properties-panel page.

FixtureOrderWidget::FixtureOrderWidget(FixtureOrderEditor *editor, Tarnix::AbstractPropertyModel *fixtureModel,
                                       QWidget *parent)
    : PropertiesView(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("FixtureOrderWidget"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Takes the member pointer by reference, so one call both creates the label and stores it in
    // the member.
    auto caption = [this](QLabel *&label) {
        label = new QLabel(this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    caption(m_nameCaption);
    caption(m_numberCaption);
    caption(m_orderCaption);
    m_name = new QLabel(this);
    // A fixture's name is text the user typed, never markup.
    m_name->setTextFormat(Qt::PlainText);
    m_number = new QLabel(this);
    m_order = new QSpinBox(this);
    m_order->setRange(1, 2000);
    grid->addWidget(m_nameCaption, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_numberCaption, 1, 0);
    grid->addWidget(m_number, 1, 1);
    grid->addWidget(m_orderCaption, 2, 0);
    grid->addWidget(m_order, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    // The first callback uses m_editor without a test, because the edits object exists only when
    // the editor does. Without it, a number typed in the box is not passed on.
    if (editor) {
        // Passing through an empty box over several orders numbers
        // nothing.
        m_orderEdits = new SpinBoxEdits(
            m_order, [this] { m_editor->setOrderNumber(unsigned(m_order->value())); },
            [this] { showOrder(m_shownOrder); });
        // Either action may be null and is then left out.
        for (QAction *action : {editor->commitAction(), editor->cancelAction()})
            if (action)
                addLeadingAction(action);
    }
    if (fixtureModel) {
        connect(fixtureModel, &AbstractPropertyModel::valueChanged, this, &FixtureOrderWidget::onValueChanged);
        connect(fixtureModel, &AbstractPropertyModel::flagsChanged, this,
                [this](int id, AbstractPropertyModel::Flags flags) { onFlagsChanged(id, uint(flags)); });
        // The signals report later changes only, so the current state is fetched once here. By now
        // the labels, the box and m_orderEdits exist, which the two handlers rely on.
        for (int id : {FixturePropertyModel::Name, FixturePropertyModel::Number, FixturePropertyModel::OrderNumber}) {
            onValueChanged(id, fixtureModel->value(id));
            onFlagsChanged(id, uint(fixtureModel->flags(id)));
        }
    }
    retranslateUi();
}

// std::exchange clears the member before the object is deleted, so a showOrder call made during
// the deletion finds null and skips it.
FixtureOrderWidget::~FixtureOrderWidget()
{
    // The order box may lose the focus on its way out; the editor must not
    // hear of it.
    delete std::exchange(m_orderEdits, nullptr);
}

void FixtureOrderWidget::retranslateUi()
{
    m_nameCaption->setText(QCoreApplication::translate("FixtureOrderWidget", "Name"));
    m_numberCaption->setText(QCoreApplication::translate("FixtureOrderWidget", "Number"));
    m_orderCaption->setText(QCoreApplication::translate("FixtureOrderWidget", "Order number"));
}

void FixtureOrderWidget::onValueChanged(int id, const QVariant &value)
{
    switch (id) {
    case FixturePropertyModel::Name: m_name->setText(value.toString()); break;
    case FixturePropertyModel::Number:
        // An invalid value leaves the label empty, while a valid 0 is shown as "0".
        m_number->setText(value.isValid() ? QString::number(value.toUInt()) : QString());
        break;
    case FixturePropertyModel::OrderNumber:
        // Kept so that the edits object can put the model's last value back into the box; it must
        // be stored even when it is invalid, or an older order would come back.
        m_shownOrder = value;
        showOrder(value);
        break;
    default: break;
    }
}

void FixtureOrderWidget::showOrder(const QVariant &value)
{
    // Filling the box from the model must not look like an edit, so its signals stay blocked until
    // the function returns.
    const QSignalBlocker blocker(m_order);
    if (m_orderEdits)
        m_orderEdits->shown();
    if (value.isValid()) {
        // The box clamps to its range of 1 to 2000, so an order of 2500 would show as 2000.
        m_order->setValue(value.toInt());
    } else {
        // An empty box over several or no orders.
        m_order->setValue(m_order->minimum());
        // clear() removes the text but not the number beneath it. Going to the minimum first means
        // that number is 1 and not the order of the fixture shown before.
        m_order->clear();
    }
}

// A caption and its field are shown or hidden together, so no row is left half visible. The order
// box is the one field here that can be edited, and so the one that follows the Enabled flag.
void FixtureOrderWidget::onFlagsChanged(int id, uint flags)
{
    const bool visible = flags & AbstractPropertyModel::Visible;
    switch (id) {
    case FixturePropertyModel::Name:
        m_nameCaption->setVisible(visible);
        m_name->setVisible(visible);
        break;
    case FixturePropertyModel::Number:
        m_numberCaption->setVisible(visible);
        m_number->setVisible(visible);
        break;
    case FixturePropertyModel::OrderNumber:
        m_orderCaption->setVisible(visible);
        m_order->setVisible(visible);
        m_order->setEnabled(flags & AbstractPropertyModel::Enabled);
        break;
    default: break;
    }
}
