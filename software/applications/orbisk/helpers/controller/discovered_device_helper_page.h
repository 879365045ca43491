#pragma once

// The list pages where the user checks one of the devices found on the
// network, with a card for finding one by address and, for controllers, a
// card for the remote-site connection through which more may be found.

#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/value_records.h"

#include <QList>

#include <memory>

class CardButton;
class CheckableDeviceModel;
class CloudConnection;
class DiscoveredDevicesProxyModel;
class LumekAppEngine;
class QLabel;

// A device row's state in words: offline, its cloud link, or what it needs
// before it can run a project.
class CheckedDeviceItemDelegate : public CheckedItemDelegate
{
    Q_OBJECT
public:
    using CheckedItemDelegate::CheckedItemDelegate;

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    static QString statusText(const QModelIndex &index);
    static QString connectionText(const QString &siteName);
};

class DiscoveredDeviceHelperPage : public HelperListPage
{
    Q_OBJECT

public:
    DiscoveredDeviceHelperPage(QWidget *wizard, LumekAppEngine *engine);

    int deviceCount() const;
    NodeKey deviceAt(int row) const;
    NodeKey currentDevice() const;
    void setCurrentDevice(const NodeKey &key);
    void setShowAllNodes(bool showAll);
    void setDeviceTypes(const QList<quint8> &types);
    void addFindDeviceCard();

    // The names the assignment wizard calls them by.
    void selectDevice(const NodeKey &key) { setCurrentDevice(key); }
    NodeKey checkedDevice() const { return currentDevice(); }
    void showFindCard() { addFindDeviceCard(); }

    CheckableDeviceModel *deviceModel() const { return m_devices; }
    CardButton *findCard() const { return m_findCard; }
    QString deviceNoun() const { return deviceKindName(); }

    void retranslateUi() override;
    void updatePalette() override;

signals:
    void deviceChanged(const NodeKey &nodeKey);
    void findDeviceRequested();

protected:
    virtual void updateTitle() {}
    virtual void updateState() {}
    virtual QString deviceKindName() const;
    void updateFindDeviceCard();
    LumekAppEngine *engine() const { return m_engine; }

private:
    LumekAppEngine *m_engine;
    DiscoveredDevicesProxyModel *m_filter;
    CheckableDeviceModel *m_devices;
    CheckedDeviceItemDelegate *m_delegate;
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
    QWidget *cloudBox() const { return m_cloudBox; }

    void retranslateUi() override;
    void entered() override;

signals:
    void cloudConfigurationRequested();

protected:
    void updateTitle() override;
    QString deviceKindName() const override;

private:
    void updateCloudCard();

    std::shared_ptr<const CloudConnection> m_cloud;
    QWidget *m_cloudBox;
    QLabel *m_remoteLabel;
    CardButton *m_remoteCard;
};
