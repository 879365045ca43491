#pragma once

// Writes a whole table of fixture order numbers in one undoable step and
// queues the programming of every space (and enclosing space) whose fixtures
// changed number: the timelines that use a space depend on the order.

#include "tarnix_core/tarnix_app/archive_command.h"

#include <QtGlobal>

#include <map>
#include <set>

class SetFixtureOrderCommand : public ArchiveCommand
{
public:
    // Fixture id -> order number to store.
    explicit SetFixtureOrderCommand(std::map<quint32, qint32> orders);
    ~SetFixtureOrderCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void swapOrders();

    // After each redo or undo: the numbers that were replaced.
    std::map<quint32, qint32> m_orders;
    std::map<quint32, std::set<quint32>> m_pending;
};
