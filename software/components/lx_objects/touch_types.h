/*
 * Gives touch station pages and welcome zones their numeric codes, with page options as bits to be
 * combined.
 */
#pragma once

#include <QtGlobal>

// The page kinds, welcome-zone modes and page option bits of touch stations.
namespace Touch {

// Each First/End pair bounds a half-open range: station templates are 0 to 4, project templates
// 200 to 203. The First names share a value with a real page type.
enum PageTemplateType : quint8
{
    FirstStationTemplate = 0,
    SceneRecall = 0,
    IntensityMaster = 1,
    IntensityOverride = 2,
    ColourTemperatureOverride = 3,
    ColourOverride = 4,
    StationTemplatesEnd = 5,
    Tags = 200,
    FirstProjectTemplate = Tags,
    Schedule = 201,
    Spaces = 202,
    Welcome = 203,
    ProjectTemplatesEnd = 204,
    Invalid = 255,
};

// A bit has meaning only together with its page type, as the same values recur for each.
enum PageTemplateOptionFlag : quint32
{
    SceneRecallShowIntensityMaster = 1,
    SceneRecallShowOffScene = 2,
    IntensityMasterIncludeChildSpaces = 1,
    IntensityMasterAlwaysShowMaster = 2,
    IntensityOverrideIncludeChildSpaces = 1,
    IntensityOverrideAlwaysShowMaster = 2,
    ColourOverrideIncludeChildSpaces = 1,
    ColourOverrideAlwaysShowMaster = 2,
    TunableWhiteOverrideIncludeChildSpaces = 1,
    TunableWhiteOverrideAlwaysShowMaster = 2,
};

enum WelcomePageZoneMode : quint8
{
    Nothing = 0,
    Text = 1,
    TextAndTime = 2,
    Image = 3,
    ScenesPanel = 4,
    TagsPanel = 5,
};

} // namespace Touch
