/*
 * Shows and edits the properties of the selected fixtures through a FixturePropertyModel. Edits
 * leave through the connections made in connectEditors, as absolute values or, for angle steps, as
 * offsets; values and flags come back through onValueChanged and onFlagsChanged. The constructor
 * depends on its order: labels before grids, editors connected before the model is set, and the
 * space list filled before the model delivers its values. Without an engine or a model the page is
 * still built, but it stays without data or actions.
 */
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/widget_texts.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/properties/property_page_parts.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/spin_box_edits.h"

#include "lumek_style/lumek_style.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/enum_names.h"
#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/enum_combo.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

using Model = FixturePropertyModel;

// Goes into the kind of the number box, and is not a count or a limit.
constexpr int FixturesArray = 2;
// The two limits apply to width and height alike; X and Y take their range from the layout size
// instead.
constexpr double MinimumSize = 40;
constexpr double MaximumSize = 10240;
constexpr int CurveCount = 8;
constexpr int ShapeCount = 2;

// Indexed by Label in retranslateUi, so the entries must keep the order of that enum and there
// must be at least LabelCount of them. The macro only marks the texts for extraction; the
// translation happens at run time.
const char *const labelTexts[] = {
    QT_TRANSLATE_NOOP("QWidget", "Type"),
    QT_TRANSLATE_NOOP("QWidget", "Name"),
    QT_TRANSLATE_NOOP("QWidget", "Number"),
    QT_TRANSLATE_NOOP("QWidget", "Order number"),
    QT_TRANSLATE_NOOP("QWidget", "Space"),
    QT_TRANSLATE_NOOP("QWidget", "X"),
    QT_TRANSLATE_NOOP("QWidget", "Y"),
    QT_TRANSLATE_NOOP("QWidget", "Width"),
    QT_TRANSLATE_NOOP("QWidget", "Height"),
    QT_TRANSLATE_NOOP("QWidget", "Angle"),
    QT_TRANSLATE_NOOP("QWidget", "Shape"),
    QT_TRANSLATE_NOOP("QWidget", "Maximum intensity"),
    QT_TRANSLATE_NOOP("QWidget", "Dimmer curve"),
};
// Follows the Heading enum in the same way, with at least HeadingCount entries.
const char *const headingTexts[] = {
    QT_TRANSLATE_NOOP("QWidget", "Fixture"),
    QT_TRANSLATE_NOOP("QWidget", "Placement"),
    QT_TRANSLATE_NOOP("QWidget", "Appearance"),
    QT_TRANSLATE_NOOP("QWidget", "Dimming"),
};

} // namespace

FixturePropertyWidget::FixturePropertyWidget(LumekAppEngine *engine, QWidget *parent)
    : PropertiesView(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("FixturePropertyWidget"));
    // A null engine gives a null strategy, which the four length boxes then receive.
    std::shared_ptr<Tarnix::LengthStrategy> lengths = engine ? engine->sharedLengthStrategy() : nullptr;

    // Labels and headings must exist before the first newGrid call, which places them by index.
    for (int i = 0; i < LabelCount; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < HeadingCount; ++i) {
        m_headings[i] = new QLabel(this);
        m_headings[i]->setFont(LumekStyle::bodyFont());
    }
    m_type = new QLabel(this);
    m_name = new QLineEdit(this);
    m_number = new UserNumberSpinBox(this);
    m_number->kind = FixturesArray;
    m_order = new QSpinBox(this);
    m_order->setRange(1, 2000);
    m_space = new QComboBox(this);
    m_space->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_x = new LengthSpinBox(lengths, this);
    m_y = new LengthSpinBox(lengths, this);
    m_width = new LengthSpinBox(lengths, this);
    m_width->setRange(MinimumSize, MaximumSize);
    m_height = new LengthSpinBox(lengths, this);
    m_height->setRange(MinimumSize, MaximumSize);
    // The four ids belong to the four boxes built on lengths; another length box would need its id
    // listed here as well.
    refreshOnUnitChange(lengths, {Model::X, Model::Y, Model::Width, Model::Height});
    m_angle = new RotationSpinBox(this);
    m_shape = new QComboBox(this);
    // Ownership of the EnumCombo passes to the page. It provides the item texts of the list, which
    // is why retranslateUi does not touch them.
    addTranslation(std::make_unique<Tarnix::EnumCombo<ElementShape>>(
        m_shape, ElementShape(0), ElementShape(ShapeCount),
        [](ElementShape shape) { return EnumNames::elementShapeName(qint32(shape)); }));
    m_intensity = new QSpinBox(this);
    m_intensity->setRange(0, 100);
    m_intensity->setSuffix(QStringLiteral("%"));
    m_curve = new QComboBox(this);
    addTranslation(std::make_unique<Tarnix::EnumCombo<DimmerCurveId>>(
        m_curve, DimmerCurveId(0), DimmerCurveId(CurveCount),
        [](DimmerCurveId curve) { return dimmerCurveName(qint32(curve)); }));

    // Layout.
    QGridLayout *fixture =
        newGrid(nullptr, FixtureHeading,
                {{TypeLabel, m_type}, {NameLabel, m_name}, {NumberLabel, m_number}, {OrderLabel, m_order}});
    m_placement = new QWidget(this);
    newGrid(m_placement, PlacementHeading, {{SpaceLabel, m_space}, {XLabel, m_x}, {YLabel, m_y}});
    m_appearance = new QWidget(this);
    newGrid(m_appearance, AppearanceHeading,
            {{WidthLabel, m_width}, {HeightLabel, m_height}, {AngleLabel, m_angle}, {ShapeLabel, m_shape}});
    // With a null owner the grid belongs to no widget yet. Adding it to disclosedLayout below
    // gives it a place, and Qt then moves its labels and boxes under m_disclosed.
    QGridLayout *dimming =
        newGrid(nullptr, DimmingHeading, {{IntensityLabel, m_intensity}, {CurveLabel, m_curve}});

    // Collects everything except the fixture grid in one widget, so the disclosure button needs a
    // single target. Rows that onFlagsChanged makes visible stay unseen while this widget is
    // hidden.
    m_disclosed = new QWidget(this);
    auto *disclosedLayout = new QVBoxLayout(m_disclosed);
    disclosedLayout->setContentsMargins(0, 0, 0, 0);
    disclosedLayout->addWidget(m_placement);
    disclosedLayout->addItem(createScaledSpacer());
    disclosedLayout->addWidget(m_appearance);
    disclosedLayout->addItem(createScaledSpacer());
    disclosedLayout->addLayout(dimming);

    m_disclosure = new LumekProgressiveDisclosureButton(this);
    m_disclosure->addTarget(m_disclosed);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fixture);
    layout->addWidget(m_disclosure);
    layout->addWidget(m_disclosed);
    layout->addStretch(1);

    QWidget *tabOrder[] = {m_name,  m_number, m_order, m_disclosure, m_space,     m_x,    m_y,
                           m_width, m_height, m_angle, m_shape,      m_intensity, m_curve};
    // Starts at 1 because each step links a widget to the one before it: 13 widgets make 12 links,
    // from m_name to m_number up to m_intensity to m_curve. The list has to be kept in step with
    // the layout by hand.
    for (size_t i = 1; i < sizeof(tabOrder) / sizeof(tabOrder[0]); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    m_disclosure->click();

    retranslateUi();
    // Has to come before setModel, so that the two SpinBoxEdits exist when the first values arrive
    // and are told about them.
    connectEditors();

    // The early return below also skips the space list and the page's actions, so code after it
    // can rely on a model.
    Model *model = engine ? engine->fixturePropertyModel() : nullptr;
    if (!model)
        return;
    // The space list first: a page made while fixtures are selected takes
    // their values as soon as it has the model, the space among them.
    m_space->setModel(model->spaceFilterModel());
    // A commit that moves instances into a new space reaches the model
    // before the space list has its row: the value found no item then.
    if (QAbstractItemModel *spaces = m_space->model()) {
        // Shows the model's space once more, now that the list may contain it. The three signals
        // cover rows being added, the list being replaced and its items being rearranged.
        const auto showSpace = [this] { refreshValue(Model::Space); };
        connect(spaces, &QAbstractItemModel::rowsInserted, this, showSpace);
        connect(spaces, &QAbstractItemModel::modelReset, this, showSpace);
        connect(spaces, &QAbstractItemModel::layoutChanged, this, showSpace);
    }
    // From here on values and flags can reach the handlers, so everything they touch must have
    // been created.
    setModel(model);
    // The model may lack an action; no button is added for it then.
    if (QAction *order = model->action(Model::EditFixtureOrderAction))
        addLeadingAction(order);
    if (QAction *remove = model->action(Model::DeleteAction))
        addTrailingAction(remove);
}

FixturePropertyWidget::~FixturePropertyWidget()
{
    // A box that loses the focus on its way out must not reach this page.
    delete std::exchange(m_orderEdits, nullptr);
    // The member is cleared before the deletion, so an onValueChanged call made meanwhile passes
    // its null check and leaves the dying object alone.
    delete std::exchange(m_intensityEdits, nullptr);
    leadingActions.clear();
    trailingActions.clear();
}

// Puts the heading in row 0 across both columns and the label and editor pairs below it from row
// 1, so Space, X and Y land in rows 1, 2 and 3. With an owner the grid becomes that widget's
// layout at once; with null the caller must add it to another layout, or nothing would own it.
QGridLayout *FixturePropertyWidget::newGrid(QWidget *owner, Heading heading,
                                            std::initializer_list<std::pair<Label, QWidget *>> rows)
{
    auto *grid = owner ? new QGridLayout(owner) : new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // The editor column takes the spare width, while the labels keep to what they need.
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_headings[heading], 0, 0, 1, 2);
    int row = 1;
    for (const auto &entry : rows) {
        grid->addWidget(m_labels[entry.first], row, 0);
        grid->addWidget(entry.second, row, 1);
        ++row;
    }
    return grid;
}

// Chooses the signal by kind of editor. Text and number go out when editing is finished, the lists
// on activated, which Qt emits for a choice by the user and not for a change made in code, and
// lengths and angle on every change of value. The order and intensity boxes go through
// SpinBoxEdits.
void FixturePropertyWidget::connectEditors()
{
    // Sends text(), not the placeholder: while a default name is shown as the placeholder, the
    // text is an empty string.
    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { sendModelValue(Model::Name, m_name->text()); });
    connect(m_number, &QAbstractSpinBox::editingFinished, this,
            [this] { sendModelValue(Model::Number, quint32(m_number->value())); });
    // Over fixtures that differ these boxes are empty at their minimum:
    // only a number the user gave is sent.
    m_orderEdits = new SpinBoxEdits(
        m_order, [this] { sendModelValue(Model::OrderNumber, quint32(m_order->value())); },
        [this] { refreshValue(Model::OrderNumber); });
    // The space is read from Qt::UserRole + 1, the same role onValueChanged searches; the shape
    // and curve lists use Qt::UserRole. Sending and showing must agree on the role, or a choice
    // would not be found again.
    connect(m_space, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { sendModelValue(Model::Space, m_space->itemData(index, Qt::UserRole + 1)); });
    connect(m_x, &LengthSpinBox::valueChanged, this,
            [this](double value) { sendModelValue(Model::X, value); });
    connect(m_y, &LengthSpinBox::valueChanged, this,
            [this](double value) { sendModelValue(Model::Y, value); });
    connect(m_width, &LengthSpinBox::valueChanged, this,
            [this](double value) { sendModelValue(Model::Width, value); });
    connect(m_height, &LengthSpinBox::valueChanged, this,
            [this](double value) { sendModelValue(Model::Height, value); });
    // QSpinBox emits this for setValue in code as well, so code that sets the angle directly would
    // send it to the model unless it blocks the signals.
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { sendModelValue(Model::Angle, quint32(value)); });
    // Steps go out as an offset instead of a final angle. A negative step wraps in the cast: -1
    // becomes 4294967295, and adding that to an unsigned 90 gives 89 again, modulo 2^32.
    connect(m_angle, &DeltaSpinBox::valueStepped, this,
            [this](int step) { sendModelOffset(Model::Angle, quint32(step)); });
    connect(m_shape, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { sendModelValue(Model::Shape, m_shape->itemData(index, Qt::UserRole)); });
    m_intensityEdits = new SpinBoxEdits(
        m_intensity, [this] { sendModelValue(Model::MaximumIntensity, quint32(m_intensity->value())); },
        [this] { refreshValue(Model::MaximumIntensity); });
    connect(m_curve, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        sendModelValue(Model::DimmerCurve, m_curve->itemData(index, Qt::UserRole));
    });
}

// Translates from the untranslated tables each time, so it can be repeated for another language.
// The labels, headings and disclosure button must already exist.
void FixturePropertyWidget::retranslateUi()
{
    for (int i = 0; i < LabelCount; ++i)
        m_labels[i]->setText(widgetTr(labelTexts[i]));
    for (int i = 0; i < HeadingCount; ++i)
        m_headings[i]->setText(widgetTr(headingTexts[i]));
    m_disclosure->setText(widgetTr("Properties"));
}

// Copies one model value into its editor. Ids without a case are ignored, so a new property in the
// model has no effect here until it gets one.
void FixturePropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case Model::Type:
        m_type->setText(value.toString());
        break;
    case Model::Name: {
        // The earlier state is kept and put back at the end, so a block set by a caller is not
        // lifted by accident.
        const bool blocked = m_name->blockSignals(true);
        const bool isDefault = model() && (uint32_t(model()->flags(Model::Name)) & 0x100u);
        // A default name appears as a placeholder over an empty text: "Spot 3" with the bit set
        // gives the text "" and the placeholder "Spot 3". Otherwise it is the text itself, and the
        // placeholder is emptied so that an old default does not show through once the user clears
        // the box.
        if (isDefault) {
            m_name->setText(QString());
            m_name->setPlaceholderText(value.toString());
        } else {
            m_name->setText(value.toString());
            m_name->setPlaceholderText(QString());
        }
        m_name->blockSignals(blocked);
        break;
    }
    case Model::Number:
        showUserNumber(*m_number, value);
        break;
    case Model::Space:
        updateComboBox(m_space, value, Qt::UserRole + 1);
        m_space->update();
        break;
    case Model::MaximumIntensity:
        updateSpinBox(m_intensity, value);
        // The pointer is null until connectEditors has run and again during destruction. The order
        // box below needs the same check.
        if (m_intensityEdits)
            m_intensityEdits->shown();
        break;
    case Model::OrderNumber:
        updateSpinBox(m_order, value);
        if (m_orderEdits)
            m_orderEdits->shown();
        break;
    case Model::DimmerCurve:
        updateComboBox(m_curve, value, Qt::UserRole);
        break;
    case Model::Shape:
        updateComboBox(m_shape, value, Qt::UserRole);
        break;
    case Model::X:
        updateLengthSpinBox(m_x, value);
        break;
    case Model::Y:
        updateLengthSpinBox(m_y, value);
        break;
    case Model::Width:
        updateLengthSpinBox(m_width, value);
        break;
    case Model::Height:
        updateLengthSpinBox(m_height, value);
        break;
    case Model::Angle:
        updateDeltaSpinBox(m_angle, value);
        break;
    case Model::LayoutSize: {
        // The position boxes are limited to the layout: a size of 800 by 600 lets X run from 0 to
        // 800 and Y from 0 to 600.
        const QSize size = value.toSize();
        m_x->setRange(0, size.width());
        m_y->setRange(0, size.height());
        break;
    }
    default:
        break;
    }
}

// Shows or hides a label and its editor as a pair. With enable false the Enabled flag is ignored
// and the editor keeps its state, as for shape, width, height and angle; space, X, Y and the order
// number pass true.
void FixturePropertyWidget::showLabelAndEditor(Label label, QWidget *editor,
                                               AbstractPropertyModel::Flags flags, bool enable)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    m_labels[label]->setVisible(visible);
    editor->setVisible(visible);
    if (enable)
        editor->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
}

// Applies flags to single rows or, for Placement and Appearance, to a whole group. Type, intensity
// and dimmer curve have no case, so their flags change nothing here.
void FixturePropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (propertyId) {
    case Model::Placement:
        m_headings[PlacementHeading]->setVisible(visible);
        // Hides the container with the whole group. The rows inside keep their own visible state,
        // so those hidden one by one stay hidden when the group returns.
        m_placement->setVisible(visible);
        break;
    case Model::Appearance:
        m_headings[AppearanceHeading]->setVisible(visible);
        m_appearance->setVisible(visible);
        break;
    case Model::Name:
        // Name and number follow the Enabled flag alone: their rows stay on the page whatever the
        // Visible flag says.
        m_name->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        break;
    case Model::Number:
        m_number->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
        break;
    case Model::Space:
        showLabelAndEditor(SpaceLabel, m_space, flags, true);
        break;
    case Model::Shape:
        showLabelAndEditor(ShapeLabel, m_shape, flags, false);
        break;
    case Model::X:
        showLabelAndEditor(XLabel, m_x, flags, true);
        break;
    case Model::Y:
        showLabelAndEditor(YLabel, m_y, flags, true);
        break;
    case Model::Width:
        showLabelAndEditor(WidthLabel, m_width, flags, false);
        break;
    case Model::Height:
        showLabelAndEditor(HeightLabel, m_height, flags, false);
        break;
    case Model::Angle:
        showLabelAndEditor(AngleLabel, m_angle, flags, false);
        break;
    case Model::OrderNumber:
        showLabelAndEditor(OrderLabel, m_order, flags, true);
        break;
    default:
        break;
    }
}
