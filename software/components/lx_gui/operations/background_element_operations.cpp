/*
 * Checks the room left for background elements and adds new ones to database 0. The two functions
 * are independent: creation does no capacity check of its own.
 */
#include "lx_gui/operations/background_element_operations.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_objects/background_element.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/warning_sink.h"

#include <QCoreApplication>

namespace VastelOperations {

bool confirmBackgroundElementCapacity(quint64 n)
{
    const quint64 remaining = remainingCapacity(BackgroundElement::ARRAY_ID);
    // An exact fit passes: with 5 left, a request for 5 succeeds and one for 6 warns that 5 more
    // are possible.
    if (remaining >= n)
        return true;
    showWarning({QString(),
                 QCoreApplication::translate("VastelOperations",
                                             "There is insufficient capacity to create these background elements."),
                 QCoreApplication::translate("VastelOperations",
                                             "You can only create %1 more background elements in this project.")
                     .arg(remaining)});
    return false;
}

Archive::ObjectId createBackgroundElement()
{
    return Archive::addNewObject<BackgroundElement>(0)->objectId();
}

} // namespace VastelOperations
