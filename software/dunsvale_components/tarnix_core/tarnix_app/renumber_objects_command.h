#pragma once

// User numbers of a set of objects of one class: redo writes the new numbers,
// undo the numbers they replaced. Subclasses keep the numbering records in
// step through renumbered().

#include "tarnix_core/archive/edit_check.h"
#include "tarnix_core/tarnix_app/archive_command.h"

#include <QtGlobal>

#include <utility>
#include <vector>

template <class Object> class RenumberObjectsCommand : public ArchiveCommand
{
public:
    using NumberOf = quint32 (*)(const Object &);
    using SetNumber = void (*)(Object &, quint32);

    struct Entry
    {
        Archive::ObjectId id;
        quint32 number;
        // Read on the first redo.
        quint32 former = 0;
    };

    RenumberObjectsCommand(const QString &text,
                           const std::vector<std::pair<Archive::ObjectId, quint32>> &numbers,
                           NumberOf numberOf, SetNumber setNumber, QUndoCommand *parent = nullptr)
        : ArchiveCommand(text, parent), m_numberOf(numberOf), m_setNumber(setNumber)
    {
        for (const auto &entry : numbers)
            m_entries.push_back(Entry{entry.first, entry.second, 0});
    }

    // False when no object would change; one that cannot be edited would not.
    bool canExecute() override
    {
        for (const Entry &entry : m_entries) {
            const auto object = Archive::getLatestObject<Object>(entry.id, 0);
            if (object && m_numberOf(*object) != entry.number && Archive::canEditObject(*object))
                return true;
        }
        return false;
    }

    int id() const override { return commandIdOf<RenumberObjectsCommand>(); }

    // One object in both: the older command takes the newer number.
    bool mergeWithNewer(const QUndoCommand *other) override
    {
        const auto *newer = dynamic_cast<const RenumberObjectsCommand *>(other);
        if (!newer || m_entries.size() != 1 || newer->m_entries.size() != 1 ||
            newer->m_entries[0].id != m_entries[0].id)
            return false;
        m_entries[0].number = newer->m_entries[0].number;
        return true;
    }

    const std::vector<Entry> &entries() const { return m_entries; }

protected:
    // Called inside the transaction after each object's number changed.
    virtual void renumbered(Object &object, quint32 from, quint32 to)
    {
        (void)object;
        (void)from;
        (void)to;
    }

    void doRedo() override
    {
        const bool first = state() == New;
        for (Entry &entry : m_entries) {
            const auto object = Archive::editObject<Object>(entry.id, 0);
            if (!object)
                continue;
            const quint32 current = m_numberOf(*object);
            if (first)
                entry.former = current;
            m_setNumber(*object, entry.number);
            renumbered(*object, current, entry.number);
        }
    }

    void doUndo() override
    {
        for (Entry &entry : m_entries) {
            const auto object = Archive::editObject<Object>(entry.id, 0);
            if (!object)
                continue;
            const quint32 current = m_numberOf(*object);
            m_setNumber(*object, entry.former);
            renumbered(*object, current, entry.former);
        }
    }

private:
    std::vector<Entry> m_entries;
    NumberOf m_numberOf;
    SetNumber m_setNumber;
};
