#pragma once

#include "touch_engine/appengine/comms_interfaces.h"

#include <QObject>
#include <QRgb>
#include <QString>

#include <vector>

namespace Touch {

struct TagData
{
    TagId tagId = 0;
    QString name;
};

// An unlisted set is no row of the tag-set list, but its tags still count.
struct TagSetData
{
    TagSetId tagSetId = 0;
    QString name;
    QRgb colour = 0;
    bool unlisted = false;
    std::vector<TagData> tags;
};

// Tells the interface when the project it shows goes and comes.
class ApplicationNotifier : public QObject
{
    Q_OBJECT
signals:
    void projectUnloaded();
    void projectLoaded();
};

} // namespace Touch
