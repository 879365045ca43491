#pragma once

// One property of a set of objects of one class, set by swapping: each run
// writes the values the command holds and keeps the values it replaced.

#include "tarnix_core/archive/edit_check.h"
#include "tarnix_core/tarnix_app/archive_command.h"

#include <functional>
#include <utility>
#include <vector>

template <class Object, class Value, class Arg = const Value &>
class SetPropertyCommand : public ArchiveCommand
{
public:
    using Setter = void (Object::*)(Arg);
    using Getter = std::function<Value(const Object &)>;

    // A mergeable command merges with a later one of the same class that
    // sets the same property of the same objects under the same merge key.
    SetPropertyCommand(const QString &text, std::vector<Archive::ObjectId> ids, const Value &value,
                       Setter setter, Getter getter, bool mergeable = false, int mergeKey = -1,
                       QUndoCommand *parent = nullptr)
        : ArchiveCommand(text, parent), m_ids(std::move(ids)), m_values(m_ids.size(), value),
          m_setter(setter), m_getter(std::move(getter)), m_mergeable(mergeable), m_mergeKey(mergeKey)
    {}

    // False when no object would change; one that cannot be edited would not.
    bool canExecute() override
    {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            const auto object = Archive::getLatestObject<Object>(m_ids[i], 0);
            if (object && !(m_getter(*object) == m_values[i]) && Archive::canEditObject(*object))
                return true;
        }
        return false;
    }

    int id() const override { return commandIdOf<SetPropertyCommand>(); }

    // The older command keeps the values from before both; the database
    // holds the newer ones already.
    bool mergeWithNewer(const QUndoCommand *other) override
    {
        const auto *newer = dynamic_cast<const SetPropertyCommand *>(other);
        return newer && m_mergeable && newer->m_mergeable && newer->m_setter == m_setter &&
               newer->m_ids == m_ids && newer->m_mergeKey == m_mergeKey;
    }

    const std::vector<Archive::ObjectId> &objectIds() const { return m_ids; }

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap()
    {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            const auto object = Archive::editObject<Object>(m_ids[i], 0);
            if (!object)
                continue;
            Value current = m_getter(*object);
            ((*object).*m_setter)(m_values[i]);
            m_values[i] = std::move(current);
        }
    }

    std::vector<Archive::ObjectId> m_ids;
    std::vector<Value> m_values;
    Setter m_setter;
    Getter m_getter;
    bool m_mergeable;
    int m_mergeKey;
};
