#pragma once

#include "lx_gui/operations/tag_set_builder.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QCoreApplication>

namespace ShellTest {

// A tag set of the kind, made and committed as the wizards make one, with the
// project's notifications of it delivered before the caller looks.
inline Archive::ObjectId committedTagSet(quint8 kind, const FlavourDefinition *edition)
{
    Archive::EditTransaction edit(0);
    const Archive::ObjectId id = createTagSet(kind, edition);
    edit.commit();
    QCoreApplication::processEvents();
    return id;
}

} // namespace ShellTest
