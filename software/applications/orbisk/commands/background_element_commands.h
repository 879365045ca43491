#pragma once

// Edits of the images laid under a canvas. Each element belongs to a layout
// or to the project's own canvas, whose ordered list of element ids is their
// z order; the image files are counted in the project's resource table.

#include "lx_objects/background_element.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QList>
#include <QPointF>

#include <map>

class CreateBackgroundElementCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    CreateBackgroundElementCommand(const BackgroundElement &element, Archive::ArrayId ownerArray,
                                   Archive::ObjectId ownerId, QUndoCommand *parent = nullptr);
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }

private:
    BackgroundElement m_element;
    Archive::ArrayId m_ownerArray;
    Archive::ObjectId m_ownerId;
    Archive::EditUndoData m_undo;
};

class DeleteBackgroundElementCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(DeleteBackgroundElementCommand)

public:
    explicit DeleteBackgroundElementCommand(const bitvector &elements, QUndoCommand *parent = nullptr);

protected:
    void doRedo() override;
    void doUndo() override { replayUndoData(m_undo); }

private:
    bitvector m_elements;
    Archive::EditUndoData m_undo;
};

class ReplaceBackgroundElementCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    ReplaceBackgroundElementCommand(Archive::ObjectId element, const BackgroundElement &value,
                                    QUndoCommand *parent = nullptr);
    bool canExecute() override;

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    Archive::ObjectId m_elementId;
    BackgroundElement m_value;
};

class OffsetBackgroundElementPositionCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    OffsetBackgroundElementPositionCommand(const bitvector &elements, const QPointF &offset,
                                           QUndoCommand *parent = nullptr);
    bool canExecute() override { return !m_positions.empty(); }

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    std::map<Archive::ObjectId, QPointF> m_positions;
};

class SetBackgroundElementZOrderCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // The selected elements move as one block to just before the key
    // element (-1: to the end).
    SetBackgroundElementZOrderCommand(const bitvector &elements, Archive::ObjectId key,
                                      QUndoCommand *parent = nullptr);
    bool canExecute() override;
    const QList<quint32> &order() const { return m_order; }

    // The list with the selected ids gathered before the key, each part
    // keeping its order.
    static QList<quint32> reordered(const QList<quint32> &list, const bitvector &selected, Archive::ObjectId key);

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    Archive::ArrayId m_ownerArray = Archive::INVALID_OBJECT;
    Archive::ObjectId m_ownerId = Archive::INVALID_OBJECT;
    QList<quint32> m_order;
};
