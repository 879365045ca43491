#pragma once

#include "touch_engine/appengine/project_data.h"

#include <QObject>

#include <map>
#include <set>

namespace Touch {

class ActiveTagLookup;
class TagModel;

using SkinId = quint8;

// Which skin is in force: that of the lowest active tagged tag, else the
// project's default.
class ActiveSkin : public QObject
{
    Q_OBJECT
public:
    static constexpr SkinId NO_SKIN = 255;

    ActiveSkin(const TagModel *tags, ActiveTagLookup *lookup, QObject *parent = nullptr);

    void load(const ProjectData &data);
    void clear();
    SkinId activeSkin() const { return m_active; }

signals:
    void activeSkinChanged(Touch::SkinId newActiveSkin);

private:
    void evaluate();

    const TagModel *m_tags;
    std::map<TagId, SkinId> m_taggedSkins;
    SkinId m_default = NO_SKIN;
    std::set<TagSetId> m_watched;
    SkinId m_active = NO_SKIN;
};

} // namespace Touch
