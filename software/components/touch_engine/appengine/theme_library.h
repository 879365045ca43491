#pragma once

#include "lx_objects/interface/touch_pages.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <map>
#include <memory>
#include <vector>

namespace Touch {

struct ThemeSkin
{
    quint8 id = 0;
    QString name;
};

struct ThemeInfo
{
    QUuid uuid;
    int revision = 0;
    QString name;
    // In the metadata's order, repeated ids kept.
    std::vector<ThemeSkin> skins;
    Orientation orientationOverride = Unspecified;
    // The theme's folder; for a packed theme, where it was unpacked.
    QString path;
    QString preview;
    // The first picture given for each skin id.
    std::map<quint8, QString> skinPreviews;
};

struct ThemeLocation
{
    QString path;
    QString preview;
    std::map<quint8, QString> skinPreviews;
};

// The installed touch themes, folders or packed copies of them, by UUID.
class ThemeLibrary
{
public:
    ThemeLibrary();
    ~ThemeLibrary();
    ThemeLibrary(const ThemeLibrary &) = delete;
    ThemeLibrary &operator=(const ThemeLibrary &) = delete;

    // Packed themes are unpacked below folder + "/themes/"; an empty folder
    // leaves them unread.
    void setUnpackFolder(const QString &folder);
    QString unpackFolder() const { return m_unpackFolder; }
    void loadThemes(const QStringList &folders);
    // Drops every theme and the unpacked copies with their files.
    void clear();

    int count() const;
    const ThemeInfo *themeAt(int index) const;
    const ThemeInfo *find(const QUuid &uuid) const;
    bool contains(const QUuid &uuid) const { return find(uuid) != nullptr; }
    // The smallest UUID; null for an empty library.
    QUuid defaultThemeUuid() const;
    QString skinName(const QUuid &theme, quint8 skinId) const;
    ThemeLocation themeLocation(const QUuid &uuid) const;
    static QString previewPath(const ThemeLocation &location);
    QString resourceFilePath(const QUuid &uuid) const;

    QString metadataFileName() const { return m_metadataFileName; }
    QString resourceFileName() const { return m_resourceFileName; }

    // The metadata of "theme.json"; false when it is no JSON object.
    static bool readMetadata(const QByteArray &json, ThemeInfo &theme);

private:
    void scan(const QString &folder);
    bool loadThemeFolder(const QString &folder);
    bool loadPackedTheme(const QString &file);

    using Container = boost::multi_index_container<
        ThemeInfo,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::ordered_unique<boost::multi_index::member<ThemeInfo, QUuid, &ThemeInfo::uuid>>>>;

    Container m_themes;
    QString m_metadataFileName;
    QString m_resourceFileName;
    QString m_unpackFolder;
    std::vector<std::unique_ptr<QTemporaryDir>> m_unpacked;
};

// Registers the resources of the project's theme under "/" + its UUID.
class ThemeManager : public QObject
{
public:
    explicit ThemeManager(const ThemeLibrary *library, QObject *parent = nullptr);
    ~ThemeManager() override;

    // The default theme stands in for one the library does not know.
    void setTheme(const QUuid &uuid);
    void unloadTheme();
    QString resourceRoot() const { return m_resourceRoot; }
    QString resourceFilePath() const { return m_resourceFile; }

private:
    const ThemeLibrary *m_library;
    QString m_resourceFile;
    QString m_resourceRoot;
};

} // namespace Touch
