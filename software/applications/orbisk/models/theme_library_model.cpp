/*
 * Turns a theme library into a two-level item tree and answers which index belongs to a theme or
 * skin. Filling the tree also fills two maps from identity to item, so lookups need not walk the
 * rows. The maps hold plain pointers to items the model owns, so they must be emptied whenever the
 * model resets.
 */
#include "orbisk/models/theme_library_model.h"

#include "touch_engine/appengine/theme_library.h"

#include <QImageReader>
#include <QPixmap>

namespace {

// Null for a file that cannot be read; the item is added all the same.
QPixmap themeModelPicture(const QString &path)
{
    QImageReader reader(path);
    return QPixmap::fromImageReader(&reader);
}

// The caller takes over the new item and passes it on to the model through appendRow().
QStandardItem *themeModelItem(const QString &name, const QString &picture)
{
    auto *item = new QStandardItem;
    item->setData(name, ThemeLibraryModel::NameRole);
    item->setData(themeModelPicture(picture), ThemeLibraryModel::PictureRole);
    return item;
}

} // namespace

ThemeLibraryModel::ThemeLibraryModel(QObject *parent) : QStandardItemModel(parent)
{
    // A cleared model must not answer items of an earlier fill.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_themeItems.clear();
        m_skinItems.clear();
    });
}

// Appends to what is there, so call clear() before filling the model again.
void ThemeLibraryModel::populate(const Touch::ThemeLibrary &library)
{
    for (int i = 0; i < library.count(); ++i) {
        const Touch::ThemeInfo *theme = library.themeAt(i);
        if (!theme)
            continue;
        const Touch::ThemeLocation files = library.themeLocation(theme->uuid);
        QStandardItem *item = themeModelItem(theme->name, Touch::ThemeLibrary::previewPath(files));
        item->setData(theme->uuid, UuidRole);
        m_themeItems.emplace(theme->uuid, item);
        invisibleRootItem()->appendRow(item);
        std::map<quint8, QStandardItem *> skins;
        for (const Touch::ThemeSkin &skin : theme->skins) {
            const auto file = files.skinPreviews.find(skin.id);
            // Without a preview the path stays empty and the picture becomes a null pixmap.
            // Otherwise the file name is joined to the theme's folder.
            const QString path = file == files.skinPreviews.end() ? QString() : files.path + QLatin1Char('/') + file->second;
            QStandardItem *child = themeModelItem(skin.name, path);
            child->setData(int(skin.id), SkinIndexRole);
            item->appendRow(child);
            skins[skin.id] = child;
        }
        m_skinItems[theme->uuid] = std::move(skins);
    }
}

QModelIndex ThemeLibraryModel::indexForTheme(const QUuid &theme) const
{
    const auto it = m_themeItems.find(theme);
    // The index is worked out from the item at each call, so it gives the item's current row.
    return it == m_themeItems.end() ? QModelIndex() : it->second->index();
}

QModelIndex ThemeLibraryModel::indexForSkin(const QUuid &theme, quint8 skin) const
{
    const auto skins = m_skinItems.find(theme);
    if (skins == m_skinItems.end())
        return QModelIndex();
    const auto it = skins->second.find(skin);
    return it == skins->second.end() ? QModelIndex() : it->second->index();
}
