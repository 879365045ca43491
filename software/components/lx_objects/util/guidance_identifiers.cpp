/*
 * Fixes the ids of suggestions, walkthroughs and announcements, and pairs each suggestion with the
 * walkthrough for the same task. Ignored and seen keys are built from such ids, so changing one
 * would cut it off from the state already stored under it.
 */
#include "lx_objects/util/guidance_identifiers.h"

// A malformed string gives a null id without any error, and such ids would all compare equal, so
// check the text after an edit.
const QUuid AddFixtureSuggestion(QStringLiteral("{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}"));
const QUuid AddSceneSuggestion(QStringLiteral("{43A1B26C-A128-483B-A7ED-911B59E360EB}"));
const QUuid AddSpaceSuggestion(QStringLiteral("{9B40399F-475F-4274-A120-0D1C12F40739}"));
const QUuid AddTagSuggestion(QStringLiteral("{5473CBA8-0AE5-49A2-A84C-251BCD5476C9}"));
const QUuid PatchFixtureSuggestion(QStringLiteral("{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}"));
const QUuid ScheduleEventSuggestion(QStringLiteral("{3239410E-9DA5-4FA2-8C60-70C1C3264F5B}"));
const QUuid TagSceneSuggestion(QStringLiteral("{F6B89C0E-5AE8-4C70-91BB-C2CE67FAFA2A}"));
const QUuid AddFixtureWalkthrough(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
const QUuid AddSceneWalkthrough(QStringLiteral("{DB6B7A89-1D48-4533-82EA-E20586F520DC}"));
const QUuid AddSpaceWalkthrough(QStringLiteral("{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}"));
const QUuid AddTagWalkthrough(QStringLiteral("{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"));
// No suggestion leads to this walkthrough, so it does not appear in the table below.
const QUuid GuiTourWalkthrough(QStringLiteral("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"));
const QUuid PatchFixtureWalkthrough(QStringLiteral("{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}"));
const QUuid ScheduleEventWalkthrough(QStringLiteral("{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}"));
const QUuid TagSceneWalkthrough(QStringLiteral("{E35361A4-ECD3-41C7-911F-3EC449BA4193}"));
const QUuid ReleaseNotesAnnouncement(QStringLiteral("{9A4C5DDA-FF1C-4047-9522-BB5874A085C3}"));
const QUuid SoftwareReleaseAnnouncement(QStringLiteral("{B0DF43F3-197B-4879-BC64-8EB365D535D0}"));

QUuid walkthroughForSuggestion(const QUuid &suggestion)
{
    // The members are references, so building the table on each call copies no ids. A new
    // suggestion needs its row here, or it has no walkthrough.
    const struct {
        const QUuid &suggestion;
        const QUuid &walkthrough;
    } pairs[] = {
        {AddFixtureSuggestion, AddFixtureWalkthrough},     {AddSceneSuggestion, AddSceneWalkthrough},
        {AddSpaceSuggestion, AddSpaceWalkthrough},         {AddTagSuggestion, AddTagWalkthrough},
        {PatchFixtureSuggestion, PatchFixtureWalkthrough}, {ScheduleEventSuggestion, ScheduleEventWalkthrough},
        {TagSceneSuggestion, TagSceneWalkthrough},
    };
    for (const auto &p : pairs)
        if (p.suggestion == suggestion)
            return p.walkthrough;
    // An unknown or null id gives a null id, and so does a walkthrough's own id, since only the
    // suggestion side is compared. Callers can test for it with isNull().
    return QUuid();
}
