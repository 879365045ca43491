#include "orbisk/helpers/controller/discovered_device_helper_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_status.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_objects/device_model_tables.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QString delegateText(const char *text) { return QCoreApplication::translate("QStyledItemDelegate", text); }

bool roleFlag(const QModelIndex &index, int role) { return index.data(role).toBool(); }

} // namespace

QString CheckedDeviceItemDelegate::connectionText(const QString &siteName)
{
    return siteName.isEmpty() ? delegateText("Connected to Remote Site")
                              : delegateText("Connected to %1").arg(siteName);
}

QString CheckedDeviceItemDelegate::statusText(const QModelIndex &index)
{
    const QVariant statusValue = index.data(DiscoveredDevicesModel::CloudStatusRole);
    quint32 status = 0;
    if (statusValue.canConvert<Cloud::DeviceStatus>())
        status = quint32(statusValue.value<Cloud::DeviceStatus>());
    else
        status = statusValue.toUInt();
    const QString site = index.sibling(index.row(), 6).data(Qt::DisplayRole).toString();
    if (!roleFlag(index, DiscoveredDevicesModel::OnlineRole)) {
        QString text = delegateText("Offline");
        if (status & Cloud::HasCloudDeviceId)
            text += QStringLiteral(" - ") + connectionText(site);
        return text;
    }
    if (status & (Cloud::HasCloudDeviceId | Cloud::CloudConnected))
        return connectionText(site);
    QStringList needs;
    if (!roleFlag(index, DiscoveredDevicesModel::SecurityInitialisedRole))
        needs << delegateText("Security is uninitialised");
    if (!roleFlag(index, DiscoveredDevicesModel::ConfiguredRole))
        needs << delegateText("Requires configuration");
    if (!roleFlag(index, DiscoveredDevicesModel::FirmwareCurrentRole))
        needs << delegateText("Requires firmware reload");
    return needs.join(QStringLiteral(", "));
}

void CheckedDeviceItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    CheckedItemDelegate::initCardStyle(card, index);
    if (!index.isValid())
        return;
    const QString status = statusText(index);
    if (status.isEmpty()) {
        card.flags &= ~quint32(CardStyle::ShowSubtitle);
        return;
    }
    card.flags |= CardStyle::ShowSubtitle;
    card.subtitle = status;
}

DiscoveredDeviceHelperPage::DiscoveredDeviceHelperPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperListPage(wizard), m_engine(engine),
      m_filter(new DiscoveredDevicesProxyModel(engine->discoveredDevicesModel(), engine->nodeController(), this)),
      m_devices(new CheckableDeviceModel(m_filter, engine->nodeController(), this)),
      m_delegate(new CheckedDeviceItemDelegate(this))
{
    Cloud::registerDeviceStatusMetaType();
    m_devices->setShowAll(true);
    const auto refresh = [this] {
        updateTitle();
        updateState();
    };
    connect(m_devices, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(m_devices, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(m_devices, &QAbstractItemModel::modelReset, this, refresh);
    // A row's state changes too: owners read the checked device's details again.
    connect(m_devices, &QAbstractItemModel::dataChanged, this,
            [this] { emit deviceChanged(m_devices->checkedDevice()); });
    connect(m_devices, &CheckableDeviceModel::deviceChanged, this, [this](const NodeKey &key) {
        m_filter->setDevice(key);
        emit deviceChanged(m_devices->checkedDevice());
    });
    setModel(m_devices);
    setModelColumn(0);
    setItemDelegate(m_delegate);
}

int DiscoveredDeviceHelperPage::deviceCount() const { return m_devices->rowCount(); }

NodeKey DiscoveredDeviceHelperPage::deviceAt(int row) const
{
    const QVariant value = m_devices->index(row, 0).data(Qt::EditRole);
    return value.canConvert<NodeKey>() ? value.value<NodeKey>() : NodeKey();
}

NodeKey DiscoveredDeviceHelperPage::currentDevice() const { return m_devices->checkedDevice(); }

void DiscoveredDeviceHelperPage::setCurrentDevice(const NodeKey &key)
{
    m_filter->setDevice(key);
    m_devices->setCheckedDevice(key);
}

void DiscoveredDeviceHelperPage::setShowAllNodes(bool showAll) { m_devices->setShowAll(showAll); }

void DiscoveredDeviceHelperPage::setDeviceTypes(const QList<quint8> &types) { m_devices->setDeviceTypes(types); }

QString DiscoveredDeviceHelperPage::deviceKindName() const { return tr("device"); }

void DiscoveredDeviceHelperPage::addFindDeviceCard()
{
    if (m_findCard)
        return;
    m_findCard = new CardButton(this);
    m_findCard->setObjectName(QStringLiteral("findDeviceCard"));
    m_findCard->cardStyle.flags |= CardStyle::ShowChevron;
    connect(m_findCard, &CardButton::clicked, this, &DiscoveredDeviceHelperPage::findDeviceRequested);
    insertWidget(3, m_findCard);
    updateFindDeviceCard();
}

void DiscoveredDeviceHelperPage::updateFindDeviceCard()
{
    if (!m_findCard)
        return;
    const QString kind = deviceKindName();
    m_findCard->setText(tr("Find %1 using IP address or hostname").arg(kind));
    m_findCard->setDescription(
        tr("If your %1 is not discovered on the local network but you know its IP address or hostname").arg(kind));
}

void DiscoveredDeviceHelperPage::retranslateUi()
{
    updateTitle();
    updateState();
    updateFindDeviceCard();
}

void DiscoveredDeviceHelperPage::updatePalette() { m_delegate->reloadIcon(); }

DiscoveredControllerHelperPage::DiscoveredControllerHelperPage(QWidget *wizard, LumekAppEngine *engine)
    : DiscoveredDeviceHelperPage(wizard, engine), m_cloudBox(new QWidget), m_remoteLabel(new QLabel),
      m_remoteCard(new CardButton)
{
    setDeviceTypes({7});
    m_cloudBox->setObjectName(QStringLiteral("remoteSiteBox"));
    m_remoteCard->setObjectName(QStringLiteral("remoteSiteCard"));
    m_remoteCard->cardStyle.flags |= CardStyle::ShowChevron;
    m_remoteLabel->setAlignment(Qt::AlignCenter);
    m_remoteLabel->setWordWrap(true);
    auto *box = new QVBoxLayout(m_cloudBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_remoteLabel);
    box->addWidget(m_remoteCard);
    m_cloudBox->hide();
    insertWidget(2, m_cloudBox);
    connect(m_remoteCard, &CardButton::clicked, this, &DiscoveredControllerHelperPage::cloudConfigurationRequested);
    retranslateUi();
}

QString DiscoveredControllerHelperPage::deviceKindName() const { return deviceModelName(7, 0, false); }

void DiscoveredControllerHelperPage::updateTitle()
{
    const QString kind = deviceKindName();
    setTitle(deviceCount() != 0 ? tr("Online %1s").arg(kind) : tr("No %1s online").arg(kind));
}

void DiscoveredControllerHelperPage::setCloudConnection(const std::shared_ptr<const CloudConnection> &connection)
{
    m_cloud = connection;
    m_cloudBox->setVisible(bool(m_cloud));
    updateCloudCard();
}

void DiscoveredControllerHelperPage::updateCloudCard()
{
    if (m_cloud && !m_cloud->siteId().isEmpty()) {
        m_remoteCard->setText(tr("Configure Remote Site connection"));
        m_remoteCard->setDescription(m_cloud->siteName());
    } else {
        m_remoteCard->setText(tr("Connect to a Remote Site"));
        m_remoteCard->setDescription(
            tr("%1s connected to a Remote Site require you to log in before they can be found.").arg(deviceKindName()));
    }
}

void DiscoveredControllerHelperPage::entered() { updateCloudCard(); }

void DiscoveredControllerHelperPage::retranslateUi()
{
    DiscoveredDeviceHelperPage::retranslateUi();
    m_remoteLabel->setText(tr("Can't see your %1?").arg(deviceKindName()));
    updateCloudCard();
}
