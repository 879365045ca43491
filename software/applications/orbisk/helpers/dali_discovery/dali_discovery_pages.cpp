#include "orbisk/helpers/dali_discovery/dali_discovery_pages.h"

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/dali_ballast_highlighter.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_device_interface.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/card_button_events.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "hardware/controller_network/dali_ballast_model.h"
#include "hardware/controller_network/node_watcher.h"

#include "tarnix_core/util/progress_handler.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace {

QVBoxLayout *daliPageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// --- Start -----------------------------------------------------------------

DaliDiscoveryStartPage::DaliDiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher)
    : DiscoveryStartPage(wizard, watcher, true)
{
}

QString DaliDiscoveryStartPage::titleText(bool ready) const
{
    return ready ? tr("DALI discovery is ready to start.") : tr("DALI discovery cannot be started.");
}

QString DaliDiscoveryStartPage::cloudOnlyText() const
{
    return tr("DALI discovery is not supported via cloud.");
}

// --- Ballast delegate --------------------------------------------------------

DiscoveredDaliBallastDelegate::DiscoveredDaliBallastDelegate(DaliBallastHighlightBuffer *buffer,
                                                             DaliBallastHighlighter *highlighter, QObject *parent)
    : LumekItemDelegate(parent), m_buffer(buffer), m_highlighter(highlighter)
{
    reloadIcons();
}

void DiscoveredDaliBallastDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const bool clash = index.data(DaliBallastModel::ClashRole).toBool();
    card.flags |= CardStyle::ShowIcon;
    card.icon = clash ? m_clashIcon : m_ballastIcon;
    if (m_highlighter->isActive() && !clash) {
        QStyle::State state = QStyle::State_Enabled;
        if (m_buffer->isHighlighted(index.data(DaliBallastModel::AddressRole).toInt()))
            state |= QStyle::State_On;
        card.buttons.append(CardStyle::Button{HighlightButton, m_highlightIcon, state});
    }
}

bool DiscoveredDaliBallastDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    // A press on the highlight button toggles; its release is only consumed.
    return dispatchCardButtonEvent(event, cardLayout(option, index), [&](qint32 id, bool released) {
               return released || actionPressed(id, index);
           }).value_or(false);
}

bool DiscoveredDaliBallastDelegate::actionPressed(int, const QModelIndex &index)
{
    m_buffer->toggle(index.data(DaliBallastModel::AddressRole).toInt());
    emit edited(index);
    return true;
}

void DiscoveredDaliBallastDelegate::reloadIcons()
{
    m_ballastIcon = themeIcon(QStringLiteral("fixtures"));
    m_clashIcon = themeIcon(QStringLiteral("fixture_clash"));
    m_highlightIcon = themeIcon(QStringLiteral("beacon"));
}

// --- Discovered ballasts -----------------------------------------------------

DiscoveredDaliBallastsPage::DiscoveredDaliBallastsPage(QWidget *wizard, DaliDiscoveryHelperEngine *engine)
    : HelperPage(wizard), m_engine(engine), m_header(new LumekHeaderLabel(this)), m_list(new QListView(this)),
      m_addressButton(new CardButton(this)), m_readdressButton(new CardButton(this)),
      m_discoverButton(new CardButton(this)),
      m_delegate(new DiscoveredDaliBallastDelegate(engine->deviceInterface()->highlightBuffer(),
                                                   engine->deviceInterface()->highlighter(), this))
{
    QVBoxLayout *layout = daliPageColumn(this);
    layout->addWidget(m_header);
    auto *tools = new QToolBar(this);
    auto *spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    tools->addAction(engine->highlightAllAction());
    layout->addWidget(tools);
    layout->addWidget(m_list, 1);
    m_addressButton->setDefaultAction(engine->addressAction());
    m_readdressButton->setDefaultAction(engine->readdressAllAction());
    m_discoverButton->setDefaultAction(engine->discoverAction());
    for (CardButton *button : {m_addressButton, m_readdressButton, m_discoverButton})
        layout->addWidget(button);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setModel(engine->ballastModel());
    m_list->setItemDelegate(m_delegate);
    setFocusProxy(m_list);

    connect(engine->ballastModel(), &QAbstractItemModel::modelReset, this, &DiscoveredDaliBallastsPage::updateSubtitle);
    const auto repaint = [this] { m_list->viewport()->update(); };
    DaliBallastHighlightBuffer *buffer = engine->deviceInterface()->highlightBuffer();
    connect(buffer, &DaliBallastHighlightBuffer::bufferChanged, m_list, repaint);
    connect(buffer, &DaliBallastHighlightBuffer::bufferCleared, m_list, repaint);
    connect(engine->deviceInterface()->highlighter(), &DaliBallastHighlighter::activeChanged, m_list, repaint);
    connect(engine->nodeWatcher(), &NodeWatcher::nodeChanged, this,
            &DiscoveredDaliBallastsPage::updateButtonDescriptions);
    // A click on a row's highlight button only toggles the highlight.
    auto lastEdited = std::make_shared<QPersistentModelIndex>();
    connect(m_delegate, &DiscoveredDaliBallastDelegate::edited, this,
            [lastEdited](const QModelIndex &index) { *lastEdited = index; });
    connect(m_list, &QListView::clicked, this, [this, lastEdited](const QModelIndex &index) {
        const bool viaButton = lastEdited->isValid() && QModelIndex(*lastEdited) == index;
        *lastEdited = QPersistentModelIndex();
        if (!viaButton)
            emit ballastActivated(index.data(DaliBallastModel::AddressRole).toUInt());
    });
    updateSubtitle();
}

void DiscoveredDaliBallastsPage::updateSubtitle()
{
    m_header->setSubtitle(m_engine->ballastModel()->rowCount() == 0 ? tr("No ballasts discovered.")
                                                                     : tr("Click a ballast to change its address."));
}

void DiscoveredDaliBallastsPage::retranslateUi()
{
    m_header->setTitle(tr("Ballasts discovered on %1").arg(m_engine->nodeWatcher()->displayName()));
    updateSubtitle();
    updateButtonDescriptions();
}

void DiscoveredDaliBallastsPage::updateButtonDescriptions()
{
    const NodeWatcher *watcher = m_engine->nodeWatcher();
    if (watcher->hasDirectAddress()) {
        m_addressButton->setDescription(tr("Assign addresses to ballasts without one"));
        m_readdressButton->setDescription(tr("Assign new addresses to all ballasts"));
        m_discoverButton->setDescription(tr("Restart discovery"));
    } else {
        const QString offline = tr("%1 is offline").arg(watcher->key().serial);
        for (CardButton *button : {m_addressButton, m_readdressButton, m_discoverButton})
            button->setDescription(offline);
    }
}

void DiscoveredDaliBallastsPage::updatePalette()
{
    m_delegate->reloadIcons();
}

// --- Address -----------------------------------------------------------------

DaliBallastAddressPage::DaliBallastAddressPage(QWidget *wizard, AbstractDaliDiscoveryDeviceInterface *device)
    : HelperPage(wizard), m_interface(device), m_header(new LumekHeaderLabel(this)), m_questionLabel(new QLabel(this)),
      m_addressSpin(new QSpinBox(this)), m_warningLabel(new QLabel(this))
{
    QVBoxLayout *layout = daliPageColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_questionLabel);
    layout->addWidget(m_addressSpin);
    layout->addSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    layout->addWidget(m_warningLabel);
    layout->addStretch(1);
    m_addressSpin->setRange(1, DaliBallastModel::ADDRESS_COUNT);
    m_warningLabel->setWordWrap(true);
    m_warningLabel->hide();
    setFocusProxy(m_addressSpin);
    const auto changed = [this] {
        updateWarning();
        emit validityChanged();
    };
    connect(m_addressSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    connect(m_interface, &AbstractDaliDiscoveryDeviceInterface::nodeReadyChanged, this, changed);
}

void DaliBallastAddressPage::setAddress(int address)
{
    m_currentAddress = address;
    {
        const QSignalBlocker blocker(m_addressSpin);
        m_addressSpin->setValue(address + 1);
    }
    m_header->setSubtitle(tr("The current address is %1.").arg(address + 1));
    updateWarning();
}

void DaliBallastAddressPage::retranslateUi()
{
    m_header->setTitle(tr("Readdress the DALI ballast"));
    m_questionLabel->setText(tr("What is the new address?"));
    if (m_currentAddress >= 0)
        m_header->setSubtitle(tr("The current address is %1.").arg(m_currentAddress + 1));
    updateWarning();
    setFinishButtonText(tr("Commit"));
}

bool DaliBallastAddressPage::targetClashes() const
{
    const int target = m_addressSpin->value() - 1;
    return m_interface->ballastModel()->clashSet() & (uint64_t(1) << target);
}

bool DaliBallastAddressPage::isComplete() const
{
    return m_interface->isNodeReady() && m_addressSpin->value() != m_currentAddress + 1 && !targetClashes();
}

void DaliBallastAddressPage::updateWarning()
{
    QString text;
    if (m_interface->isNodeReady()) {
        const int target = m_addressSpin->value() - 1;
        if (target != m_currentAddress) {
            if (targetClashes())
                text = tr("A clash is already detected at the new address.");
            else if (m_interface->ballastModel()->presentSet() & (uint64_t(1) << target))
                text = tr("A ballast is already at the new address. The addresses of the two ballasts will be swapped.");
        }
    } else {
        text = tr("There is a communication problem with the %1.").arg(m_interface->nodeWatcher()->displayName());
    }
    m_warningLabel->setText(text);
    m_warningLabel->setVisible(!text.isEmpty());
}

bool DaliBallastAddressPage::canLeave(HelperLeaveReason reason)
{
    if ((reason == HelperLeave::Next || reason == HelperLeave::Finish) && m_currentAddress >= 0 &&
        m_addressSpin->value() != m_currentAddress + 1)
        m_interface->readdress(m_currentAddress, m_addressSpin->value() - 1);
    return true;
}

// --- Clash -------------------------------------------------------------------

DaliBallastClashResolutionPage::DaliBallastClashResolutionPage(QWidget *wizard,
                                                               AbstractDaliDiscoveryDeviceInterface *device)
    : HelperProgressPage(wizard), m_interface(device)
{
    setTask([this](ProgressHandler &progress) { m_interface->resolveClash(m_address, progress); });
}
