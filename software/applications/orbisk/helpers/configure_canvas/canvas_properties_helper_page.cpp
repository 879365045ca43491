/*
 * Builds the form for the canvas settings and the page around it. User edits leave the controls
 * through sendModelValue under a canvas property id; values and visibility come back through
 * onValueChanged and onFlagsChanged. The two background cards bypass that path and trigger actions
 * of the backgrounds model, whose elementsChanged signal decides which action the first card
 * carries. The page joins the form to the canvas model and places it in a scroll area below the
 * title.
 */
#include "orbisk/helpers/configure_canvas/canvas_properties_helper_page.h"

#include "orbisk/helpers/configure_canvas/background_element_model.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"

#include "tarnix_widgets/enum_combo.h"
#include "tarnix_widgets/length_spin_box.h"
#include "tarnix_widgets/semi_scroll_area.h"
#include "tarnix_widgets/tarnix_tool_button.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The case numbers have to match the values of LengthUnit. A value outside 0 to 5 gives a null
// string.
QString lengthUnitName(Tarnix::LengthUnit unit)
{
    switch (int(unit)) {
    case 0: return QCoreApplication::translate("QObject", "None");
    case 1: return QCoreApplication::translate("QObject", "Millimeters");
    case 2: return QCoreApplication::translate("QObject", "Centimeters");
    case 3: return QCoreApplication::translate("QObject", "Meters");
    case 4: return QCoreApplication::translate("QObject", "Feet");
    case 5: return QCoreApplication::translate("QObject", "Inches");
    default: return QString();
    }
}

namespace {

// The upper limit of all three length boxes, so it bounds the grid spacing as well as the width
// and height.
constexpr double maximumCanvasSide = 81920;

Tarnix::LengthSpinBox *lengthBox(const std::shared_ptr<Tarnix::LengthStrategy> &lengths, QWidget *parent)
{
    auto *box = new Tarnix::LengthSpinBox(lengths, parent);
    box->setRange(1, maximumCanvasSide);
    return box;
}

// The flags are added to those a new card already has, so 0 leaves them as they are.
CardButton *card(QWidget *parent, quint32 flags)
{
    auto *button = new CardButton(parent);
    button->cardStyle.layout = CardStyle::CompactRow;
    button->cardStyle.flags |= flags;
    return button;
}

} // namespace

// The lengths parameter is moved into m_lengths and is empty from then on, so the spin boxes and
// the body use the member. Members are initialised in the order of their declaration, not of this
// list.
ConfigureCanvasPropertyWidget::ConfigureCanvasPropertyWidget(BackgroundElementModel *backgrounds,
                                                             std::shared_ptr<Tarnix::LengthStrategy> lengths,
                                                             QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent), m_backgrounds(backgrounds),
      m_lengths(std::move(lengths)), m_backgroundLabel(new QLabel(this)), m_spacingLabel(new QLabel(this)),
      m_gridLabel(new QLabel(this)), m_sizeLabel(new QLabel(this)), m_unitsLabel(new QLabel(this)),
      m_clearCard(card(this, 0)), m_backgroundCard(card(this, CardStyle::ShowChevron)),
      m_fit(new TarnixToolButton(this)), m_spacing(lengthBox(m_lengths, this)), m_height(lengthBox(m_lengths, this)),
      m_grid(new SwitchControl(this)), m_unit(new QComboBox(this)), m_width(lengthBox(m_lengths, this))
{
    addTranslation(std::make_unique<Tarnix::EnumCombo<Tarnix::LengthUnit>>(m_unit, Tarnix::LengthUnit(0),
                                                                   Tarnix::LengthUnit(6), &lengthUnitName));
    // activated is emitted for a choice by the user and not when code changes the index, so
    // showing a model value does not send it back. The unit stored in the item is sent, not its
    // row.
    connect(m_unit, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { sendModelValue(CanvasPropertyModel::Units, m_unit->itemData(index, Qt::UserRole)); });
    connect(m_backgrounds, &BackgroundElementModel::elementsChanged, this,
            &ConfigureCanvasPropertyWidget::updateBackgroundCard);
    // The signal only reports later changes, so the card gets its first action here.
    updateBackgroundCard();
    m_clearCard->setDefaultAction(m_backgrounds->action(BackgroundElementModel::ClearAction));
    // Makes a slot bound to one property id. Negative values become 0 before the cast, because
    // converting a negative double to an unsigned type is undefined; the fraction is dropped, so
    // 12.7 is sent as 12 and -3 as 0.
    const auto sendLength = [this](int32_t id) {
        return [this, id](double value) { sendModelValue(id, uint(value < 0 ? 0 : value)); };
    };
    connect(m_width, &Tarnix::LengthSpinBox::valueChanged, this, sendLength(CanvasPropertyModel::Width));
    connect(m_height, &Tarnix::LengthSpinBox::valueChanged, this, sendLength(CanvasPropertyModel::Height));
    connect(m_spacing, &Tarnix::LengthSpinBox::valueChanged, this, sendLength(CanvasPropertyModel::GridSpacing));
    // Turning the grid on moves the focus to the spacing box, after the model has received the
    // value; turning it off leaves the focus alone.
    connect(m_grid, &QAbstractButton::toggled, this, [this](bool on) {
        sendModelValue(CanvasPropertyModel::ShowGrid, on);
        if (on)
            m_spacing->setFocus(Qt::OtherFocusReason);
    });
    // These are the three properties shown in boxes built on m_lengths.
    refreshOnUnitChange(m_lengths,
                        {CanvasPropertyModel::Width, CanvasPropertyModel::Height, CanvasPropertyModel::GridSpacing});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_unitsLabel);
    layout->addWidget(m_unit, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_backgroundLabel);
    auto *cards = new QVBoxLayout;
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(0);
    cards->addWidget(m_backgroundCard);
    cards->addWidget(m_clearCard);
    layout->addLayout(cards, 1);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_sizeLabel);
    auto *size = new QHBoxLayout;
    size->setContentsMargins(0, 0, 0, 0);
    size->addWidget(m_width);
    size->addWidget(m_height);
    size->addWidget(m_fit);
    size->addStretch(1);
    layout->addLayout(size);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_gridLabel);
    layout->addWidget(m_grid, 0, Qt::AlignLeft);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_spacingLabel);
    layout->addWidget(m_spacing, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // By default Qt tabs in the order of creation, which here would put the clear card before the
    // background card and the spacing before the height. These calls follow the layout instead and
    // have to change with it.
    setTabOrder(m_unit, m_backgroundCard);
    setTabOrder(m_backgroundCard, m_clearCard);
    setTabOrder(m_clearCard, m_width);
    setTabOrder(m_width, m_height);
    setTabOrder(m_height, m_fit);
    setTabOrder(m_fit, m_grid);
    setTabOrder(m_grid, m_spacing);
    // Focus given to the form lands on its first question.
    setFocusProxy(m_unit);
}

ConfigureCanvasPropertyWidget::~ConfigureCanvasPropertyWidget() = default;

void ConfigureCanvasPropertyWidget::retranslateUi()
{
    m_backgroundLabel->setText(tr("Background images"));
    m_spacingLabel->setText(tr("What is the spacing between the grid lines?"));
    m_gridLabel->setText(tr("Do you want to display grid lines?"));
    m_sizeLabel->setText(tr("What size is the canvas?"));
    m_unitsLabel->setText(tr("What units are you working in?"));
}

// Offers editing when there is at least one image and adding when there is none. Going from 0 to 1
// image swaps the action, while going from 1 to 2 returns early.
void ConfigureCanvasPropertyWidget::updateBackgroundCard()
{
    QAction *wanted = m_backgrounds->action(m_backgrounds->count() > 0 ? BackgroundElementModel::EditBackgroundAction
                                                                         : BackgroundElementModel::AddAction);
    if (wanted == m_backgroundAction)
        return;
    // The old action is taken off first so that the card does not keep both. On the first call
    // there is none to remove.
    if (m_backgroundAction)
        m_backgroundCard->removeAction(m_backgroundAction);
    m_backgroundAction = wanted;
    m_backgroundCard->setDefaultAction(wanted);
}

void ConfigureCanvasPropertyWidget::onValueChanged(int32_t id, const QVariant &value)
{
    switch (id) {
    case CanvasPropertyModel::Units:
        // The value is wrapped as a LengthUnit and looked up under the role that the activated
        // handler reads. An invalid value is passed on unchanged, because toInt() would turn it
        // into 0, which is the unit named None.
        updateComboBox(m_unit, value.isValid() ? QVariant::fromValue(Tarnix::LengthUnit(value.toInt())) : value,
                       Qt::UserRole);
        break;
    case CanvasPropertyModel::Width: updateLengthSpinBox(m_width, value); break;
    case CanvasPropertyModel::Height: updateLengthSpinBox(m_height, value); break;
    case CanvasPropertyModel::GridSpacing: updateLengthSpinBox(m_spacing, value); break;
    case CanvasPropertyModel::ShowGrid: updateButton(m_grid, value); break;
    default: break;
    }
}

// The label and the box are shown or hidden together, so the question never stands without its
// field. Flags of other properties are ignored here.
void ConfigureCanvasPropertyWidget::onFlagsChanged(int32_t id, AbstractPropertyModel::Flags flags)
{
    if (id != CanvasPropertyModel::GridSpacing)
        return;
    const bool shown = flags.testFlag(AbstractPropertyModel::Visible);
    m_spacingLabel->setVisible(shown);
    m_spacing->setVisible(shown);
}

CanvasPropertiesHelperPage::CanvasPropertiesHelperPage(QWidget *wizard, CanvasPropertyModel *canvas,
                                                       BackgroundElementModel *backgrounds)
    : HelperPage(wizard), m_title(new LumekTitleLabel(this))
{
    // The form is created without a parent and handed to the scroll area below. It shares the
    // canvas model's length strategy.
    m_widget = new ConfigureCanvasPropertyWidget(backgrounds, canvas->lengthStrategy());
    m_widget->setModel(canvas);
    // The form leaves its fit button without an action, since it is given only the backgrounds
    // model.
    m_widget->fitButton()->setDefaultAction(canvas->action(CanvasPropertyModel::FitToBackgroundAction));
    // The cards keep their size in a short window: the questions scroll.
    auto *scroll = new Tarnix::SemiScrollArea(Qt::Vertical, this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFillViewport(true);
    scroll->setWidget(m_widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(scroll, 1);
    // Focus passes from the page to the form and from there to the unit combo.
    setFocusProxy(m_widget);
}

void CanvasPropertiesHelperPage::retranslateUi()
{
    // Only the title is set here; the form has its own retranslateUi.
    m_title->setText(QCoreApplication::translate("HelperPage", "Configure the canvas"));
}
