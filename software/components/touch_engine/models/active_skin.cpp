/*
 * Chooses a skin from the state of the tags and announces it only when it changes. load() notes
 * which tag sets hold the tagged tags, and a change in one of those sets leads to a new choice.
 * The tag model must know the project's tags before load() runs, as it is asked for their sets
 * there.
 */
#include "touch_engine/models/active_skin.h"

#include "touch_engine/models/tag_model.h"

namespace Touch {

ActiveSkin::ActiveSkin(const TagModel *tags, ActiveTagLookup *lookup, QObject *parent) : QObject(parent), m_tags(tags)
{
    qRegisterMetaType<Touch::SkinId>("Touch::SkinId");
    if (lookup)
        connect(lookup, &ActiveTagLookup::activeTagForTagSetChanged, this, [this](TagSetId set) {
            if (m_watched.count(set))
                evaluate();
        });
}

void ActiveSkin::load(const ProjectData &data)
{
    m_default = data.defaultSkinId;
    m_taggedSkins = data.taggedSkins;
    for (const auto &entry : m_taggedSkins)
        if (m_tags)
            m_watched.insert(TagSetId(m_tags->tagSetIdOf(entry.first)));
    evaluate();
}

void ActiveSkin::clear()
{
    m_taggedSkins.clear();
    m_watched.clear();
    m_default = NO_SKIN;
    evaluate();
}

void ActiveSkin::evaluate()
{
    SkinId skin = m_default;
    // The map is sorted by tag id, so the first active tag is the lowest. With tag 3 giving skin 7
    // and tag 5 giving skin 1, both active, skin 7 wins.
    for (const auto &[tag, tagged] : m_taggedSkins) {
        if (m_tags && m_tags->isTagActive(tag)) {
            skin = tagged;
            break;
        }
    }
    if (skin == m_active)
        return;
    m_active = skin;
    emit activeSkinChanged(skin);
}

} // namespace Touch
