#pragma once

#include "orbisk/fixture_library/fixture_library.h"

#include "lx_objects/background_element.h"
#include "lx_objects/layout_properties.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CloudConnection;
class FlavourDefinition;
class Preferences;

// What a new project starts with: the new-project wizard's answers, applied
// to the fresh database inside the framework's preparation transaction.
class LumekProjectInitialiser : public VastelProjectInitialiser
{
public:
    // Builds the preset tag set of a kind for the edition in the edit of the
    // database; null for a kind without a preset.
    using TagSetPresetBuilder =
        std::function<Archive::ObjectPtr<TagSet>(const FlavourDefinition *edition, uint32_t dbId, quint8 kind)>;

    LumekProjectInitialiser();
    ~LumekProjectInitialiser() override;

    static const std::vector<quint32> &tagSetColours();

    // Needs an edit transaction on dbId. Archive errors leave by exception,
    // and abandoning the transaction then leaves none of the additions.
    static void apply(uint32_t dbId, const LumekProjectInitialiser &initialiser, const FlavourDefinition *edition,
                      const FixtureLibrary &library, const Preferences &preferences,
                      const TagSetPresetBuilder &buildTagSet = TagSetPresetBuilder());

    QString spaceName;
    LayoutProperties canvasSettings;
    std::vector<BackgroundElement> backgroundElements;
    std::vector<FixtureModelRef> fixtureModels;
    // Map order is the order the sets are numbered and coloured in; the
    // value is the preset kind.
    std::map<int, quint8> tagSetPresets;
    std::shared_ptr<CloudConnection> cloudConnection;
    QString controllerName;
    int controllerType = 0;
};
