/*
 * Builds the form for the properties of selected scenes and keeps it in step with a property
 * model. The scene section stays in view, while placement and timing sit in a container handed to
 * the disclosure button. Edits leave through the send methods and small lambdas; values and flags
 * come back through onValueChanged and onFlagsChanged. Name and number fields separate typed input
 * from values put in by the model, so that merely leaving a field changes no scene.
 */
#include "orbisk/widgets/scene/scene_properties_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/widgets/lumek_progressive_disclosure_button.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/display_names.h"

#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/length_spin_box.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QSizeF>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace {

using PageModel = ScenePropertyModel;
// Bit tested in the flags of the Name property; when set, the selected scenes don't share one
// name.
constexpr uint32_t PageMixedValues = 0x100;
constexpr int ScenesArray = 48;

// Lays the title across both columns of row 0, so the fields of a section start at row 1. The grid
// has no parent: the caller must add it to a layout, which then owns it.
QGridLayout *sectionGrid(QLabel *title)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(title, 0, 0, 1, 2);
    return grid;
}

} // namespace

// A null engine is allowed and gives a null model and no length strategy.
ScenePropertiesWidget::ScenePropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : ScenePropertiesWidget(engine ? static_cast<AbstractPropertyModel *>(engine->scenePropertyModel()) : nullptr,
                            engine ? engine->sharedLengthStrategy() : nullptr, parent)
{
}

ScenePropertiesWidget::ScenePropertiesWidget(AbstractPropertyModel *model,
                                             std::shared_ptr<Tarnix::LengthStrategy> lengths, QWidget *parent)
    : PropertiesView(parent), m_name(new QLineEdit(this)), m_number(new UserNumberSpinBox(this)),
      m_space(new QLineEdit(this)), m_x(new LengthSpinBox(lengths, this)), m_y(new LengthSpinBox(lengths, this)),
      m_fade(new NaturalTimeEditWidget(this)), m_visible(new QCheckBox(this)), m_recordable(new QCheckBox(this)),
      m_disclosed(new QWidget(this)), m_disclosure(new LumekProgressiveDisclosureButton(this))
{
    setObjectName(QStringLiteral("ScenePropertiesWidget"));
    refreshOnUnitChange(lengths, {PageModel::X, PageModel::Y});
    for (int i = 0; i < LabelCount; ++i) {
        m_labels[i] = new QLabel(this);
        if (i != NameLabel)
            m_labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QLabel *&title : m_titles) {
        title = new QLabel(this);
        title->setFont(LumekStyle::bodyFont());
    }
    m_number->kind = ScenesArray;
    m_space->setReadOnly(true);

    QGridLayout *sceneGrid = sectionGrid(m_titles[SceneTitle]);
    sceneGrid->addWidget(m_labels[NameLabel], 1, 0);
    sceneGrid->addWidget(m_name, 1, 1);
    sceneGrid->addWidget(m_labels[NumberLabel], 2, 0);
    sceneGrid->addWidget(m_number, 2, 1);

    QGridLayout *placement = sectionGrid(m_titles[PlacementTitle]);
    // Paired with the labels by position: SpaceLabel, XLabel and YLabel must follow each other in
    // this order. For row 1 the label is XLabel and the field m_x, both in grid row 2.
    QWidget *placed[] = {m_space, m_x, m_y};
    for (int row = 0; row < 3; ++row) {
        placement->addWidget(m_labels[SpaceLabel + row], row + 1, 0);
        placement->addWidget(placed[row], row + 1, 1);
    }
    QGridLayout *timing = sectionGrid(m_titles[TimingTitle]);
    // The same pairing, counted from FadeLabel: fade, visible, recordable.
    QWidget *timed[] = {m_fade, m_visible, m_recordable};
    for (int row = 0; row < 3; ++row) {
        timing->addWidget(m_labels[FadeLabel + row], row + 1, 0);
        timing->addWidget(timed[row], row + 1, 1);
    }
    // Placement and timing share one container, so the disclosure button needs a single target for
    // both sections.
    auto *disclosedLayout = new QVBoxLayout(m_disclosed);
    disclosedLayout->setContentsMargins(0, 0, 0, 0);
    disclosedLayout->addLayout(placement);
    disclosedLayout->addItem(createScaledSpacer());
    disclosedLayout->addLayout(timing);
    m_disclosure->addTarget(m_disclosed);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sceneGrid);
    layout->addWidget(m_disclosure);
    layout->addWidget(m_disclosed);
    layout->addStretch(1);
    // Chains neighbours, so 9 widgets take 8 calls. The disclosure button comes just before the
    // fields it controls; a new field has to be entered here to get its place in the order.
    QWidget *order[] = {m_name, m_number, m_disclosure, m_space, m_x, m_y, m_fade, m_visible, m_recordable};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    retranslateUi();

    // Several scenes of different names show none: only a typed name renames them.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_name->isModified())
            return;
        // Cleared before sending, so a repeated editingFinished finds no typed name and stops at
        // the check above.
        m_name->setModified(false);
        sendModelValue(PageModel::Name, m_name->text());
    });
    // Notes that the number text was changed by the user. Changes made by onValueChanged don't
    // count, because signals are blocked there and the mark is reset afterwards.
    connect(m_number, &QSpinBox::textChanged, this, [this] {
        if (!m_number->signalsBlocked())
            m_numberTyped = true;
    });
    connect(m_number, &QAbstractSpinBox::editingFinished, this, &ScenePropertiesWidget::sendNumber);
    connect(m_x, &LengthSpinBox::valueChanged, this, [this](double value) { sendCoordinate(PageModel::X, value); });
    connect(m_y, &LengthSpinBox::valueChanged, this, [this](double value) { sendCoordinate(PageModel::Y, value); });
    connect(m_fade, &QLineEdit::editingFinished, this, &ScenePropertiesWidget::sendFade);
    connect(m_visible, &QCheckBox::stateChanged, this,
            [this] { sendModelValue(PageModel::Visible, m_visible->isChecked()); });
    connect(m_recordable, &QCheckBox::stateChanged, this,
            [this] { sendModelValue(PageModel::Recordable, m_recordable->isChecked()); });

    // Has to follow the building of the form, since onValueChanged and onFlagsChanged write to the
    // fields without null checks.
    setModel(model);
    if (model) {
        if (QAction *edit = model->action(PageModel::EditAction))
            addLeadingAction(edit);
        if (QAction *remove = model->action(PageModel::DeleteAction))
            addTrailingAction(remove);
    }
    m_disclosure->click();
}

// The search goes through all levels, so fields moved into the disclosed container are cut off as
// well. It must happen in this body: the base class deletes the children later, when this class's
// members are gone.
ScenePropertiesWidget::~ScenePropertiesWidget()
{
    // An edit losing the focus while the page goes must not reach it.
    for (QWidget *child : findChildren<QWidget *>())
        child->disconnect(this);
}

void ScenePropertiesWidget::sendNumber()
{
    const bool typed = m_numberTyped;
    // The mark is taken and reset before anything is sent, so one round of typing sends one number
    // at most.
    m_numberTyped = false;
    // Nothing is sent for an untouched or empty box, or for the number already shown. With 7
    // shown, typing 12 and then 7 again sends nothing, while 9 is sent. When no common number is
    // shown, m_shownNumber is empty and whatever number was typed is sent.
    if (!typed || m_number->cleanText().isEmpty() || (m_shownNumber && *m_shownNumber == m_number->value()))
        return;
    sendModelValue(PageModel::Number, quint32(m_number->value()));
}

void ScenePropertiesWidget::sendCoordinate(int32_t propertyId, double value)
{
    // Rounds to a whole number and cuts at 0: 2.5 becomes 3 and -3.2 becomes 0. The cut has to
    // come before the cast below, because converting a negative double to an unsigned integer is
    // undefined.
    const double whole = std::max(0.0, std::round(value));
    sendModelValue(propertyId, quint32(whole));
}

void ScenePropertiesWidget::sendFade()
{
    // Text that is no time leaves the scenes as they are.
    if (m_fade->time() == NaturalTimeEditWidget::NoTime) {
        refreshValue(PageModel::FadeTime);
        return;
    }
    // The outcome is not tested, since the refresh that follows shows the model's value whether
    // the time was taken or not.
    setModelValue(PageModel::FadeTime, QVariant::fromValue(std::chrono::milliseconds(m_fade->time())));
    // The scenes keep fades in steps and up to a longest fade: a typed time
    // they round or cut, or refuse, must not stay shown as if it were held.
    refreshValue(PageModel::FadeTime);
}

// Carries one property from the model into its field. Properties without a field here are ignored.
void ScenePropertiesWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case PageModel::Name: {
        const bool blocked = m_name->blockSignals(true);
        // With scenes of different names the field is left empty and the value becomes its
        // placeholder, so the user sees a hint that can't be sent back as a name.
        const bool mixed = model() && (uint32_t(model()->flags(PageModel::Name)) & PageMixedValues);
        if (mixed) {
            m_name->clear();
            m_name->setPlaceholderText(value.toString());
        } else {
            m_name->setText(value.toString());
            m_name->setPlaceholderText(QString());
        }
        // The text now comes from the model, so it must not count as typed when the field loses
        // the focus.
        m_name->setModified(false);
        m_name->blockSignals(blocked);
        break;
    }
    case PageModel::Number: {
        const bool blocked = m_number->blockSignals(true);
        bool ok = false;
        // An invalid value leaves ok false, and so does one that is no number; both empty the box
        // below.
        const int number = value.isValid() ? value.toInt(&ok) : 0;
        if (ok) {
            m_number->setValue(number);
            m_number->ownNumber = number;
            m_shownNumber = number;
        } else {
            // The order matters: setValue writes its number into the text, and clear then removes
            // it. The box looks empty while its value is the minimum, which is why sendNumber
            // checks the text as well.
            m_number->setValue(m_number->minimum());
            m_number->clear();
            m_number->ownNumber = -1;
            m_shownNumber.reset();
        }
        // Whatever was typed but not yet sent is dropped in favour of the model's number.
        m_numberTyped = false;
        m_number->blockSignals(blocked);
        break;
    }
    case PageModel::Space: {
        const bool blocked = m_space->blockSignals(true);
        bool ok = false;
        const qint32 id = value.isNull() ? -1 : value.toInt(&ok);
        // A failed conversion returns 0, which would pass for the space with id 0. So a null value
        // and one that is no number both ask for the name of -1.
        m_space->setText(DisplayNames::spaceName(value.isNull() || ok ? id : -1));
        m_space->blockSignals(blocked);
        break;
    }
    case PageModel::X: updateLengthSpinBox(m_x, value); break;
    case PageModel::Y: updateLengthSpinBox(m_y, value); break;
    case PageModel::FadeTime: updateTimeEdit(m_fade, value); break;
    case PageModel::Visible: updateCheckBox(m_visible, value); break;
    case PageModel::Recordable: updateCheckBox(m_recordable, value); break;
    case PageModel::LayoutSize: {
        // A value that is no size becomes a default QSizeF, which is invalid, and the ranges stay
        // as they were. A size of 20 by 10 lets X run from 0 to 20 and Y from 0 to 10.
        const QSizeF size = value.canConvert<QSizeF>() ? value.toSizeF() : QSizeF();
        if (!size.isValid())
            break;
        m_x->setRange(0, size.width());
        m_y->setRange(0, size.height());
        break;
    }
    default:
        break;
    }
}

// Applies enabling and visibility to the fields. Where a field can be hidden its label goes with
// it, so no label is left without a field.
void ScenePropertiesWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const bool enabled = flags & AbstractPropertyModel::Enabled;
    const bool shown = flags & AbstractPropertyModel::Visible;
    switch (propertyId) {
    case PageModel::Name: m_name->setEnabled(enabled); break;
    case PageModel::Number: m_number->setEnabled(enabled); break;
    case PageModel::Space: m_space->setEnabled(enabled); break;
    case PageModel::X:
    case PageModel::Y: {
        // X and Y differ only in the box and label picked here.
        LengthSpinBox *box = propertyId == PageModel::X ? m_x : m_y;
        box->setEnabled(enabled);
        box->setVisible(shown);
        m_labels[propertyId == PageModel::X ? XLabel : YLabel]->setVisible(shown);
        break;
    }
    case PageModel::FadeTime:
        m_fade->setVisible(shown);
        m_labels[FadeLabel]->setVisible(shown);
        break;
    case PageModel::Visible:
        m_visible->setVisible(shown);
        m_labels[VisibleLabel]->setVisible(shown);
        break;
    case PageModel::Recordable:
        m_recordable->setVisible(shown);
        m_labels[RecordableLabel]->setVisible(shown);
        break;
    default:
        break;
    }
}

// Sets the texts again from the source strings; the constructor calls it once for the first texts.
void ScenePropertiesWidget::retranslateUi()
{
    // Hides QObject::tr inside this method, so the texts are looked up in the "QWidget" context
    // and not under this class's name.
    auto tr = [](const char *text) { return QCoreApplication::translate("QWidget", text); };
    // Indexed by the label enum, so the order must follow it. A label added to the enum needs its
    // text here, or its entry would be a null pointer.
    static const char *const labels[LabelCount] = {QT_TRANSLATE_NOOP("QWidget", "Name"),
                                                   QT_TRANSLATE_NOOP("QWidget", "Number"),
                                                   QT_TRANSLATE_NOOP("QWidget", "Space"),
                                                   QT_TRANSLATE_NOOP("QWidget", "X"),
                                                   QT_TRANSLATE_NOOP("QWidget", "Y"),
                                                   QT_TRANSLATE_NOOP("QWidget", "Fade time"),
                                                   QT_TRANSLATE_NOOP("QWidget", "Visible"),
                                                   QT_TRANSLATE_NOOP("QWidget", "Recordable")};
    for (int i = 0; i < LabelCount; ++i)
        m_labels[i]->setText(tr(labels[i]));
    m_titles[SceneTitle]->setText(tr("Scene"));
    m_titles[PlacementTitle]->setText(tr("Placement"));
    m_titles[TimingTitle]->setText(tr("Timing"));
    m_disclosure->setText(tr("Properties"));
}
