/*
 * Translates the runtime's enumeration values, option bits and days into the forms that themes
 * see, and days back again. Each enumeration conversion has a fallback, so an unknown number ends
 * as a named value.
 */
#include "touch_engine/qml/qml_conversions.h"

#include "lx_objects/interface/touch_pages.h"

namespace Touch::V1 {

Orientation toQmlOrientation(quint8 orientation)
{
    switch (orientation) {
    case Touch::Landscape:
        return Orientation::Landscape;
    case Touch::Portrait:
        return Orientation::Portrait;
    default:
        return Orientation::Unspecified;
    }
}

GraphicsQuality toQmlGraphicsQuality(Touch::GraphicsQuality quality)
{
    switch (quality) {
    case Touch::GraphicsQuality::Low:
        return GraphicsQuality::Low;
    case Touch::GraphicsQuality::High:
        return GraphicsQuality::High;
    }
    // Reached by a number outside the enumeration, which a cast can produce.
    return GraphicsQuality::Unspecified;
}

PageTemplateType toQmlPageTemplateType(quint8 type)
{
    // Types below StationTemplatesEnd keep their order but move up by one, so 0 becomes 1; the
    // rest are matched by name.
    if (type < Touch::StationTemplatesEnd)
        return PageTemplateType(int(type) + 1);
    switch (type) {
    case Touch::Tags:
        return PageTemplateType::Tags;
    case Touch::Schedule:
        return PageTemplateType::Schedule;
    case Touch::Spaces:
        return PageTemplateType::Spaces;
    case Touch::Welcome:
        return PageTemplateType::Welcome;
    default:
        return PageTemplateType::Invalid;
    }
}

WelcomePageZoneMode toQmlWelcomePageZoneMode(quint8 mode)
{
    // 1 to 5 keep their number; 0 and 6 both become Nothing.
    return mode >= 1 && mode <= 5 ? WelcomePageZoneMode(mode) : WelcomePageZoneMode::Nothing;
}

SceneState toQmlSceneState(Touch::SceneState state)
{
    switch (state) {
    case Touch::SceneState::Inactive:
        return SceneState::Inactive;
    case Touch::SceneState::Active:
        return SceneState::Active;
    case Touch::SceneState::Modified:
        return SceneState::Modified;
    case Touch::SceneState::Overridden:
        return SceneState::Overridden;
    case Touch::SceneState::Disabled:
        return SceneState::Disabled;
    }
    return SceneState::Invalid;
}

PageTemplateOptionFlags toQmlPageTemplateOptions(quint32 options)
{
    // Bits are copied one by one, so 7 yields both flags and its third bit is dropped.
    PageTemplateOptionFlags flags;
    if (options & 1u)
        flags |= PageTemplateOption::FirstOption;
    if (options & 2u)
        flags |= PageTemplateOption::SecondOption;
    return flags;
}

void registerEnumTypes()
{
    // Qt needs these registered before they can travel through queued connections.
    qRegisterMetaType<Orientation>();
    qRegisterMetaType<GraphicsQuality>();
    qRegisterMetaType<PageTemplateType>();
    qRegisterMetaType<PageTemplateOptionFlags>();
    qRegisterMetaType<SceneState>();
    qRegisterMetaType<RecurrenceType>();
    qRegisterMetaType<WelcomePageZoneMode>();
}

QDate toRuntimeDate(const QDateTime &dateTime)
{
    // 00:30 on 5 March at UTC+2 is 22:30 UTC on the 4th, so the 4th is returned.
    return dateTime.isValid() ? dateTime.toUTC().date() : QDate();
}

QDateTime toQmlDate(const QDate &date)
{
    // Built in UTC so that toRuntimeDate() gives the same day back; local midnight east of UTC
    // would fall on the day before.
    return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
}

} // namespace Touch::V1
