#include "lx_objects/integrations/caching_name_lookup.h"

#include "lx_objects/display_names.h"

QString CachingNameLookup::name(uint32_t id, uint64_t extra)
{
    const auto it = m_names.find(id);
    if (it != m_names.end())
        return it->second;
    return m_names.emplace(id, lookupName(id, extra)).first->second;
}

QString SceneNameLookup::lookupName(uint32_t id, uint64_t)
{
    return DisplayNames::sceneName(qint32(id));
}

QString TagNameLookup::lookupName(uint32_t id, uint64_t)
{
    return DisplayNames::tagName(qint32(id));
}
