#pragma once

// The round trip of undo commands over the real project database: the
// project before the push, after the first redo, after the undo and after
// the redo again. Undo must give back the first byte for byte and the second
// redo the second. A second form pushes two commands that merge, undoes once
// and compares with the project before both. Only the test targets that link
// Qt Widgets include it.

#include "operations_project_support.h"

#include "tarnix_core/tarnix_app/tests/command_test_support.h"

#include <QApplication>
#include <QUndoStack>

#include <memory>
#include <ostream>
#include <set>

// The application tests' printers have the same one; one build batch may
// bring in both.
#ifndef TIRNEL_TEST_PRINTS_QSTRING
#define TIRNEL_TEST_PRINTS_QSTRING
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
#endif

namespace OperationsTestSupport {

// The widget application of the test executable, made on first use.
inline QApplication &widgetApplication()
{
    static int argc = 1;
    static char name[] = "command_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

struct RoundTrip
{
    bool pushed = false;
    ProjectDump before, redone, undone, redoneAgain;
};

class CommandDatabase : public ProjectOperationsDatabase
{
protected:
    void TearDown() override
    {
        stack.clear();
        ProjectOperationsDatabase::TearDown();
    }

    // The dump with the named arrays reduced to their object ids (frame
    // arrays, whose UUIDs an edit may renew).
    ProjectDump projectDumpOf(const std::set<quint32> &idsOnly) const
    {
        ProjectDump dump = projectDump();
        for (const quint32 array : idsOnly) {
            QByteArray ids;
            auto cursor = Archive::objects(array, db);
            while (cursor.next())
                ids += QByteArray::number(cursor.current()->objectId()) + ' ';
            dump.arrays[array] = ids;
        }
        return dump;
    }

    template <class Command>
    RoundTrip roundTrip(std::unique_ptr<Command> command, const std::set<quint32> &idsOnly = {})
    {
        RoundTrip trip;
        trip.before = projectDumpOf(idsOnly);
        trip.pushed = CommandTestSupport::push(stack, std::move(command));
        trip.redone = projectDumpOf(idsOnly);
        if (!trip.pushed || stack.count() == 0)
            return trip;
        stack.undo();
        trip.undone = projectDumpOf(idsOnly);
        stack.redo();
        trip.redoneAgain = projectDumpOf(idsOnly);
        return trip;
    }

    // Pushes both; the second must merge into the first; one undo gives the
    // project before the first.
    template <class First, class Second>
    void expectMergedRoundTrip(std::unique_ptr<First> first, std::unique_ptr<Second> second,
                               const std::set<quint32> &idsOnly = {})
    {
        const ProjectDump before = projectDumpOf(idsOnly);
        const int count = stack.count();
        ASSERT_TRUE(CommandTestSupport::push(stack, std::move(first)));
        ASSERT_TRUE(CommandTestSupport::push(stack, std::move(second)));
        EXPECT_EQ(stack.count(), count + 1) << "the second command merged";
        const ProjectDump after = projectDumpOf(idsOnly);
        EXPECT_NE(after, before);
        stack.undo();
        expectSameProject(projectDumpOf(idsOnly), before);
        stack.redo();
        expectSameProject(projectDumpOf(idsOnly), after);
    }

    static void expectSameProject(const ProjectDump &actual, const ProjectDump &expected)
    {
        EXPECT_EQ(changedArrays(expected.arrays, actual.arrays), std::vector<quint32>{});
        EXPECT_EQ(actual.usage, expected.usage);
    }

    // The command changed the project, undo gave back the project before it
    // and the redo the project after it.
    static void expectExactRoundTrip(const RoundTrip &trip)
    {
        ASSERT_TRUE(trip.pushed);
        EXPECT_NE(trip.redone, trip.before) << "the command changed nothing";
        expectSameProject(trip.undone, trip.before);
        expectSameProject(trip.redoneAgain, trip.redone);
    }

    QUndoStack stack;
};

} // namespace OperationsTestSupport
