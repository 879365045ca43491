#pragma once

// Plain undo steps built from two callables, for the tools' own stacks; they
// open no transaction and report through no hook.

#include <QUndoCommand>

#include <utility>

// A command pushed through the undo manager like an archive command, whose
// work is done by one child built in the subclass's constructor.
class GenericCommand : public QUndoCommand
{
public:
    explicit GenericCommand(const QString &text = QString(), QUndoCommand *parent = nullptr);
    ~GenericCommand() override;

    // At the place archive commands have it.
    virtual bool canExecute();

protected:
    // The child, owned as a QUndoCommand child, which redo and undo run.
    void setChild(QUndoCommand *child) { m_child = child; }
    QUndoCommand *child() const { return m_child; }

private:
    QUndoCommand *m_child = nullptr;
};

template <class Redo, class Undo> class GenericCommandImpl : public QUndoCommand
{
public:
    GenericCommandImpl(Redo redo, Undo undo, const QString &text = QString(), QUndoCommand *parent = nullptr)
        : QUndoCommand(text, parent), m_redo(std::move(redo)), m_undo(std::move(undo))
    {}

    void redo() override { m_redo(); }
    void undo() override { m_undo(); }

private:
    Redo m_redo;
    Undo m_undo;
};

template <class Redo, class Undo>
GenericCommandImpl<Redo, Undo> *makeGenericCommand(Redo redo, Undo undo, const QString &text = QString(),
                                                   QUndoCommand *parent = nullptr)
{
    return new GenericCommandImpl<Redo, Undo>(std::move(redo), std::move(undo), text, parent);
}
