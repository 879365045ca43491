#pragma once

#include <QObject>

// The numbering themes are written against. It is not the runtime's: the
// wrappers convert between the two.
namespace Touch {
namespace V1 {
Q_NAMESPACE

enum class Orientation
{
    Unspecified = 0,
    Landscape = 1,
    Portrait = 2
};
Q_ENUM_NS(Orientation)

enum class GraphicsQuality
{
    Unspecified = 0,
    Low = 1,
    High = 2
};
Q_ENUM_NS(GraphicsQuality)

enum class PageTemplateType
{
    Invalid = 0,
    SceneRecall = 1,
    IntensityMaster = 2,
    IntensityOverride = 3,
    ColourTemperatureOverride = 4,
    ColourOverride = 5,
    Tags = 6,
    Schedule = 7,
    Spaces = 8,
    Welcome = 9
};
Q_ENUM_NS(PageTemplateType)

// Every template names the same two bits its own way.
enum class PageTemplateOption
{
    FirstOption = 1,
    SecondOption = 2,
    SceneRecallShowIntensityMaster = 1,
    SceneRecallShowOffScene = 2,
    IntensityMasterIncludeChildSpaces = 1,
    IntensityMasterAlwaysShowMaster = 2,
    IntensityOverrideIncludeChildSpaces = 1,
    IntensityOverrideAlwaysShowMaster = 2,
    ColourOverrideIncludeChildSpaces = 1,
    ColourOverrideAlwaysShowMaster = 2,
    TunableWhiteOverrideIncludeChildSpaces = 1,
    TunableWhiteOverrideAlwaysShowMaster = 2
};
// Published both as itself and as the flags, so themes name either.
Q_ENUM_NS(PageTemplateOption)
Q_DECLARE_FLAGS(PageTemplateOptionFlags, PageTemplateOption)
Q_FLAG_NS(PageTemplateOptionFlags)

enum class SceneState
{
    Invalid = 0,
    Inactive = 1,
    Active = 2,
    Modified = 3,
    Overridden = 4,
    Disabled = 5
};
Q_ENUM_NS(SceneState)

enum class RecurrenceType
{
    None = 0,
    Daily = 1,
    Weekly = 2,
    MonthlyOnWeekDay = 3,
    MonthlyOnDate = 4,
    Yearly = 5
};
Q_ENUM_NS(RecurrenceType)

enum class WelcomePageZoneMode
{
    Nothing = 0,
    Text = 1,
    TextAndTime = 2,
    Image = 3,
    ScenesPanel = 4,
    TagsPanel = 5
};
Q_ENUM_NS(WelcomePageZoneMode)

} // namespace V1
} // namespace Touch

Q_DECLARE_OPERATORS_FOR_FLAGS(Touch::V1::PageTemplateOptionFlags)
