#pragma once

// The controller list of a new project: only controllers that can take a
// project, and the only one listed picked by itself.

#include "orbisk/helpers/controller/discovered_device_helper_page.h"

class NewProjectControllerPage : public DiscoveredControllerHelperPage
{
public:
    using DiscoveredControllerHelperPage::DiscoveredControllerHelperPage;

    void entered() override;

protected:
    void updateState() override;
};
