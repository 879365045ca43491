#include "orbisk/guidance/suggestions.h"

#include "lx_engine/programming/patch_cache.h"

#include <QCoreApplication>

namespace {

QString suggestionTr(const char *text)
{
    return QCoreApplication::translate("Suggestion", text);
}

QUuid suggestionUuid(const char *text)
{
    return QUuid(QLatin1String(text));
}

} // namespace

#define TIRNEL_SUGGESTION(Class, id, walkthrough, text)                                                                \
    QUuid Class::uuid() const { return suggestionUuid(id); }                                                           \
    QString Class::title() const { return suggestionTr(text); }                                                       \
    QUuid Class::walkthroughUuid() const { return suggestionUuid(walkthrough); }

TIRNEL_SUGGESTION(AddFixtureSuggestion, "{6E33E16A-FBC7-4FA9-B50F-514FACD9C4F0}",
                  "{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}", QT_TRANSLATE_NOOP("Suggestion", "Add a fixture"))
TIRNEL_SUGGESTION(PatchFixtureSuggestion, "{D6975A1A-ED8A-4599-B481-4B1C555DAD7F}",
                  "{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}", QT_TRANSLATE_NOOP("Suggestion", "Patch a fixture"))
TIRNEL_SUGGESTION(AddSpaceSuggestion, "{9B40399F-475F-4274-A120-0D1C12F40739}",
                  "{146F029F-8EB6-4B64-8EA4-B993CE54C1AB}", QT_TRANSLATE_NOOP("Suggestion", "Add a space"))
TIRNEL_SUGGESTION(AddTagSuggestion, "{5473CBA8-0AE5-49A2-A84C-251BCD5476C9}",
                  "{BF616192-1D3C-48DF-A9AB-65EC83DE732B}", QT_TRANSLATE_NOOP("Suggestion", "Add a tag set"))
TIRNEL_SUGGESTION(AddSceneSuggestion, "{43A1B26C-A128-483B-A7ED-911B59E360EB}",
                  "{DB6B7A89-1D48-4533-82EA-E20586F520DC}", QT_TRANSLATE_NOOP("Suggestion", "Add a scene"))
TIRNEL_SUGGESTION(TagSceneSuggestion, "{F6B89C0E-5AE8-4C70-91BB-C2CE67FAFA2A}",
                  "{E35361A4-ECD3-41C7-911F-3EC449BA4193}", QT_TRANSLATE_NOOP("Suggestion", "Tag a scene"))
TIRNEL_SUGGESTION(ScheduleEventSuggestion, "{3239410E-9DA5-4FA2-8C60-70C1C3264F5B}",
                  "{6C036C85-071A-4B45-83F0-E13DB1FF9B9A}", QT_TRANSLATE_NOOP("Suggestion", "Schedule an event"))

#undef TIRNEL_SUGGESTION

PatchFixtureSuggestion::PatchFixtureSuggestion(PatchCache &patchCache) : m_patchCache(patchCache)
{
    connect(&m_patchCache, &PatchCache::patchChanged, this, [this] { emit completeChanged(isComplete()); });
}

ScheduleEventSuggestion::ScheduleEventSuggestion(GuiFeaturesManager *features) : m_features(features) {}
