/*
 * Property pages for creating an array of fixtures, one for a rectangular grid and one for a
 * circle, over a common base that handles angles, the space list and icon segments. Edits run from
 * an editor's signal through a write helper into the model; changes come back through
 * onValueChanged(), singly or as a batch, and update the editors. The grid page shows the array's
 * corner while the model stores its centre, so it converts both ways and moves the centre whenever
 * an edit changes the extent. The circle page shows the centre directly. Each page builds its
 * editors first and binds the model last, because incoming values are written straight into those
 * editors.
 */
#include "orbisk/widgets/array_creation_property_widgets.h"
#include "orbisk/widgets/widget_texts.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/input/segmented_control.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

namespace A = FixtureArrayTool;

namespace {

// The space model has to supply the space id under this role: selectSpace() searches by it, and
// the combo box handlers read it back to write SpaceProperty.
constexpr int SpaceIdRole = Qt::UserRole + 1;
constexpr int IconSize = 24;


// One caption of a page. The row is both the grid row and the key under which the label is later
// found, so it must agree with the row of the matching editor.
struct RowText
{
    int row;
    const char *text;
    bool header;
};

// QT_TRANSLATE_NOOP only marks the strings for extraction; they are stored untranslated and looked
// up in setTexts(), which lets a language change apply them again. Row numbers recur in the editor
// list of the constructor and in onFlagsChanged().
const RowText rectangularTexts[] = {
    {0, QT_TRANSLATE_NOOP("QWidget", "Grid"), true},
    {1, QT_TRANSLATE_NOOP("QWidget", "Space"), false},
    {2, QT_TRANSLATE_NOOP("QWidget", "X"), false},
    {3, QT_TRANSLATE_NOOP("QWidget", "Y"), false},
    {4, QT_TRANSLATE_NOOP("QWidget", "Width"), false},
    {5, QT_TRANSLATE_NOOP("QWidget", "Height"), false},
    {6, QT_TRANSLATE_NOOP("QWidget", "Angle"), false},
    {7, QT_TRANSLATE_NOOP("QWidget", "Fixture"), true},
    {8, QT_TRANSLATE_NOOP("QWidget", "X spacing"), false},
    {9, QT_TRANSLATE_NOOP("QWidget", "Y spacing"), false},
    {10, QT_TRANSLATE_NOOP("QWidget", "Width"), false},
    {11, QT_TRANSLATE_NOOP("QWidget", "Height"), false},
    {12, QT_TRANSLATE_NOOP("QWidget", "Angle"), false},
    {13, QT_TRANSLATE_NOOP("QWidget", "Topology"), true},
    {14, QT_TRANSLATE_NOOP("QWidget", "Start corner"), false},
    {15, QT_TRANSLATE_NOOP("QWidget", "Direction"), false},
};

// Rows differ from the grid page's: the fixture angle is row 10 here and row 12 there, so the two
// tables cannot share editor positions.
const RowText circularTexts[] = {
    {0, QT_TRANSLATE_NOOP("QWidget", "Circle"), true},
    {1, QT_TRANSLATE_NOOP("QWidget", "Space"), false},
    {2, QT_TRANSLATE_NOOP("QWidget", "X"), false},
    {3, QT_TRANSLATE_NOOP("QWidget", "Y"), false},
    {4, QT_TRANSLATE_NOOP("QWidget", "Fixture count"), false},
    {5, QT_TRANSLATE_NOOP("QWidget", "Radius"), false},
    {6, QT_TRANSLATE_NOOP("QWidget", "Angle"), false},
    {7, QT_TRANSLATE_NOOP("QWidget", "Fixture"), true},
    {8, QT_TRANSLATE_NOOP("QWidget", "Width"), false},
    {9, QT_TRANSLATE_NOOP("QWidget", "Height"), false},
    {10, QT_TRANSLATE_NOOP("QWidget", "Angle"), false},
    {11, QT_TRANSLATE_NOOP("QWidget", "Topology"), true},
    {12, QT_TRANSLATE_NOOP("QWidget", "Direction"), false},
};

// Taking the table by reference to an array lets the compiler deduce its length. The labels get no
// text yet, and the page owns them as their parent; the map just points to them.
template <size_t N>
std::map<int, QLabel *> makeLabels(QGridLayout *grid, QWidget *page, const RowText (&texts)[N])
{
    std::map<int, QLabel *> labels;
    for (const RowText &text : texts) {
        auto *label = new QLabel(page);
        if (text.header) {
            // A header spans both columns since no editor sits beside it; an ordinary caption
            // keeps to column 0 and leaves column 1 to its editor.
            label->setFont(LumekStyle::bodyFont());
            grid->addWidget(label, text.row, 0, 1, 2);
        } else {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(label, text.row, 0);
        }
        labels[text.row] = label;
    }
    return labels;
}

template <size_t N> void setTexts(const std::map<int, QLabel *> &labels, const RowText (&texts)[N])
{
    // at() throws if a row has no label, so this needs the same table that makeLabels() was given.
    for (const RowText &text : texts)
        labels.at(text.row)->setText(widgetTr(text.text));
}

QGridLayout *newGrid(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    // Spare width goes to the editors in column 1, so the captions keep their natural width.
    grid->setColumnStretch(1, 1);
    return grid;
}

Tarnix::LengthSpinBox *lengthBox(const std::shared_ptr<Tarnix::LengthStrategy> &lengths, QWidget *page,
                                 double minimum, double maximum, bool tracking)
{
    auto *box = new Tarnix::LengthSpinBox(lengths, page);
    // An empty range such as 0 to 0 means "leave the box's own range alone", which the circle page
    // uses for its position and radius.
    if (minimum < maximum)
        box->setRange(minimum, maximum);
    // With tracking off, a typed number is reported when editing ends rather than at each
    // keystroke.
    if (box->widget())
        box->widget()->setKeyboardTracking(tracking);
    return box;
}

QSpinBox *newCountBox(QWidget *page)
{
    auto *box = new QSpinBox(page);
    box->setRange(1, 2000);
    // Typing 120 then reports one change, not 1, 12 and 120, each of which would resize the array.
    box->setKeyboardTracking(false);
    return box;
}

Tarnix::RotationSpinBox *rotationBox(QWidget *page, int step)
{
    auto *box = new Tarnix::RotationSpinBox(page);
    box->setKeyboardTracking(false);
    box->setSingleStep(step);
    return box;
}

} // namespace

ArrayCreationPropertyWidget::ArrayCreationPropertyWidget(QWidget *parent) : AbstractPropertyWidget(parent) {}
ArrayCreationPropertyWidget::~ArrayCreationPropertyWidget() = default;

int ArrayCreationPropertyWidget::normalisedAngle(int degrees)
{
    // The remainder keeps the sign of its left operand, so negative angles need one more turn: -90
    // stays -90 and becomes 270, while 725 becomes 5 directly.
    const int reduced = degrees % 360;
    return reduced < 0 ? reduced + 360 : reduced;
}

int ArrayCreationPropertyWidget::snappedFixtureAngle(int degrees)
{
    // Normalising first means that the rounding works on 0 to 359.
    const int angle = normalisedAngle(degrees);
    // Half a step rounds away from zero.
    const int snapped = FixtureAngleStep * int(std::lround(double(angle) / FixtureAngleStep));
    // An angle close to a full turn can round up to 360, which is the same direction as 0 and is
    // stored as 0.
    return snapped == 360 ? 0 : snapped;
}

void ArrayCreationPropertyWidget::setArrayModel(ArrayCreationToolPropertyModel *model)
{
    // The old model must be let go before the pointer is overwritten; otherwise its batches would
    // still reach this page alongside the new model's.
    if (m_arrayModel)
        disconnect(m_arrayModel, &ArrayCreationToolProperties::multipleValuesChanged, this,
                   &ArrayCreationPropertyWidget::onMultipleValuesChanged);
    m_arrayModel = model;
    // The space list goes in ahead of setModel(), so that the combo box has its rows before a
    // space has to be selected in it.
    setSpaceModel(model);
    setModel(model);
    if (model)
        connect(model, &ArrayCreationToolProperties::multipleValuesChanged, this,
                &ArrayCreationPropertyWidget::onMultipleValuesChanged);
}

void ArrayCreationPropertyWidget::setSpaceModel(ArrayCreationToolPropertyModel *model)
{
    if (m_space)
        m_space->setModel(model && model->spaceFilterModel() ? static_cast<QAbstractItemModel *>(model->spaceFilterModel())
                                                              : nullptr);
}

void ArrayCreationPropertyWidget::onMultipleValuesChanged(const FixtureArrayTool::Values &values)
{
    // A batch is replayed as single changes, so the pages need just one set of update rules. Those
    // rules may read other properties from the model and not just the value passed in.
    for (const auto &[id, value] : values)
        onValueChanged(id, value);
}

Tarnix::SegmentedControl *ArrayCreationPropertyWidget::segments(const std::vector<int> &values, bool directions)
{
    auto *control = new Tarnix::SegmentedControl(this);
    control->setIconSize(QSize(IconSize, IconSize));
    // Each segment carries its property value as data. The icon and tool tip passes below read
    // that value back, so the segments must exist before they run.
    for (int value : values)
        control->addIconSegment(QIcon(), value);
    setSegmentIcons(control, directions);
    setSegmentToolTips(control, directions);
    return control;
}

void ArrayCreationPropertyWidget::setSegmentIcons(Tarnix::SegmentedControl *control, bool directions)
{
    // Works from the stored segment data, so the same code serves both the first build and a later
    // refresh. The flag must match the kind of values in the control, as it picks the name lookup.
    for (int index = 0; index < control->count(); ++index) {
        const int value = control->segmentData(index).toInt();
        const QString name = directions ? FixtureArray::directionIconName(value) : FixtureArray::startCornerIconName(value);
        // A value without an icon name gets an empty icon. The others are made from the current
        // palette, which is why refreshIcons() exists to make them again.
        control->setSegmentIcon(index, name.isEmpty() ? QIcon()
                                                      : LumekStyle::themedIcon(themeIconPath(name), palette(), IconSize));
    }
}

void ArrayCreationPropertyWidget::setSegmentToolTips(Tarnix::SegmentedControl *control, bool directions)
{
    for (int index = 0; index < control->count(); ++index) {
        const int value = control->segmentData(index).toInt();
        control->setSegmentToolTip(index, directions ? FixtureArray::directionName(value)
                                                     : FixtureArray::startCornerName(value));
    }
}

void ArrayCreationPropertyWidget::selectSpace(const QVariant &value)
{
    if (!m_space)
        return;
    // The earlier blocking state is kept and put back, so a caller that had already blocked the
    // signals finds them still blocked.
    const bool blocked = m_space->blockSignals(true);
    // An invalid value or an id that is not in the list gives index -1, which leaves the box with
    // no selection rather than a stale one.
    m_space->setCurrentIndex(value.isValid() ? m_space->findData(value.toUInt(), SpaceIdRole) : -1);
    m_space->blockSignals(blocked);
    m_space->update();
}

void ArrayCreationPropertyWidget::writeArrayAngle(int value)
{
    // The angle is within 0 to 359 after normalising, so the narrowing to 16 bits loses nothing;
    // -90 from the box is written as 270.
    setModelValue(A::AngleProperty, QVariant(uint(quint16(normalisedAngle(value)))));
}

void ArrayCreationPropertyWidget::writeFixtureAngle(int value)
{
    const int snapped = snappedFixtureAngle(value);
    // The box is corrected to the snapped angle before the model is written, so that it does not
    // go on showing an angle the model never received.
    if (snapped != m_fixtureAngle->value())
        updateDeltaSpinBox(m_fixtureAngle, snapped);
    setModelValue(A::FixtureAngleProperty, QVariant(uint(snapped)));
}

void ArrayCreationPropertyWidget::showEditor(QWidget *editor, QLabel *label, AbstractPropertyModel::Flags flags)
{
    // Enabled affects the editor alone, while Visible takes the caption along, so no caption is
    // left beside an empty cell.
    editor->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    editor->setVisible(visible);
    if (label)
        label->setVisible(visible);
}

// --- The grid page

RectangularArrayCreationPropertyWidget::RectangularArrayCreationPropertyWidget(
    ArrayCreationToolPropertyModel *model, std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent)
    : TranslatableWidget(parent), m_model(model), m_grid(newGrid(this))
{
    // Everything up to setArrayModel() builds the page; the captions come first and the editors
    // then take the same row numbers in column 1.
    setObjectName(QStringLiteral("RectangularArrayCreationPropertyWidget"));
    m_labels = makeLabels(m_grid, this, rectangularTexts);
    m_space = new QComboBox(this);
    m_space->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // A wide provisional range that admits negative positions; PlanSizeProperty replaces it with 0
    // to the canvas size.
    m_x = lengthBox(lengths, this, -9999, 9999, true);
    m_y = lengthBox(lengths, this, -9999, 9999, true);
    m_columns = newCountBox(this);
    m_rows = newCountBox(this);
    m_angle = rotationBox(this, 1);
    m_xSpacing = lengthBox(lengths, this, 0, 9999, false);
    m_ySpacing = lengthBox(lengths, this, 0, 9999, false);
    m_fixtureWidth = lengthBox(lengths, this, 40, 10240, false);
    m_fixtureHeight = lengthBox(lengths, this, 40, 10240, false);
    m_fixtureAngle = rotationBox(this, FixtureAngleStep);
    m_startCorner = segments({3, 9, 6, 12}, false);
    m_direction = segments({0, 1, 2, 3}, true);
    // Pairs each editor with its caption's row in rectangularTexts. Rows 0, 7 and 13 are headers
    // and have no editor; 14 and 15 are added separately because they are left-aligned instead of
    // filling the column.
    const std::pair<int, QWidget *> editors[] = {
        {1, m_space},         {2, m_x},          {3, m_y},           {4, m_columns},       {5, m_rows},
        {6, m_angle},         {8, m_xSpacing},   {9, m_ySpacing},    {10, m_fixtureWidth}, {11, m_fixtureHeight},
        {12, m_fixtureAngle},
    };
    QWidget *previous = nullptr;
    for (const auto &[row, editor] : editors) {
        m_grid->addWidget(editor, row, 1);
        // Chains the focus in the order of the list, so reordering the entries also changes how
        // Tab moves through the page.
        if (previous)
            setTabOrder(previous, editor);
        previous = editor;
    }
    m_grid->addWidget(m_startCorner, 14, 1, Qt::AlignLeft);
    m_grid->addWidget(m_direction, 15, 1, Qt::AlignLeft);
    setTabOrder(m_fixtureAngle, m_startCorner);
    setTabOrder(m_startCorner, m_direction);
    // Row 16 lies below the last used row and takes the spare height, keeping the rows above
    // packed at the top.
    m_grid->setRowStretch(16, 1);

    // activated is emitted for a choice by the user, not when selectSpace() sets the index, so a
    // space coming from the model is not written back.
    connect(m_space, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { setModelValue(A::SpaceProperty, m_space->itemData(index, SpaceIdRole)); });
    // The box holds the corner and the model wants the centre, so half the extent is added: corner
    // 100 with a half extent of 50 writes 150. corner() does the reverse.
    connect(m_x, &Tarnix::LengthSpinBox::valueChanged, this, [this](double x) {
        if (m_model)
            setModelValue(A::XProperty, (QPointF(x, m_y->value()) + FixtureArray::halfExtent(m_model)).x());
    });
    connect(m_y, &Tarnix::LengthSpinBox::valueChanged, this, [this](double y) {
        if (m_model)
            setModelValue(A::YProperty, (QPointF(m_x->value(), y) + FixtureArray::halfExtent(m_model)).y());
    });
    // WidthProperty and HeightProperty count columns and rows here; they are not lengths. A new
    // count alters the extent, hence the write that keeps the corner in place.
    connect(m_columns, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { setKeepingCorner(A::WidthProperty, value); });
    connect(m_rows, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { setKeepingCorner(A::HeightProperty, value); });
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) { writeArrayAngle(value); });
    // Spacing changes the extent as well, so it takes the same route as the counts.
    connect(m_xSpacing, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setKeepingCorner(A::XSpacingProperty, value); });
    connect(m_ySpacing, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setKeepingCorner(A::YSpacingProperty, value); });
    connect(m_fixtureWidth, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setFixtureDimension(A::FixtureWidthProperty, value); });
    connect(m_fixtureHeight, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setFixtureDimension(A::FixtureHeightProperty, value); });
    connect(m_fixtureAngle, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { writeFixtureAngle(value); });
    connect(m_startCorner, &Tarnix::SegmentedControl::currentIndexChanged, this,
            [this](int index) { setModelValue(A::StartCornerProperty, m_startCorner->segmentData(index)); });
    connect(m_direction, &Tarnix::SegmentedControl::currentIndexChanged, this,
            [this](int index) { setModelValue(A::DirectionProperty, m_direction->segmentData(index)); });
    // The texts are set before the model is bound, and binding comes last because onValueChanged()
    // and onFlagsChanged() use every editor and label created above without checking for null.
    retranslateUi();
    setArrayModel(model);
}

RectangularArrayCreationPropertyWidget::~RectangularArrayCreationPropertyWidget() = default;

QLabel *RectangularArrayCreationPropertyWidget::label(int row) const
{
    // Uses find() so that a row without a label gives null, which showEditor() accepts.
    const auto found = m_labels.find(row);
    return found == m_labels.end() ? nullptr : found->second;
}

void RectangularArrayCreationPropertyWidget::retranslateUi()
{
    setTexts(m_labels, rectangularTexts);
    setSegmentToolTips(m_direction, true);
    setSegmentToolTips(m_startCorner, false);
}

void RectangularArrayCreationPropertyWidget::refreshIcons()
{
    setSegmentIcons(m_direction, true);
    setSegmentIcons(m_startCorner, false);
}

void RectangularArrayCreationPropertyWidget::setFixtureDimension(int propertyId, const QVariant &value)
{
    // The fixture size is part of the array's extent, so on this page it cannot be written alone
    // without shifting the visible corner.
    setKeepingCorner(propertyId, value);
}

void RectangularArrayCreationPropertyWidget::setKeepingCorner(int propertyId, const QVariant &value)
{
    if (!m_model)
        return;
    // The edited property and the recomputed centre go into one change set. If the half extent
    // grows from 50 to 75 with the corner at 100, the centre goes from 150 to 175 and the corner
    // stays at 100.
    ArrayPropertyChangeSet change(m_model);
    change.set(propertyId, value);
    // The extent as it will be: the pending value counts.
    FixtureArrayTool::Values pending = change.values();
    pending[propertyId] = value;
    change.set(A::LocalPositionProperty,
               QPointF(m_x->value(), m_y->value()) + FixtureArray::halfExtent(m_model, pending));
}

QPointF RectangularArrayCreationPropertyWidget::corner(const QPointF &centre) const
{
    // Inverse of the sum made in the X and Y handlers. Without a model there is no extent to
    // subtract, and the point comes back unchanged.
    return m_model ? centre - FixtureArray::halfExtent(m_model) : centre;
}

void RectangularArrayCreationPropertyWidget::refreshCorner()
{
    if (!m_model)
        return;
    // Starts from the centre held by the model, so the model must already have the new values when
    // a change is announced. Both boxes are refreshed together because they derive from the same
    // point and extent.
    const QPointF at = corner(m_model->value(A::LocalPositionProperty).toPointF());
    updateLengthSpinBox(m_x, at.x());
    updateLengthSpinBox(m_y, at.y());
}

void RectangularArrayCreationPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case A::SpaceProperty:
        selectSpace(value);
        // The array keeps its place on the plan, so its position in the
        // new space changed too; a batch names the space alone.
        refreshCorner();
        break;
    case A::PlanSizeProperty: {
        const QSize canvas = value.toSize();
        // A default QSize is -1 by -1 and therefore invalid; skipping it keeps the earlier range
        // instead of setting an upper bound below zero.
        if (canvas.isValid()) {
            m_x->setRange(0, canvas.width());
            m_y->setRange(0, canvas.height());
        }
        break;
    }
    case A::FixtureTypeProperty:
        // The position is not in this change, but the corner depends on the extent as well as on
        // the centre, so it is worked out again.
        refreshCorner();
        break;
    case A::FixtureDimensionsProperty:
        updateLengthSpinBox(m_fixtureWidth, value.toSize().width());
        updateLengthSpinBox(m_fixtureHeight, value.toSize().height());
        break;
    case A::FixtureWidthProperty:
        updateLengthSpinBox(m_fixtureWidth, value);
        break;
    case A::FixtureHeightProperty:
        updateLengthSpinBox(m_fixtureHeight, value);
        break;
    case A::XProperty:
    case A::YProperty:
    case A::LocalPositionProperty:
    // The tool puts the array under the pointer by a plan point, in a batch
    // that names no other position.
    case A::GlobalPositionProperty:
        // The value itself is not used: it describes the centre or a plan point, while the boxes
        // show the local corner, which is recomputed from the model.
        refreshCorner();
        break;
    case A::SizeProperty:
        // A size of 4 by 3 means 4 columns and 3 rows. The corner follows, since a different count
        // around the same centre moves it.
        updateSpinBox(m_columns, value.toSize().width());
        updateSpinBox(m_rows, value.toSize().height());
        refreshCorner();
        break;
    case A::WidthProperty:
        updateSpinBox(m_columns, value);
        refreshCorner();
        break;
    case A::HeightProperty:
        updateSpinBox(m_rows, value);
        refreshCorner();
        break;
    case A::XSpacingProperty:
        updateLengthSpinBox(m_xSpacing, value);
        break;
    case A::YSpacingProperty:
        updateLengthSpinBox(m_ySpacing, value);
        break;
    case A::AngleProperty:
        updateDeltaSpinBox(m_angle, value);
        // Turning the array can change its extent, and with it the corner, even though the centre
        // has not moved.
        refreshCorner();
        break;
    case A::FixtureAngleProperty:
        updateDeltaSpinBox(m_fixtureAngle, value);
        break;
    case A::StartCornerProperty:
        updateSegmentedControl(m_startCorner, value);
        break;
    case A::DirectionProperty:
        updateSegmentedControl(m_direction, value);
        break;
    default:
        break;
    }
}

void RectangularArrayCreationPropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    // Maps a property to its editor and caption row. Properties not listed, such as the space, the
    // spacings and the fixture size, ignore flag changes and keep their editors as they are.
    const std::map<int, std::pair<QWidget *, int>> editors = {
        {A::XProperty, {m_x, 2}},          {A::YProperty, {m_y, 3}},
        {A::WidthProperty, {m_columns, 4}}, {A::HeightProperty, {m_rows, 5}},
        {A::AngleProperty, {m_angle, 6}},   {A::FixtureAngleProperty, {m_fixtureAngle, 12}},
        {A::StartCornerProperty, {m_startCorner, 14}}, {A::DirectionProperty, {m_direction, 15}},
    };
    const auto found = editors.find(propertyId);
    if (found != editors.end())
        showEditor(found->second.first, label(found->second.second), flags);
}

// --- The circle page

CircularArrayCreationPropertyWidget::CircularArrayCreationPropertyWidget(
    ArrayCreationToolPropertyModel *model, std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent)
    : TranslatableWidget(parent), m_grid(newGrid(this))
{
    setObjectName(QStringLiteral("CircularArrayCreationPropertyWidget"));
    m_labels = makeLabels(m_grid, this, circularTexts);
    m_space = new QComboBox(this);
    m_space->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // The length boxes' own range until the canvas size arrives.
    m_x = lengthBox(lengths, this, 0, 0, true);
    m_y = lengthBox(lengths, this, 0, 0, true);
    m_count = newCountBox(this);
    m_radius = lengthBox(lengths, this, 0, 0, true);
    m_angle = rotationBox(this, 1);
    m_fixtureWidth = lengthBox(lengths, this, 40, 10240, false);
    m_fixtureHeight = lengthBox(lengths, this, 40, 10240, false);
    m_fixtureAngle = rotationBox(this, FixtureAngleStep);
    // The circle offers its own two direction values, different from the four on the grid page,
    // but uses the same direction names and icons.
    m_direction = segments({5, 6}, true);
    // The rows follow circularTexts, with headers at 0, 7 and 11. The direction control is added
    // after the loop to keep it left-aligned.
    const std::pair<int, QWidget *> editors[] = {
        {1, m_space}, {2, m_x},           {3, m_y},             {4, m_count},         {5, m_radius},
        {6, m_angle}, {8, m_fixtureWidth}, {9, m_fixtureHeight}, {10, m_fixtureAngle},
    };
    QWidget *previous = nullptr;
    for (const auto &[row, editor] : editors) {
        m_grid->addWidget(editor, row, 1);
        if (previous)
            setTabOrder(previous, editor);
        previous = editor;
    }
    m_grid->addWidget(m_direction, 12, 1, Qt::AlignLeft);
    setTabOrder(m_fixtureAngle, m_direction);
    m_grid->setRowStretch(13, 1);

    connect(m_space, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { setModelValue(A::SpaceProperty, m_space->itemData(index, SpaceIdRole)); });
    // No half extent is added here: the circle's boxes hold the centre, which is what the model
    // stores.
    connect(m_x, &Tarnix::LengthSpinBox::valueChanged, this, [this](double x) { setModelValue(A::XProperty, x); });
    connect(m_y, &Tarnix::LengthSpinBox::valueChanged, this, [this](double y) { setModelValue(A::YProperty, y); });
    // For a circle the model's WidthProperty carries the number of fixtures, so this box shares
    // the property that the grid page uses for its columns.
    connect(m_count, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { setModelValue(A::WidthProperty, value); });
    connect(m_radius, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setModelValue(A::RadiusProperty, value); });
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) { writeArrayAngle(value); });
    connect(m_fixtureWidth, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setFixtureDimension(A::FixtureWidthProperty, value); });
    connect(m_fixtureHeight, &Tarnix::LengthSpinBox::valueChanged, this,
            [this](double value) { setFixtureDimension(A::FixtureHeightProperty, value); });
    connect(m_fixtureAngle, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { writeFixtureAngle(value); });
    connect(m_direction, &Tarnix::SegmentedControl::currentIndexChanged, this,
            [this](int index) { setModelValue(A::DirectionProperty, m_direction->segmentData(index)); });
    retranslateUi();
    // Must stay last: values arriving from the model are written into the boxes created above.
    setArrayModel(model);
}

CircularArrayCreationPropertyWidget::~CircularArrayCreationPropertyWidget() = default;

QLabel *CircularArrayCreationPropertyWidget::label(int row) const
{
    const auto found = m_labels.find(row);
    return found == m_labels.end() ? nullptr : found->second;
}

void CircularArrayCreationPropertyWidget::retranslateUi()
{
    setTexts(m_labels, circularTexts);
    setSegmentToolTips(m_direction, true);
}

void CircularArrayCreationPropertyWidget::refreshIcons() { setSegmentIcons(m_direction, true); }

void CircularArrayCreationPropertyWidget::setFixtureDimension(int propertyId, const QVariant &value)
{
    // The fraction is cut off, not rounded, so 99.9 is written as 99. Unlike on the grid page the
    // position is left alone, because the centre does not depend on the fixture size.
    setModelValue(propertyId, QVariant(int(value.toDouble())));
}

// The boxes show the middle in the array's space, whatever moved it: a plan
// point or another space, each of which a batch names alone.
void CircularArrayCreationPropertyWidget::showCentre()
{
    if (!m_arrayModel)
        return;
    // Reads the position in the array's space from the model, so a plan point is never put into
    // the boxes unconverted.
    const QPointF local = m_arrayModel->value(A::LocalPositionProperty).toPointF();
    updateLengthSpinBox(m_x, local.x());
    updateLengthSpinBox(m_y, local.y());
}

void CircularArrayCreationPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case A::SpaceProperty:
        selectSpace(value);
        showCentre();
        break;
    case A::PlanSizeProperty: {
        const QSize canvas = value.toSize();
        if (canvas.isValid()) {
            m_x->setRange(0, canvas.width());
            m_y->setRange(0, canvas.height());
            // The radius may reach half the shorter side, in whole units: a canvas of 1000 by 601
            // gives 300.
            m_radius->setRange(0, std::min(canvas.width(), canvas.height()) / 2);
        }
        break;
    }
    case A::FixtureDimensionsProperty:
        updateLengthSpinBox(m_fixtureWidth, value.toSize().width());
        updateLengthSpinBox(m_fixtureHeight, value.toSize().height());
        break;
    case A::FixtureWidthProperty:
        updateLengthSpinBox(m_fixtureWidth, value);
        break;
    case A::FixtureHeightProperty:
        updateLengthSpinBox(m_fixtureHeight, value);
        break;
    case A::XProperty:
        updateLengthSpinBox(m_x, value);
        break;
    case A::YProperty:
        updateLengthSpinBox(m_y, value);
        break;
    case A::LocalPositionProperty:
        // The value already is the centre in the array's space, so it can be shown without going
        // back to the model.
        updateLengthSpinBox(m_x, value.toPointF().x());
        updateLengthSpinBox(m_y, value.toPointF().y());
        break;
    case A::GlobalPositionProperty:
        showCentre();
        break;
    case A::SizeProperty:
        // The width of the size is the fixture count; its height has no editor on this page.
        updateSpinBox(m_count, value.toSize().width());
        break;
    case A::WidthProperty:
        updateSpinBox(m_count, value);
        break;
    case A::RadiusProperty:
        updateLengthSpinBox(m_radius, value);
        break;
    case A::AngleProperty:
        // Keeps the low 16 bits, the same width in which writeArrayAngle() stores the angle, so
        // 65626 would show as 90.
        updateDeltaSpinBox(m_angle, QVariant(uint(quint16(value.toUInt()))));
        break;
    case A::FixtureAngleProperty:
        updateDeltaSpinBox(m_fixtureAngle, value);
        break;
    case A::DirectionProperty:
        updateSegmentedControl(m_direction, value);
        break;
    default:
        break;
    }
}

void CircularArrayCreationPropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const std::map<int, std::pair<QWidget *, int>> editors = {
        {A::XProperty, {m_x, 2}},        {A::YProperty, {m_y, 3}},
        // Flags come only when the page binds, while the shape is the grid.
        {A::WidthProperty, {m_count, 4}}, {A::HeightProperty, {m_radius, 5}},
        {A::AngleProperty, {m_angle, 6}}, {A::FixtureAngleProperty, {m_fixtureAngle, 10}},
        {A::DirectionProperty, {m_direction, 12}},
    };
    // A property without an entry is ignored, and its editor stays enabled and visible as it was.
    const auto found = editors.find(propertyId);
    if (found != editors.end())
        showEditor(found->second.first, label(found->second.second), flags);
}
