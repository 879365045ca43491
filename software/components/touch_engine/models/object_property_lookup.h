/*
 * Joins four property lookups into one object that passes every question on to the model behind
 * it. Nothing is stored but the shared pointers, so an answer is as current as the model that
 * gives it. Each pointer is followed without a null test, so all four must be set before a
 * question reaches them.
 */
#pragma once

#include "touch_engine/appengine/property_lookups.h"

#include <memory>

namespace Touch {

namespace Detail {

// The four interfaces share operation names over one id type; each is
// forwarded in a base of its own so that every one keeps its own answer.
class SceneLookupForward : public ScenePropertyLookup
{
public:
    // Takes the pointer by value and moves it, so the caller decides whether to share ownership or
    // hand it over.
    explicit SceneLookupForward(std::shared_ptr<ScenePropertyLookup> to) : m_scenes(std::move(to)) {}
    // An unknown scene gets whatever answer the model behind gives; SceneObjectModel returns -1.
    int spaceIdOf(SceneId scene) const override { return m_scenes->spaceIdOf(scene); }
    QString name(SceneId scene) const override { return m_scenes->name(scene); }

private:
    std::shared_ptr<ScenePropertyLookup> m_scenes;
};

class SpaceLookupForward : public SpacePropertyLookup
{
public:
    explicit SpaceLookupForward(std::shared_ptr<SpacePropertyLookup> to) : m_spaces(std::move(to)) {}
    QString name(SpaceId space) const override { return m_spaces->name(space); }
    QColor colour(SpaceId space) const override { return m_spaces->colour(space); }
    int highestId() const override { return m_spaces->highestId(); }

private:
    std::shared_ptr<SpacePropertyLookup> m_spaces;
};

class TagLookupForward : public TagPropertyLookup
{
public:
    explicit TagLookupForward(std::shared_ptr<TagPropertyLookup> to) : m_tags(std::move(to)) {}
    int tagSetIdOf(TagId tag) const override { return m_tags->tagSetIdOf(tag); }
    QString name(TagId tag) const override { return m_tags->name(tag); }

private:
    std::shared_ptr<TagPropertyLookup> m_tags;
};

class TagSetLookupForward : public TagSetPropertyLookup
{
public:
    explicit TagSetLookupForward(std::shared_ptr<TagSetPropertyLookup> to) : m_tagSets(std::move(to)) {}
    QString name(TagSetId tagSet) const override { return m_tagSets->name(tagSet); }
    QColor colour(TagSetId tagSet) const override { return m_tagSets->colour(tagSet); }
    int highestId() const override { return m_tagSets->highestId(); }

private:
    std::shared_ptr<TagSetPropertyLookup> m_tagSets;
};

} // namespace Detail

// The four lookups behind one object; keeps their models alive. Ask through
// the interface meant: scenes(), spaces(), tags() or tagSets().
class ObjectPropertyLookup : public Detail::SceneLookupForward,
                             public Detail::SpaceLookupForward,
                             public Detail::TagLookupForward,
                             public Detail::TagSetLookupForward
{
public:
    ObjectPropertyLookup(std::shared_ptr<ScenePropertyLookup> scenes, std::shared_ptr<SpacePropertyLookup> spaces,
                         std::shared_ptr<TagPropertyLookup> tags, std::shared_ptr<TagSetPropertyLookup> tagSets)
        : SceneLookupForward(std::move(scenes)), SpaceLookupForward(std::move(spaces)),
          TagLookupForward(std::move(tags)), TagSetLookupForward(std::move(tagSets))
    {}

    // Calling name() directly on this object would be ambiguous, since four bases declare it; the
    // returned reference selects one. It refers to this object, so it must not be kept longer than
    // the object lives.
    const ScenePropertyLookup &scenes() const { return *this; }
    const SpacePropertyLookup &spaces() const { return *this; }
    const TagPropertyLookup &tags() const { return *this; }
    const TagSetPropertyLookup &tagSets() const { return *this; }
};

} // namespace Touch
