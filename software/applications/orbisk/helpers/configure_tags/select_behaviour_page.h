#pragma once

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/tag_set.h"

#include "tarnix_core/util/bitvector.h"

Q_DECLARE_METATYPE(TagSet::Type)

// The tags wizard's page where a new tag set's behaviour is picked; a kind
// the project may not have again is offered disabled.
class SelectBehaviourPage : public HelperMenuPage
{
    Q_OBJECT
public:
    explicit SelectBehaviourPage(QWidget *wizard);

    void entered() override;
    void retranslateUi() override;

    // The kinds in the order they are offered.
    static const std::vector<TagSet::Type> &offeredKinds();

    bitvector availableKinds;

private:
    void updateAvailability();
};
