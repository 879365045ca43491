#pragma once

#include "tarnix_core/archive/transponders.h"

#include <QObject>

#include <memory>

// Tells, once per commit, that objects were added to an array of the
// current database.
class ObjectAddedTransponder : public QObject
{
    Q_OBJECT
public:
    explicit ObjectAddedTransponder(Archive::ArrayId arrayId);
    ~ObjectAddedTransponder() override;

signals:
    void objectAdded();

private:
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};
