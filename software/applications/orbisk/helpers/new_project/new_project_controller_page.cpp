/*
 * Adjusts the controller list on entry and shows the subtitle only while devices are listed.
 */
#include "orbisk/helpers/new_project/new_project_controller_page.h"

#include <QCoreApplication>

void NewProjectControllerPage::entered()
{
    DiscoveredControllerHelperPage::entered();
    setShowAllNodes(false);
    const NodeKey current = currentDevice();
    // Only an empty key is replaced, so a choice made earlier survives coming back to the page.
    if (current.deviceType == 0 && current.serial.isEmpty() && deviceCount() == 1)
        setCurrentDevice(deviceAt(0));
}

void NewProjectControllerPage::updateState()
{
    setSubtitle(deviceCount() > 0 ? QCoreApplication::translate("DiscoveredControllerHelperPage",
                                                                "Touch stations can be added to the project later.")
                                  : QString());
}
