#pragma once

// The list pages where the user checks one of the devices found on the
// network, with a card for finding one by address and, for controllers, a
// card for the remote-site connection through which more may be found.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/value_records.h"

#include <QList>

#include <memory>

class CardButton;
class CheckableDeviceModel;
class CloudConnection;
class LumekAppEngine;
class QLabel;

class DiscoveredDeviceHelperPage : public HelperListPage
{
    Q_OBJECT

public:
    // The noun names the devices in the page's texts.
    DiscoveredDeviceHelperPage(QWidget *wizard, LumekAppEngine *engine, const QList<quint8> &deviceTypes,
                               const QString &deviceNoun);

    void selectDevice(const NodeKey &key);
    NodeKey checkedDevice() const;
    void showFindCard();

    CheckableDeviceModel *deviceModel() const { return m_devices; }
    CardButton *findCard() const { return m_findCard; }
    QString deviceNoun() const { return m_noun; }

    void retranslateUi() override;

signals:
    void deviceChanged(const NodeKey &nodeKey);
    void findDeviceRequested();

protected:
    QString listTitle(bool hasRows) const;
    void updateTitle();
    LumekAppEngine *engine() const { return m_engine; }

private:
    LumekAppEngine *m_engine;
    CheckableDeviceModel *m_devices;
    QString m_noun;
    CardButton *m_findCard = nullptr;
};

class DiscoveredControllerHelperPage : public DiscoveredDeviceHelperPage
{
    Q_OBJECT

public:
    DiscoveredControllerHelperPage(QWidget *wizard, LumekAppEngine *engine);

    void setCloudConnection(const std::shared_ptr<const CloudConnection> &connection);
    const std::shared_ptr<const CloudConnection> &cloudConnection() const { return m_cloud; }

    CardButton *remoteSiteCard() const { return m_remoteCard; }
    QLabel *remoteSiteLabel() const { return m_remoteLabel; }

    void retranslateUi() override;

signals:
    void cloudConfigurationRequested();

private:
    void updateRemoteSite();

    std::shared_ptr<const CloudConnection> m_cloud;
    QLabel *m_remoteLabel;
    CardButton *m_remoteCard;
};
