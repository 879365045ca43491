#include "orbisk/helpers/controller/discovered_device_helper_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/models/discovered_device_models.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_objects/device_model_tables.h"

#include <QLabel>
#include <QListView>

DiscoveredDeviceHelperPage::DiscoveredDeviceHelperPage(QWidget *wizard, LumekAppEngine *engine,
                                                       const QList<quint8> &deviceTypes, const QString &deviceNoun)
    : HelperListPage(wizard), m_engine(engine),
      m_devices(new CheckableDeviceModel(engine->discoveredDevicesModel(), engine->nodeController(), this)),
      m_noun(deviceNoun)
{
    m_devices->setDeviceTypes(deviceTypes);
    setModel(m_devices);
    setItemDelegate(new CheckedItemDelegate(this));
    connect(m_devices, &CheckableDeviceModel::deviceChanged, this, &DiscoveredDeviceHelperPage::deviceChanged);
    connect(m_devices, &QAbstractItemModel::rowsInserted, this, &DiscoveredDeviceHelperPage::updateTitle);
    connect(m_devices, &QAbstractItemModel::rowsRemoved, this, &DiscoveredDeviceHelperPage::updateTitle);
    connect(m_devices, &QAbstractItemModel::modelReset, this, &DiscoveredDeviceHelperPage::updateTitle);
}

void DiscoveredDeviceHelperPage::selectDevice(const NodeKey &key) { m_devices->setCheckedDevice(key); }

NodeKey DiscoveredDeviceHelperPage::checkedDevice() const { return m_devices->checkedDevice(); }

void DiscoveredDeviceHelperPage::showFindCard()
{
    if (m_findCard)
        return;
    m_findCard = new CardButton(this);
    m_findCard->setObjectName(QStringLiteral("findDeviceCard"));
    m_findCard->cardStyle.flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
    connect(m_findCard, &CardButton::clicked, this, &DiscoveredDeviceHelperPage::findDeviceRequested);
    insertWidget(3, m_findCard);
    retranslateUi();
}

QString DiscoveredDeviceHelperPage::listTitle(bool hasRows) const
{
    return hasRows ? tr("Online %1s").arg(m_noun) : tr("No %1s online").arg(m_noun);
}

void DiscoveredDeviceHelperPage::updateTitle() { setTitle(listTitle(m_devices->rowCount() > 0)); }

void DiscoveredDeviceHelperPage::retranslateUi()
{
    updateTitle();
    if (m_findCard) {
        m_findCard->setText(tr("Find %1 using IP address or hostname").arg(m_noun));
        m_findCard->cardStyle.subtitle =
            tr("If your %1 is not discovered on the local network but you know its IP address or hostname").arg(m_noun);
        m_findCard->updateGeometry();
    }
}

DiscoveredControllerHelperPage::DiscoveredControllerHelperPage(QWidget *wizard, LumekAppEngine *engine)
    : DiscoveredDeviceHelperPage(wizard, engine, {7}, deviceModelName(7, 0, false)), m_remoteLabel(new QLabel),
      m_remoteCard(new CardButton)
{
    m_remoteCard->setObjectName(QStringLiteral("remoteSiteCard"));
    m_remoteCard->cardStyle.flags |= CardStyle::ShowChevron;
    m_remoteLabel->setWordWrap(true);
    insertWidget(2, m_remoteLabel);
    insertWidget(3, m_remoteCard);
    connect(m_remoteCard, &CardButton::clicked, this, &DiscoveredControllerHelperPage::cloudConfigurationRequested);
    updateRemoteSite();
}

void DiscoveredControllerHelperPage::setCloudConnection(const std::shared_ptr<const CloudConnection> &connection)
{
    m_cloud = connection;
    updateRemoteSite();
}

void DiscoveredControllerHelperPage::updateRemoteSite()
{
    const bool shown = bool(m_cloud);
    m_remoteCard->setVisible(shown);
    m_remoteLabel->setVisible(shown);
    if (!shown)
        return;
    const bool site = !m_cloud->siteId().isEmpty();
    m_remoteLabel->setText(tr("Can't see your %1?").arg(deviceNoun()));
    m_remoteCard->setText(site ? tr("Configure Remote Site connection") : tr("Connect to a Remote Site"));
    m_remoteCard->cardStyle.subtitle =
        site ? m_cloud->siteName()
             : tr("%1s connected to a Remote Site require you to log in before they can be found.").arg(deviceNoun());
    if (m_remoteCard->cardStyle.subtitle.isEmpty())
        m_remoteCard->cardStyle.flags &= ~quint32(CardStyle::ShowSubtitle);
    else
        m_remoteCard->cardStyle.flags |= CardStyle::ShowSubtitle;
    m_remoteCard->updateGeometry();
    m_remoteCard->update();
}

void DiscoveredControllerHelperPage::retranslateUi()
{
    DiscoveredDeviceHelperPage::retranslateUi();
    updateRemoteSite();
}
