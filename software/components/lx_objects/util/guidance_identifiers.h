#pragma once

#include <QUuid>

// Identifiers of the guidance classes. Projects and settings store them to
// remember what the user ignored or saw, so they never change.
extern const QUuid AddFixtureSuggestion;
extern const QUuid AddSceneSuggestion;
extern const QUuid AddSpaceSuggestion;
extern const QUuid AddTagSuggestion;
extern const QUuid PatchFixtureSuggestion;
extern const QUuid ScheduleEventSuggestion;
extern const QUuid TagSceneSuggestion;
extern const QUuid AddFixtureWalkthrough;
extern const QUuid AddSceneWalkthrough;
extern const QUuid AddSpaceWalkthrough;
extern const QUuid AddTagWalkthrough;
extern const QUuid GuiTourWalkthrough;
extern const QUuid PatchFixtureWalkthrough;
extern const QUuid ScheduleEventWalkthrough;
extern const QUuid TagSceneWalkthrough;
extern const QUuid ReleaseNotesAnnouncement;
extern const QUuid SoftwareReleaseAnnouncement;

// The walkthrough a suggestion offers; null for anything that is not a suggestion.
QUuid walkthroughForSuggestion(const QUuid &suggestion);
