/*
 * Makes the C++ types and enumerations known to the QML engine so that theme files can import
 * them. The enumerations go into a module of their own, and the item and model types go into the
 * module named by moduleUri, both as version 1.0. Both functions must have run before a QML file
 * that imports these modules is loaded.
 */
#include "touch_engine/appengine/qml_registration.h"

#include "touch_engine/models/tag_model.h"
#include "touch_engine/qml/calendar_item.h"
#include "touch_engine/qml/colour_picker_object.h"
#include "touch_engine/qml/date_list_model.h"
#include "touch_engine/qml/grid_line_canvas.h"
#include "touch_engine/qml/ip_address_edit.h"
#include "touch_engine/qml/object_visibility_model.h"
#include "touch_engine/qml/paginating_model.h"
#include "touch_engine/qml/qml_event_editing.h"
#include "touch_engine/qml/qml_scene.h"
#include "touch_engine/qml/qml_scene_filter_model.h"
#include "touch_engine/qml/qml_schedule_item_list.h"
#include "touch_engine/qml/qml_space.h"
#include "touch_engine/qml/qml_space_sort_filter_model.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include <QQmlEngine>

namespace Touch {

namespace {

// Theme files import the types by this exact name, so a change here breaks their import lines.
const char *const moduleUri = "DovuvEzir";

// Qt answers -1 for a failed registration. The QML name is given separately from the class, as
// with QmlCalendarItem, which themes know as CalendarData.
template <typename T> bool creatable(const char *name)
{
    return qmlRegisterType<T>(moduleUri, 1, 0, name) != -1;
}

} // namespace

bool registerQmlEnumerations()
{
    // The text is what QML reports when a file tries to create the object instead of reading its
    // values.
    return qmlRegisterUncreatableMetaObject(V1::staticMetaObject, "Touch", 1, 0, "Touch",
                                            QStringLiteral("Error: Cannot create enum")) != -1;
}

bool registerQmlTypes()
{
    // Every registration is made, whatever an earlier one gave.
    const bool results[] = {
        qmlRegisterUncreatableType<IpOctet>(moduleUri, 1, 0, "IpOctet", QStringLiteral("Error: Cannot create IpOctet")) != -1,
        creatable<PaginatingModel>("PaginatingModel"),
        creatable<V1::QmlCalendarItem>("CalendarData"),
        creatable<ColourPickerObject>("ColourPickerObject"),
        creatable<V1::QmlDateListModel>("DateListModel"),
        creatable<V1::QmlEditEventModelsAndConstants>("EditEventModelsAndConstants"),
        creatable<V1::QmlGridLineCanvas>("GridLineCanvas"),
        creatable<IpAddressEdit>("IpAddressEdit"),
        creatable<V1::QmlScene>("Scene"),
        creatable<V1::QmlSceneFilterModel>("SceneSortFilterModel"),
        creatable<V1::QmlScheduleItemList>("ScheduleItemList"),
        creatable<V1::QmlObjectVisibilityModel>("ObjectVisibilityModel"),
        creatable<V1::QmlSpace>("Space"),
        creatable<V1::QmlSpaceSortFilterModel>("SpaceSortFilterModel"),
        creatable<TagFilterModel>("TagFilterModel"),
    };
    // The results are combined only after the array is complete; joining the calls themselves with
    // && would stop at the first failure and leave the later types unregistered.
    bool all = true;
    for (bool result : results)
        all = all && result;
    return all;
}

} // namespace Touch
