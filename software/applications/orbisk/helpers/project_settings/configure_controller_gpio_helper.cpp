/*
 * Loads the stored type and thresholds of two inputs into one row each and pushes both rows as one
 * undo command on Finish. The user sees volts, while storage and comparison use whole tenths. A
 * user's edit travels from the box through the row's valuesChanged to the page's validityChanged,
 * and isComplete then compares the rows with the project. The row setters keep their row silent,
 * so entered can load everything and announce it once.
 */
#include "orbisk/helpers/project_settings/configure_controller_gpio_helper.h"

#include "orbisk/helpers/controller/controller_device.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_objects/flavour_definition.h"
#include "tarnix_core/archive/typed_access.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The highest type number, used as the inclusive end of the loops over the types, and also the one
// type without thresholds. A type added above it needs a new loop end and another entry in the
// names of retranslateUi.
constexpr quint8 ContactClosure = 2;

// Rounds instead of cutting, because most tenths have no exact binary form and a product just
// under a whole number would lose one. The largest box value, 24.0, gives 240 and fits a quint8;
// anything from 25.6 up would not.
quint8 tenths(const QDoubleSpinBox *box) { return quint8(std::lround(box->value() * 10.0)); }

QDoubleSpinBox *thresholdBox(QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(0.0, 24.0);
    box->setSingleStep(0.1);
    // One decimal matches the stored unit, so what the box shows is what tenths returns.
    box->setDecimals(1);
    box->setSuffix(QStringLiteral("V"));
    return box;
}

// Reads the project anew on each call. Without a controller the result is a default port, which
// the rows then show and are compared with.
GpioInputPort storedPort(int index)
{
    const auto controller = Archive::getObject<Controller>(0, 0);
    return controller ? controller->gpioInputPort(index) : GpioInputPort();
}

} // namespace

ConfigureGpioInputWidget::ConfigureGpioInputWidget(int input, const FlavourDefinition *flavour, QWidget *parent)
    : TranslatableWidget(parent), m_input(input), m_flavour(flavour), m_name(new QLabel(this)),
      m_type(new QComboBox(this)), m_lowLabel(new QLabel(this)), m_low(thresholdBox(this)),
      m_highLabel(new QLabel(this)), m_high(thresholdBox(this))
{
    // The type number is stored as item data and the text stays empty until retranslateUi. Later
    // lookups go by this data and not by the position in the list.
    for (int type = 0; type <= ContactClosure; ++type)
        m_type->addItem(QString(), type);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_name, 0, 0, 1, 5);
    grid->addWidget(m_type, 1, 0);
    grid->addWidget(m_lowLabel, 1, 1);
    grid->addWidget(m_low, 1, 2);
    grid->addWidget(m_highLabel, 1, 3);
    grid->addWidget(m_high, 1, 4);
    // Column 5 holds no widget and takes the spare width, which keeps the controls together on the
    // left.
    grid->setColumnStretch(5, 1);
    setFocusProxy(m_type);

    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        applyVisibility();
        emit valuesChanged();
    });
    // Low never ends above high, whichever box moved.
    connect(m_low, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
        if (tenths(m_low) > tenths(m_high)) {
            // Without the blocker the other box's handler would run too and valuesChanged would be
            // emitted twice for one edit. Raising low to 5.0 while high is 3.2 moves high to 5.0;
            // equal values are allowed.
            const QSignalBlocker block(m_high);
            m_high->setValue(m_low->value());
        }
        emit valuesChanged();
    });
    connect(m_high, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
        // The mirror case: lowering high to 1.5 while low is 3.0 pulls low down to 1.5.
        if (tenths(m_high) < tenths(m_low)) {
            const QSignalBlocker block(m_low);
            m_low->setValue(m_high->value());
        }
        emit valuesChanged();
    });
    applyVisibility();
}

// The thresholds are returned even when the contact type hides them, so they also count when the
// row is compared with the stored port.
GpioInputPort ConfigureGpioInputWidget::values() const
{
    GpioInputPort port;
    port.type = quint8(m_type->currentData().toInt());
    port.param1 = tenths(m_low);
    port.param2 = tenths(m_high);
    return port;
}

void ConfigureGpioInputWidget::setType(quint8 type)
{
    // Blocks this row's valuesChanged only; the combo box still signals, so its handler runs. A
    // type number that is not in the list leaves the selection as it was.
    const QSignalBlocker block(this);
    const int index = m_type->findData(int(type));
    if (index >= 0)
        m_type->setCurrentIndex(index);
    applyVisibility();
}

void ConfigureGpioInputWidget::setLow(quint8 tenthsOfVolt)
{
    // The coupling of the two boxes stays active here: loading a low of 50 while high shows 2.0
    // lifts high to 5.0. In entered the following setHigh then puts the stored high in place.
    const QSignalBlocker block(this);
    m_low->setValue(tenthsOfVolt / 10.0);
}

void ConfigureGpioInputWidget::setHigh(quint8 tenthsOfVolt)
{
    const QSignalBlocker block(this);
    m_high->setValue(tenthsOfVolt / 10.0);
}

void ConfigureGpioInputWidget::applyVisibility()
{
    const bool thresholds = m_type->currentData().toInt() != ContactClosure;
    for (QWidget *widget : {static_cast<QWidget *>(m_lowLabel), static_cast<QWidget *>(m_low),
                            static_cast<QWidget *>(m_highLabel), static_cast<QWidget *>(m_high)})
        widget->setVisible(thresholds);
}

void ConfigureGpioInputWidget::retranslateUi()
{
    // Without a flavour the name label stays empty.
    if (m_flavour)
        m_name->setText(m_flavour->gpioProperties().inputName(m_input));
    // QT_TR_NOOP only marks the texts for extraction; tr below looks them up on each call, so a
    // language change takes effect. The order must follow the type numbers.
    const char *const names[] = {QT_TR_NOOP("Analog"), QT_TR_NOOP("Digital"), QT_TR_NOOP("Contact Closure")};
    for (int type = 0; type <= ContactClosure; ++type) {
        const int index = m_type->findData(type);
        if (index >= 0)
            m_type->setItemText(index, tr(names[type]));
    }
    m_lowLabel->setText(tr("Low"));
    m_highLabel->setText(tr("High"));
}

ConfigureGpioInputsPage::ConfigureGpioInputsPage(LumekAppEngine *engine, QWidget *wizard)
    : HelperPage(wizard), m_engine(engine), m_title(new LumekTitleLabel(this)),
      m_rows{new ConfigureGpioInputWidget(0, engine->flavour(), this),
             new ConfigureGpioInputWidget(1, engine->flavour(), this)}
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_rows[0]);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_rows[1]);
    layout->addStretch(1);
    setFocusProxy(m_rows[0]);
    for (ConfigureGpioInputWidget *row : m_rows)
        connect(row, &ConfigureGpioInputWidget::valuesChanged, this, &HelperPage::validityChanged);
}

void ConfigureGpioInputsPage::entered()
{
    for (int i = 0; i < 2; ++i) {
        const GpioInputPort port = storedPort(i);
        ConfigureGpioInputWidget *row = m_rows[size_t(i)];
        row->setType(port.type);
        row->setLow(port.param1);
        row->setHigh(port.param2);
    }
    // The setters above were silent, so listeners learn only from this signal that the rows have
    // changed.
    emit validityChanged();
}

// Compares with the project as it is now, not with a copy from entering. Setting an edited value
// back to the stored one makes the page incomplete again.
bool ConfigureGpioInputsPage::isComplete() const
{
    for (int i = 0; i < 2; ++i)
        if (!(m_rows[size_t(i)]->values() == storedPort(i)))
            return true;
    return false;
}

bool ConfigureGpioInputsPage::canLeave(HelperLeaveReason reason)
{
    if (reason != HelperLeave::Finish)
        return true;
    // Both ports go into one command and so into one undo step. The result of push decides whether
    // the page may be left.
    return m_engine->undoManager()->push(
        std::make_unique<ConfigureGpioInputPortsCommand>(m_rows[0]->values(), m_rows[1]->values(), m_engine));
}

void ConfigureGpioInputsPage::retranslateUi()
{
    m_title->setText(tr("Configure the inputs of the %1").arg(controllerModelName()));
    setFinishButtonText(tr("Commit"));
}

ConfigureControllerGpioHelper::ConfigureControllerGpioHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent),
      m_page(new ConfigureGpioInputsPage(engine, this))
{
    addPage(0, m_page);
    m_page->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
}

void ConfigureControllerGpioHelper::retranslateUi()
{
    setHeaderText(tr("Configure %1 inputs").arg(controllerModelName()));
    HelperWidget::retranslateUi();
}
