/*
 * Shows the stored Ethernet API settings in two nested groups of controls and turns them into one
 * command on Finish. The enable switch shows the listening group, and the feedback switch inside
 * it shows the feedback group, so the feedback fields are visible only with both on. On entering,
 * the controls are filled from the database; on Finish, a group is read back only if its switches
 * are on.
 */
#include "orbisk/helpers/project_settings/configure_simple_ethernet_api_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_objects/simple_ethernet_api_settings.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_widgets/input/ip_address_edit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The highest value of a 16-bit port number, so the casts to quint16 in canLeave lose nothing.
constexpr int HighestPort = 65535;

QSpinBox *portBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The lower limit comes from the command, so the box offers no port below the command's own
    // constant. QSpinBox clamps what it is given: a stored port under that limit is shown as the
    // limit.
    box->setRange(ConfigureSimpleEthernetApiCommand::LowestPort, HighestPort);
    return box;
}

QLabel *wrappedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// Each container must therefore stay declared before the widgets that take it as parent, or they
// would receive an uninitialised pointer.
ConfigureSimpleEthernetApiPage::ConfigureSimpleEthernetApiPage(LumekAppEngine *engine, QWidget *wizard)
    : HelperPage(wizard), m_engine(engine), m_title(new LumekTitleLabel(this)), m_enableQuestion(wrappedLabel(this)),
      m_note(wrappedLabel(this)), m_enable(new SwitchControl(this)), m_listenContainer(new QWidget(this)),
      m_listenLabel(wrappedLabel(m_listenContainer)), m_listenPort(portBox(m_listenContainer)),
      m_feedbackQuestion(wrappedLabel(m_listenContainer)), m_feedback(new SwitchControl(m_listenContainer)),
      m_feedbackContainer(new QWidget(m_listenContainer)), m_addressLabel(wrappedLabel(m_feedbackContainer)),
      m_address(new IPAddressEdit(m_feedbackContainer)), m_feedbackPortLabel(wrappedLabel(m_feedbackContainer)),
      m_feedbackPort(portBox(m_feedbackContainer))
{
    // Fixed names that do not change with the language, for lookups such as findChild.
    m_enable->setObjectName(QStringLiteral("enableApi"));
    m_feedback->setObjectName(QStringLiteral("enableFeedback"));

    auto *feedbackLayout = new QVBoxLayout(m_feedbackContainer);
    feedbackLayout->setContentsMargins(0, 0, 0, 0);
    feedbackLayout->addWidget(m_addressLabel);
    feedbackLayout->addWidget(m_address, 0, Qt::AlignLeft);
    feedbackLayout->addWidget(m_feedbackPortLabel);
    feedbackLayout->addWidget(m_feedbackPort, 0, Qt::AlignLeft);

    auto *listenLayout = new QVBoxLayout(m_listenContainer);
    listenLayout->setContentsMargins(0, 0, 0, 0);
    listenLayout->addWidget(m_listenLabel);
    listenLayout->addWidget(m_listenPort, 0, Qt::AlignLeft);
    listenLayout->addWidget(m_feedbackQuestion);
    listenLayout->addWidget(m_feedback, 0, Qt::AlignLeft);
    listenLayout->addWidget(m_feedbackContainer);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_enableQuestion);
    layout->addWidget(m_note);
    layout->addWidget(m_enable, 0, Qt::AlignLeft);
    layout->addWidget(m_listenContainer);
    layout->addStretch(1);

    // Both groups stay hidden until a toggled signal shows them. The inner one needs its own hide,
    // because showing a parent also shows the children that were not hidden explicitly.
    m_listenContainer->hide();
    m_feedbackContainer->hide();
    setFocusProxy(m_enable);

    connect(m_enable, &SwitchControl::toggled, m_listenContainer, &QWidget::setVisible);
    // With the outer group hidden, this only records the state of the inner one. Feedback switched
    // on in a disabled API thus appears together with the listening group once the API is enabled.
    connect(m_feedback, &SwitchControl::toggled, m_feedbackContainer, &QWidget::setVisible);
    // Only a click moves the focus: entering the page sets the switches too.
    connect(m_enable, &SwitchControl::clicked, this, [this](bool on) {
        if (!on)
            return;
        m_listenPort->setFocus(Qt::OtherFocusReason);
        // With the number selected, the next digit typed replaces it.
        m_listenPort->selectAll();
    });
    connect(m_feedback, &SwitchControl::clicked, this, [this](bool on) {
        if (on)
            m_address->setFocus(Qt::OtherFocusReason);
    });
}

// Runs on each entry and overwrites whatever the controls held, so edits that were not committed
// do not survive.
void ConfigureSimpleEthernetApiPage::entered()
{
    // A project without the record shows the record's defaults.
    const Archive::ObjectPtr<SimpleEthernetApiSettings> stored(
        Archive::getObject(0, SimpleEthernetApiSettings::OBJECT_ID, 0));
    // A copy with defaults in place of a missing record, so the lines below need no null check.
    const SimpleEthernetApiSettings settings = stored ? *stored : SimpleEthernetApiSettings();
    m_enable->setChecked(settings.enabled);
    m_listenPort->setValue(settings.listenPort);
    m_feedback->setChecked(settings.feedbackEnabled);
    m_address->setAddress(settings.feedbackAddress);
    m_feedbackPort->setValue(settings.feedbackPort);
}

bool ConfigureSimpleEthernetApiPage::canLeave(HelperLeaveReason reason)
{
    // Leaving for another reason, such as cancelling, must not touch the project.
    if (reason != HelperLeave::Finish)
        return true;
    // Fields not assigned below keep the values the command was constructed with. A listening port
    // typed in before the API was switched off again is therefore not taken over, and neither is
    // an address once feedback is off.
    auto command = std::make_unique<ConfigureSimpleEthernetApiCommand>(m_engine);
    command->enabled = m_enable->isChecked();
    if (m_enable->isChecked()) {
        command->listenPort = quint16(m_listenPort->value());
        command->feedbackEnabled = m_feedback->isChecked();
        if (m_feedback->isChecked()) {
            command->feedbackAddress = m_address->address();
            command->feedbackPort = quint16(m_feedbackPort->value());
        }
    }
    // An unchanged or refused command is dropped; the wizard closes anyway.
    m_engine->undoManager()->push(std::move(command));
    return true;
}

void ConfigureSimpleEthernetApiPage::retranslateUi()
{
    // Hides the inherited tr on purpose of context: the texts are looked up under "HelperPage" and
    // not under this class's name, so they must be translated there.
    const auto tr = [](const char *text) { return QCoreApplication::translate("HelperPage", text); };
    m_title->setText(tr("Configure the Ethernet API"));
    m_enableQuestion->setText(tr("Enable the Ethernet API?"));
    m_note->setText(tr("Note that the Ethernet API is not secured and should only be used on networks with other "
                       "security measures."));
    m_listenLabel->setText(tr("UDP port to listen on"));
    m_feedbackQuestion->setText(tr("Send feedback data?"));
    m_addressLabel->setText(tr("IP address to send feedback to"));
    m_feedbackPortLabel->setText(tr("UDP port to send feedback to"));
    setFinishButtonText(tr("Commit"));
}

ConfigureSimpleEthernetApiHelper::ConfigureSimpleEthernetApiHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_page(new ConfigureSimpleEthernetApiPage(engine, this))
{
    addPage(0, m_page);
    m_page->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
}

void ConfigureSimpleEthernetApiHelper::retranslateUi()
{
    // Looked up in the "HelperWidget" context, not in that of this class.
    setHeaderText(QCoreApplication::translate("HelperWidget", "Configure the Ethernet API"));
    HelperWidget::retranslateUi();
}
