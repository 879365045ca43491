/*
 * Answers a theme's questions about the project by asking the wrapped objects at each call and
 * converting their enums to the QML ones. No answer is cached, so a missing project, skin or theme
 * manager is handled in each getter by a fixed fallback value. Three project signals and the
 * skin's change signal are passed on to QML. A second class supplies the date and time format
 * strings, with defaults of its own.
 */
#include "touch_engine/qml/qml_project_model.h"

#include "touch_engine/qml/qml_conversions.h"

namespace Touch::V1 {

QmlProjectModel::QmlProjectModel(Touch::ProjectModel *project, Touch::ActiveSkin *skin, Touch::ThemeManager *themes,
                                 QObject *parent)
    : QObject(parent), m_project(project), m_skin(skin), m_themes(themes)
{
    registerEnumTypes();
    // skinIdChanged carries no value: QML answers it by reading skinId() again, which asks the
    // skin afresh.
    if (skin)
        connect(skin, &Touch::ActiveSkin::activeSkinChanged, this, &QmlProjectModel::skinIdChanged);
    if (project) {
        connect(project, &Touch::ProjectModel::orientationChanged, this, &QmlProjectModel::orientationChanged);
        connect(project, &Touch::ProjectModel::graphicsQualityChanged, this,
                &QmlProjectModel::graphicsQualityChanged);
        // Unlike the two signals above, this one has no property behind it and is passed on as a
        // plain request.
        connect(project, &Touch::ProjectModel::showLockScreen, this, &QmlProjectModel::showLockScreen);
    }
}

QString QmlProjectModel::themeRoot() const { return m_themes ? m_themes->resourceRoot() : QString(); }

quint8 QmlProjectModel::skinId() const { return m_skin ? m_skin->activeSkin() : Touch::ActiveSkin::NO_SKIN; }

// Without a project this is the largest uint, 4294967295, and not 0.
uint QmlProjectModel::rootSpaceId() const { return m_project ? uint(m_project->rootSpaceId()) : 0xFFFFFFFFu; }

QString QmlProjectModel::tagsPageName() const { return m_project ? m_project->tagsPageName() : QString(); }

QString QmlProjectModel::spacesPageName() const { return m_project ? m_project->spacesPageName() : QString(); }

QString QmlProjectModel::schedulePageName() const { return m_project ? m_project->schedulePageName() : QString(); }

Orientation QmlProjectModel::orientation() const
{
    return m_project ? toQmlOrientation(m_project->orientation()) : Orientation::Unspecified;
}

GraphicsQuality QmlProjectModel::graphicsQuality() const
{
    return m_project ? toQmlGraphicsQuality(m_project->graphicsQuality()) : GraphicsQuality::Unspecified;
}

// The && stops at a missing project, so the answer is false and nothing is dereferenced.
bool QmlProjectModel::accessCodeRequired() const { return m_project && m_project->accessCodeRequired(); }

QString QmlProjectModel::accessCode() const { return m_project ? m_project->accessCode() : QString(); }

bool QmlProjectModel::tagsAvailable() const { return m_project && m_project->tagsAvailable(); }

bool QmlProjectModel::scheduleAvailable() const { return m_project && m_project->scheduleAvailable(); }

bool QmlProjectModel::welcomeAvailable() const { return m_project && m_project->welcomeAvailable(); }

PageTemplateType QmlProjectModel::initialProjectPage() const
{
    return m_project ? toQmlPageTemplateType(m_project->initialProjectPage()) : PageTemplateType::Invalid;
}

uint QmlProjectModel::initialSpaceId() const { return m_project ? uint(m_project->initialSpaceId()) : 0xFFFFFFFFu; }

PageTemplateType QmlProjectModel::initialSpacePage() const
{
    return m_project ? toQmlPageTemplateType(m_project->initialSpacePage()) : PageTemplateType::Invalid;
}

WelcomePageZoneMode QmlProjectModel::welcomePageZoneAMode() const
{
    return m_project ? toQmlWelcomePageZoneMode(m_project->welcomePageZoneAMode()) : WelcomePageZoneMode::Nothing;
}

WelcomePageZoneMode QmlProjectModel::welcomePageZoneBMode() const
{
    return m_project ? toQmlWelcomePageZoneMode(m_project->welcomePageZoneBMode()) : WelcomePageZoneMode::Nothing;
}

// Without a project the QVariant is invalid, which QML sees as undefined.
QVariant QmlProjectModel::welcomePageZoneAData() const
{
    return m_project ? m_project->welcomePageZoneAData() : QVariant();
}

QVariant QmlProjectModel::welcomePageZoneBData() const
{
    return m_project ? m_project->welcomePageZoneBData() : QVariant();
}

QmlDateTimeFormat::QmlDateTimeFormat(const Touch::DateTimeFormat *format, QObject *parent)
    : QObject(parent), m_format(format)
{}

// A missing format object and an empty format string both give the day-first default.
QString QmlDateTimeFormat::dateFormat() const
{
    return m_format && !m_format->dateFormat.isEmpty() ? m_format->dateFormat : QStringLiteral("dd/MM/yyyy");
}

// Time comes first: with no format object the result is "hh:mm dd/MM/yyyy".
QString QmlDateTimeFormat::dateTimeFormat() const { return timeFormat() + QLatin1Char(' ') + dateFormat(); }

QString QmlDateTimeFormat::timeFormat() const
{
    // Five past five in the afternoon reads "5:05 pm" with the twelve-hour clock and "17:05"
    // without it. A missing format object means the 24-hour form.
    return m_format && m_format->twelveHourClock ? QStringLiteral("h:mm ap") : QStringLiteral("hh:mm");
}

} // namespace Touch::V1
