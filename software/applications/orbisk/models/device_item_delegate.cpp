/*
 * Builds tile cards for devices from the roles of a network model row. The constructor fills
 * m_images with one icon and one size per device type, and initCardStyle looks the picture up by
 * the type in the row's key, then adds the title, accent and border. Calling reloadDeviceImages
 * again replaces the entries of the built-in types and keeps those added for other types.
 */
#include "orbisk/models/device_item_delegate.h"

#include "lumek_style/lumek_style.h"

#include "lx_objects/device_model_tables.h"
#include "hardware/controller_network/node_info.h"
#include "lx_objects/value_records.h"

#include "tarnix_widgets/dpi.h"

#include <QModelIndex>

#include <algorithm>


namespace {

struct DeviceImage
{
    quint8 deviceType;
    const char *file;
};

constexpr DeviceImage deviceImages[] = {
    {7, "tnrl:/images/wob.png"},
    {111, "tnrl:/images/zun5.png"},
    {113, "tnrl:/images/zuna.png"},
};

} // namespace

// The pictures live in a static library's bundle.
static void initDeviceImageResources() { Q_INIT_RESOURCE(models_resources); }

DeviceItemDelegate::DeviceItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    // The bundle has to be registered before reloadDeviceImages looks for the files in it.
    initDeviceImageResources();
    cardTemplate().layout = CardStyle::Tile;
    cardTemplate().flags = CardStyle::ShowIcon | CardStyle::ShowSubtitle;
    reloadDeviceImages();
}

void DeviceItemDelegate::addDeviceImage(quint8 deviceType, const QString &file)
{
    QIcon icon;
    icon.addFile(file);
    const QList<QSize> sizes = icon.availableSizes();
    QSize natural;
    // The narrowest available size counts as the natural one: of 200x100 and 400x200 it takes
    // 200x100. With no sizes at all it stays invalid.
    for (const QSize &size : sizes)
        if (!natural.isValid() || size.width() < natural.width())
            natural = size;
    m_images[deviceType] = {icon, natural};
}

void DeviceItemDelegate::reloadDeviceImages()
{
    for (const DeviceImage &image : deviceImages)
        addDeviceImage(image.deviceType, QString::fromLatin1(image.file));
}

int DeviceItemDelegate::cardWidth() const { return int(dpiScaled(200)); }

QSize DeviceItemDelegate::deviceImageSize(quint8 deviceType) const
{
    const auto found = m_images.find(deviceType);
    return found == m_images.end() ? QSize() : found->second.second;
}

void DeviceItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const QVariant keyValue = index.data(NodeKeyRole);
    // A row without a usable key gets a default key, whose empty serial leads to the "Unassigned"
    // text below.
    const NodeKey key = keyValue.canConvert<NodeKey>() ? keyValue.value<NodeKey>() : NodeKey();
    const auto image = m_images.find(key.deviceType);
    // A type without a picture keeps the icon and size the card already had.
    if (image != m_images.end()) {
        card.icon = image->second.first;
        card.iconSize = image->second.second;
    }
    QString state;
    if (key.serial.isEmpty())
        state = tr("Unassigned");
    else if (index.data(ReachableRole).toBool())
        state = key.serial;
    else
        state = key.serial + QStringLiteral(", ") + tr("Offline");
    // U+2028 is a line separator, so the model name stands on one line and the bracketed state on
    // the next, for example "(1234, Offline)" for an unreachable device with serial 1234.
    card.title = deviceModelName(key.deviceType, 0, false) + QChar(0x2028) + QLatin1Char('(') + state +
                 QLatin1Char(')');
    const QVariant accent = index.data(AccentRole);
    if (accent.canConvert<QColor>() && accent.value<QColor>().isValid()) {
        card.accentColour = accent.value<QColor>();
        card.flags |= CardStyle::ShowAccent;
    }
    if (index.data(UnderMouseRole).toBool()) {
        // A card without its own style takes the colour from the installed palette.
        const LumekStyle::Palette &palette = card.style ? card.style->palette() : LumekStyle::installedPalette();
        card.frameColour = palette.colour(LumekStyle::Positive);
    }
}
