#pragma once

#include <QString>

#include <cstdint>
#include <map>

// A source of display names for object ids.
class NameLookup
{
public:
    virtual ~NameLookup() = default;
    virtual QString name(uint32_t id, uint64_t extra) = 0;
};

// Computes each id's name once and answers later requests from the copy;
// the cache keys by id alone and is never refreshed. GUI thread only.
class CachingNameLookup : public NameLookup
{
public:
    QString name(uint32_t id, uint64_t extra) override;
    // Forgets every name, so renamed objects are looked up again.
    void clear() { m_names.clear(); }

protected:
    virtual QString lookupName(uint32_t id, uint64_t extra) = 0;

private:
    std::map<uint32_t, QString> m_names;
};

class SceneNameLookup : public CachingNameLookup
{
protected:
    QString lookupName(uint32_t id, uint64_t extra) override;
};

class TagNameLookup : public CachingNameLookup
{
protected:
    QString lookupName(uint32_t id, uint64_t extra) override;
};
