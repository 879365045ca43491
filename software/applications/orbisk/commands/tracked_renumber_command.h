#pragma once

// A user number change of one object whose numbers the usage tracker keeps:
// refused when the number is taken, the tracker's record follows every run,
// and successive changes of the same object merge.

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/tarnix_app/renumber_objects_command.h"

template <class Object, UserObjectId Object::*Identity>
class TrackedRenumberCommand : public RenumberObjectsCommand<Object>
{
    using Base = RenumberObjectsCommand<Object>;

public:
    // ownerIsObject: the tracker's number set is looked up with the object's
    // own id as owner, else with none (all ones).
    TrackedRenumberCommand(const QString &text, Archive::ObjectId object, quint32 number, bool ownerIsObject)
        : Base(text, entriesFor(object, number), &numberOf, &setNumber), m_ownerIsObject(ownerIsObject)
    {
    }

    bool canExecute() override
    {
        if (this->entries().empty() || !Base::canExecute())
            return false;
        for (const auto &entry : this->entries()) {
            if (!UsageTracker::isUserNumberFree(Object::ARRAY_ID, entry.number, owner(entry.id), 0))
                return false;
        }
        return true;
    }

    static quint32 numberOf(const Object &object) { return (object.*Identity).number(); }

protected:
    void renumbered(Object &object, quint32 from, quint32 to) override
    {
        UsageTracker::releaseUserNumber(Object::ARRAY_ID, from, owner(object.objectId()), 0);
        UsageTracker::claimUserNumber(Object::ARRAY_ID, to, this->state() == ArchiveCommand::New,
                                      owner(object.objectId()), 0);
    }

private:
    static void setNumber(Object &object, quint32 number) { (object.*Identity).setNumber(number); }
    static std::vector<std::pair<Archive::ObjectId, quint32>> entriesFor(Archive::ObjectId object, quint32 number)
    {
        const auto current = Archive::getLatestObject<Object>(object, 0);
        if (!current || numberOf(*current) == number)
            return {};
        return {{object, number}};
    }
    Archive::ObjectId owner(Archive::ObjectId object) const { return m_ownerIsObject ? object : 0xFFFFFFFFu; }

    bool m_ownerIsObject;
};
