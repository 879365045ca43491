/*
 * Builds the space page and carries values both ways between its editors and the space model. The
 * constructors first create and connect the widgets in build(), then attach the models in bind(),
 * because bind() and the callbacks use the widgets without checking them. Values and flags from
 * the model arrive in onValueChanged() and onFlagsChanged(); the user's edits leave through
 * sendModelValue() under the matching property id. The canvas model takes no edits from here: its
 * size sets the ranges of the X and Y boxes.
 */
#include "orbisk/widgets/properties/space_properties_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/lumek_item_colour_model.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/space_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/properties/property_page_parts.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lumek_style/lumek_style.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/enum_names.h"

#include "tarnix_widgets/enum_combo.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using SpacePageModel = SpacePropertyModel;
// Goes into the number box's kind when the box is built.
constexpr int SpacePageArray = 45;
// The item role that holds a colour's model value. It is read when the user picks a row and handed
// to updateComboBox() when a value arrives, so both directions have to use the same role.
constexpr int SpacePageColourRole = 257;
constexpr int SpacePageTypeRole = Qt::UserRole;
// The id of the one canvas property this page reacts to; its value is read as a QSize.
constexpr int SpacePageCanvasSize = 3;

QString spacePageTr(const char *text) { return QCoreApplication::translate("SpacePropertiesWidget", text); }

// Indexed by the Caption enum, so the order here must match it: entry 0 is ColourCaption, entry 5
// is YCaption. The macro merely marks the literals for translation; the lookup happens in
// retranslateUi(), so a change of language can be applied later.
const char *const spacePageCaptions[] = {
    QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Colour"), QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Name"),
    QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Number"), QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Type"),
    QT_TRANSLATE_NOOP("SpacePropertiesWidget", "X"),      QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Y"),
};
// Indexed by the Heading enum, whose order differs from the order on the page: the dependency
// heading comes first here but is shown last.
const char *const spacePageHeadings[] = {
    QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Dependency"),
    QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Space"),
    QT_TRANSLATE_NOOP("SpacePropertiesWidget", "Placement"),
};

// A two-column grid whose second column, the editors, takes the spare width. It has no parent yet;
// the layout it is added to takes it over.
QGridLayout *spacePageGrid()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace

SpacePropertiesWidget::SpacePropertiesWidget(LumekAppEngine *engine, QWidget *parent) : PropertiesView(parent)
{
    // Without an engine the page is still built and labelled, but has no models to show or send
    // to.
    build(engine ? engine->itemColourModel() : nullptr, engine ? engine->sharedLengthStrategy() : nullptr);
    bind(engine ? engine->spacePropertyModel() : nullptr, engine ? engine->projectCanvasPropertyModel() : nullptr);
}

SpacePropertiesWidget::SpacePropertiesWidget(AbstractPropertyModel *model, QAbstractItemModel *colours,
                                             AbstractPropertyModel *canvas,
                                             std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent)
    : PropertiesView(parent)
{
    build(colours, std::move(lengths));
    bind(model, canvas);
}

SpacePropertiesWidget::~SpacePropertiesWidget()
{
    leadingActions.clear();
    trailingActions.clear();
}

// Creates the widgets, lays them out and connects the editors. It runs once, before bind(), and
// needs no model: the connections look the model up when an edit is sent.
void SpacePropertiesWidget::build(QAbstractItemModel *colours, std::shared_ptr<Tarnix::LengthStrategy> lengths)
{
    setObjectName(QStringLiteral("SpacePropertiesWidget"));
    for (QLabel *&caption : m_captions) {
        caption = new QLabel(this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QLabel *&heading : m_headings) {
        heading = new QLabel(this);
        heading->setFont(LumekStyle::bodyFont());
    }
    m_name = new QLineEdit(this);
    m_number = new UserNumberSpinBox(this);
    m_number->kind = SpacePageArray;
    m_colour = new QComboBox(this);
    // Without a colour list the combo box keeps its own empty item model.
    if (colours)
        m_colour->setModel(colours);
    m_panel = new QWidget(this);
    m_x = new LengthSpinBox(lengths, m_panel);
    m_y = new LengthSpinBox(lengths, m_panel);
    refreshOnUnitChange(lengths, {SpacePageModel::X, SpacePageModel::Y});
    m_type = new QComboBox(m_panel);
    // The type entries come from the enum range bounded by 0 and 3, each named through EnumNames.
    // The page takes the translation object over through the unique_ptr.
    addTranslation(std::make_unique<Tarnix::EnumCombo<SpaceType>>(
        m_type, SpaceType(0), SpaceType(3), [](SpaceType type) { return EnumNames::spaceTypeName(qint32(type)); }));

    QGridLayout *identity = spacePageGrid();
    identity->addWidget(m_headings[SpaceHeading], 0, 0, 1, 2);
    // Pairs each caption with its editor, because the rows do not follow the enum's order. Row 0
    // holds the heading, so name, number and colour land in rows 1, 2 and 3.
    const std::pair<Caption, QWidget *> identityRows[] = {
        {NameCaption, m_name}, {NumberCaption, m_number}, {ColourCaption, m_colour}};
    int row = 1;
    for (const auto &entry : identityRows) {
        identity->addWidget(m_captions[entry.first], row, 0);
        identity->addWidget(entry.second, row++, 1);
    }

    QGridLayout *placement = spacePageGrid();
    placement->addWidget(m_headings[PlacementHeading], 0, 0, 1, 2);
    placement->addWidget(m_captions[XCaption], 1, 0);
    placement->addWidget(m_x, 1, 1);
    placement->addWidget(m_captions[YCaption], 2, 0);
    placement->addWidget(m_y, 2, 1);
    QGridLayout *dependency = spacePageGrid();
    dependency->addWidget(m_headings[DependencyHeading], 0, 0, 1, 2);
    dependency->addWidget(m_captions[TypeCaption], 1, 0);
    dependency->addWidget(m_type, 1, 1);
    // All labels were created as children of the page. Those that belong to the panel move under
    // it, so that they are shown and hidden together with the panel's editors.
    for (Caption moved : {XCaption, YCaption, TypeCaption})
        m_captions[moved]->setParent(m_panel);
    for (Heading moved : {PlacementHeading, DependencyHeading})
        m_headings[moved]->setParent(m_panel);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(placement);
    panelLayout->addItem(createScaledSpacer());
    panelLayout->addLayout(dependency);

    m_disclosure = new LumekProgressiveDisclosureButton(this);
    m_disclosure->addTarget(m_panel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(identity);
    layout->addWidget(m_disclosure);
    layout->addWidget(m_panel);
    layout->addStretch(1);

    // By default the focus follows the order of creation, which would put the disclosure button
    // after the X, Y and type editors that it stands above. Each call links one neighbouring pair,
    // so seven widgets need six calls.
    QWidget *order[] = {m_name, m_number, m_colour, m_disclosure, m_x, m_y, m_type};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The click comes after addTarget(), so that the panel is already registered when the button
    // acts.
    m_disclosure->click();

    // Sent only when the user changed the text: the untouched empty field of
    // several differently named spaces would otherwise rename them all.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_name->isModified())
            return;
        // Cleared before sending: Return and the later loss of focus can both report
        // editingFinished, and the second report then sends nothing.
        m_name->setModified(false);
        sendModelValue(SpacePageModel::Name, m_name->text());
    });
    connect(m_number, &QAbstractSpinBox::editingFinished, this,
            [this] { sendModelValue(SpacePageModel::Number, quint32(m_number->value())); });
    // activated is emitted for the user's choice and not for a row set from code, so a colour
    // shown by onValueChanged() is not sent back to the model.
    connect(m_colour, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { sendModelValue(SpacePageModel::Colour, m_colour->itemData(index, SpacePageColourRole)); });
    connect(m_type, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { sendModelValue(SpacePageModel::Type, m_type->itemData(index, SpacePageTypeRole)); });
    connect(m_x, &LengthSpinBox::valueChanged, this, [this](double value) { sendPosition(SpacePageModel::X, value); });
    connect(m_y, &LengthSpinBox::valueChanged, this, [this](double value) { sendPosition(SpacePageModel::Y, value); });
}

// Attaches the models to the finished widgets. The texts are set even when there is no model, and
// the canvas comes last because its size handler refreshes X and Y from the space model.
void SpacePropertiesWidget::bind(AbstractPropertyModel *model, AbstractPropertyModel *canvas)
{
    setModel(model);
    retranslateUi();
    if (model) {
        // An id for which the model has no action is skipped, so the list may end up shorter than
        // three.
        for (int id : {SpacePageModel::EditSpacesAction, SpacePageModel::EditFixtureOrderAction, SpacePageModel::EditPixelGridAction})
            if (QAction *action = model->action(id))
                addLeadingAction(action);
        if (QAction *remove = model->action(SpacePageModel::DeleteAction))
            addTrailingAction(remove);
    }
    if (!canvas)
        return;
    connect(canvas, &AbstractPropertyModel::valueChanged, this, &SpacePropertiesWidget::onCanvasChanged);
    // The signal reports later changes only, so the values the canvas already holds are passed
    // through the same handler once. Without this the boxes would keep their initial range until
    // the canvas next changed.
    for (int32_t id : canvas->properties())
        onCanvasChanged(id, canvas->value(id));
}

void SpacePropertiesWidget::onCanvasChanged(int propertyId, const QVariant &value)
{
    if (propertyId != SpacePageCanvasSize)
        return;
    const QSize size = value.toSize();
    // A canvas of 12000 by 8000 allows X from 0 to 12000 and Y from 0 to 8000. A value that holds
    // no size reads as -1 by -1, and qMax turns that into a range of 0 to 0.
    m_x->setRange(0, qMax(0, size.width()));
    m_y->setRange(0, qMax(0, size.height()));
    // A narrower range may have moved what the boxes show.
    refreshValue(SpacePageModel::X);
    refreshValue(SpacePageModel::Y);
}

// Both boxes send through here, so the model gets a rounded quint32 and not the box's double:
// 1249.6 goes out as 1250.
void SpacePropertiesWidget::sendPosition(int32_t propertyId, double millimetres)
{
    sendModelValue(propertyId, wholeMillimetres(millimetres));
}

// Shows one value from the model in its editor. Ids without an editor on this page fall through to
// default and are ignored.
void SpacePropertiesWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case SpacePageModel::Name: {
        // Comparing with the whole mask means that all bits of DefaultValue must be set, not just
        // one of them. The flags are read from the model at this moment, as the value itself does
        // not tell whether it is a placeholder.
        const bool placeholder =
            model() && (uint32_t(model()->flags(SpacePageModel::Name)) & SpacePageModel::DefaultValue) == SpacePageModel::DefaultValue;
        showNameValue(*m_name, value, placeholder);
        break;
    }
    case SpacePageModel::Number:
        showUserNumber(*m_number, value);
        break;
    case SpacePageModel::Colour:
        updateComboBox(m_colour, value, SpacePageColourRole);
        break;
    case SpacePageModel::Type:
        updateComboBox(m_type, value, SpacePageTypeRole);
        break;
    case SpacePageModel::X:
        updateLengthSpinBox(m_x, value);
        break;
    case SpacePageModel::Y:
        updateLengthSpinBox(m_y, value);
        break;
    default:
        break;
    }
}

// Takes over the Enabled flag alone; the page does not react to visibility.
void SpacePropertiesWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    switch (propertyId) {
    case SpacePageModel::Name: m_name->setEnabled(enabled); break;
    case SpacePageModel::Number: m_number->setEnabled(enabled); break;
    case SpacePageModel::Colour: m_colour->setEnabled(enabled); break;
    case SpacePageModel::X: m_x->setEnabled(enabled); break;
    case SpacePageModel::Y: m_y->setEnabled(enabled); break;
    // The type selector stays enabled whatever its flags.
    default: break;
    }
}

// Fills the labels from the two tables by index. bind() calls it once for the first texts, and it
// can run again at any time after build().
void SpacePropertiesWidget::retranslateUi()
{
    for (int i = 0; i < CaptionCount; ++i)
        m_captions[i]->setText(spacePageTr(spacePageCaptions[i]));
    for (int i = 0; i < HeadingCount; ++i)
        m_headings[i]->setText(spacePageTr(spacePageHeadings[i]));
    m_disclosure->setText(spacePageTr("Properties"));
}
