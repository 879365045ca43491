#pragma once

#include <QUuid>

// What a new project starts from: the UUID its database and working folder
// take. Editions derive to carry the new-project wizard's choices.
class ArchiveProjectInitialiser
{
public:
    ArchiveProjectInitialiser() : uuid(QUuid::createUuid()) {}
    virtual ~ArchiveProjectInitialiser() = default;

    QUuid uuid;
};
