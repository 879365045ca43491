#pragma once

#include "orbisk/widgets/util/helper/helper_page.h"

// The tags wizard's page where a new tag set's behaviour is picked.
class SelectBehaviourPage : public HelperPage
{
    Q_OBJECT
public:
    explicit SelectBehaviourPage(QWidget *wizard);
};
