#pragma once

// Controllers and remote devices as tiles: the device model's picture, its
// name with the serial number or state, the space's colour as accent and a
// highlighted border while the device is under the mouse on the plan.

#include "orbisk/models/abstract_lumek_item_delegate.h"

#include <QIcon>
#include <QSize>

#include <map>
#include <utility>

class DeviceItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    // The network model's roles that the tiles read.
    enum Role { NodeKeyRole = 260, ReachableRole = 261, AccentRole = 262, UnderMouseRole = 266 };

    explicit DeviceItemDelegate(QObject *parent = nullptr);

    void addDeviceImage(quint8 deviceType, const QString &file);
    // Theme images change with the theme: the owner calls this on a style change.
    void reloadDeviceImages();
    int cardWidth() const override;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;

    // The natural size of a device type's picture; invalid without one.
    QSize deviceImageSize(quint8 deviceType) const;

private:
    std::map<quint8, std::pair<QIcon, QSize>> m_images;
};
