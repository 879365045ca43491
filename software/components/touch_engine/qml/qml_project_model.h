/*
 * Declares the project settings and the date and time formats that a theme can read.
 * QmlProjectModel offers its values as properties, of which only the skin, orientation and
 * graphics quality announce changes. QmlDateTimeFormat offers methods instead, which a theme calls
 * when it needs a format.
 */
#pragma once

#include "touch_engine/appengine/project_model.h"
#include "touch_engine/appengine/theme_library.h"
#include "touch_engine/models/active_skin.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Touch::V1 {

// The station-wide settings as a theme reads them, each at the moment of the
// read.
class QmlProjectModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString themeRoot READ themeRoot CONSTANT)
    Q_PROPERTY(quint8 skinId READ skinId NOTIFY skinIdChanged)
    Q_PROPERTY(uint rootSpaceId READ rootSpaceId CONSTANT)
    Q_PROPERTY(QString tagsPageName READ tagsPageName CONSTANT)
    Q_PROPERTY(QString spacesPageName READ spacesPageName CONSTANT)
    Q_PROPERTY(QString schedulePageName READ schedulePageName CONSTANT)
    Q_PROPERTY(Touch::V1::Orientation orientation READ orientation NOTIFY orientationChanged)
    Q_PROPERTY(Touch::V1::GraphicsQuality graphicsQuality READ graphicsQuality NOTIFY graphicsQualityChanged)
    Q_PROPERTY(bool accessCodeRequired READ accessCodeRequired CONSTANT)
    Q_PROPERTY(QString accessCode READ accessCode CONSTANT)
    Q_PROPERTY(bool tagsAvailable READ tagsAvailable CONSTANT)
    Q_PROPERTY(bool scheduleAvailable READ scheduleAvailable CONSTANT)
    Q_PROPERTY(bool welcomeAvailable READ welcomeAvailable CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateType initialProjectPage READ initialProjectPage CONSTANT)
    Q_PROPERTY(uint initialSpaceId READ initialSpaceId CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateType initialSpacePage READ initialSpacePage CONSTANT)
    Q_PROPERTY(Touch::V1::WelcomePageZoneMode welcomePageZoneAMode READ welcomePageZoneAMode CONSTANT)
    Q_PROPERTY(Touch::V1::WelcomePageZoneMode welcomePageZoneBMode READ welcomePageZoneBMode CONSTANT)
    Q_PROPERTY(QVariant welcomePageZoneAData READ welcomePageZoneAData CONSTANT)
    Q_PROPERTY(QVariant welcomePageZoneBData READ welcomePageZoneBData CONSTANT)
    Q_PROPERTY(bool developerMode READ developerMode CONSTANT)
public:
    // The three sources are independent and each may be null: a missing one affects only the
    // getters that read it.
    QmlProjectModel(Touch::ProjectModel *project, Touch::ActiveSkin *skin, Touch::ThemeManager *themes,
                    QObject *parent = nullptr);

    // CONSTANT tells QML that no change signal will come, so a binding is not evaluated again by
    // itself. A fresh read still asks the source.
    QString themeRoot() const;
    // Gives ActiveSkin::NO_SKIN when there is no skin object.
    quint8 skinId() const;
    uint rootSpaceId() const;
    QString tagsPageName() const;
    QString spacesPageName() const;
    QString schedulePageName() const;
    Orientation orientation() const;
    GraphicsQuality graphicsQuality() const;
    bool accessCodeRequired() const;
    QString accessCode() const;
    bool tagsAvailable() const;
    bool scheduleAvailable() const;
    bool welcomeAvailable() const;
    PageTemplateType initialProjectPage() const;
    uint initialSpaceId() const;
    PageTemplateType initialSpacePage() const;
    WelcomePageZoneMode welcomePageZoneAMode() const;
    WelcomePageZoneMode welcomePageZoneBMode() const;
    // Zone data is handed over as the project gives it, while the zone modes are converted to the
    // QML enum.
    QVariant welcomePageZoneAData() const;
    QVariant welcomePageZoneBData() const;
    // Fixed to false here, whatever the project holds.
    bool developerMode() const { return false; }

signals:
    // The change signals have no arguments, so a receiver has to read the property to learn the
    // new value.
    void skinIdChanged();
    void orientationChanged();
    void graphicsQualityChanged();
    void showLockScreen();

private:
    // A QPointer turns null when its object is destroyed, so the null tests in the getters also
    // cover a project, skin or theme manager that goes away after construction.
    QPointer<Touch::ProjectModel> m_project;
    QPointer<Touch::ActiveSkin> m_skin;
    QPointer<Touch::ThemeManager> m_themes;
};

// The format texts a theme writes dates and times with.
class QmlDateTimeFormat : public QObject
{
    Q_OBJECT
public:
    explicit QmlDateTimeFormat(const Touch::DateTimeFormat *format, QObject *parent = nullptr);

    Q_INVOKABLE QString dateFormat() const;
    // Built from the other two methods, so it follows their fallbacks. With no change signal, a
    // theme must call again to see a new format.
    Q_INVOKABLE QString dateTimeFormat() const;
    Q_INVOKABLE QString timeFormat() const;

private:
    // A raw pointer, unlike the guarded ones above: it does not turn null by itself, so the format
    // must outlive this object.
    const Touch::DateTimeFormat *m_format;
};

} // namespace Touch::V1
