/*
 * Maps a tag set's kind number to a translated sentence. A kind without a case, such as 7, gives a
 * null string, so callers must expect an empty text.
 */
#include "orbisk/shell/tag_set_type_description.h"

#include "lx_objects/device_model_tables.h"

#include <QObject>

QString tagSetTypeDescription(int kind)
{
    switch (kind) {
    case 1: return QObject::tr("Activated by the position of the sun");
    case 2: return QObject::tr("Activated at fixed or astronomical times");
    case 3: return QObject::tr("Activated on different days of the week");
    case 4: return QObject::tr("Activated during specific periods of the day");
    case 5: return QObject::tr("Activated in an emergency situation");
    case 6: return QObject::tr("Activated in different periods of the year");
    // The model name is filled in after translation, so every translation has to keep the %1.
    case 8: return QObject::tr("Activated by turning the dial on %1").arg(deviceModelName(7, 0, false));
    case 254: return QObject::tr("Activated by the user");
    default: return QString();
    }
}
