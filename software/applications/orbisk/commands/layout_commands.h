#pragma once

// Edits of a layout's canvas: its colours and grid one property at a time,
// and its size, which also reshapes the layout's space and stays within the
// layout limits.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QCoreApplication>
#include <QSize>

#include <functional>
#include <map>
#include <memory>

class Layout;

using LayoutValueCommand = SetPropertyCommand<Layout, unsigned int, unsigned int>;
using LayoutFlagCommand = SetPropertyCommand<Layout, bool, bool>;

// Unpushed; a value equal to the layout's makes a command that refuses.
std::unique_ptr<LayoutValueCommand> makeSetLayoutBackgroundColourCommand(Archive::ObjectId layout, unsigned int argb);
std::unique_ptr<LayoutValueCommand> makeSetLayoutGridColourCommand(Archive::ObjectId layout, unsigned int argb);
std::unique_ptr<LayoutValueCommand> makeSetLayoutGridSpacingCommand(Archive::ObjectId layout, unsigned int spacing);
std::unique_ptr<LayoutValueCommand> makeSetLayoutGridSubdivisionsCommand(Archive::ObjectId layout,
                                                                         unsigned int subdivisions);
std::unique_ptr<LayoutFlagCommand> makeSetLayoutGridVisibilityCommand(Archive::ObjectId layout, bool visible);

class AbstractSetLayoutSizeCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // The creator's rule for a proposed size (it may change it).
    using SizeAdjuster = std::function<void(Archive::ObjectId layout, QSize &size)>;

    static constexpr int LayoutLimit = 81920;
    static constexpr int ControllerLayoutLimit = 16384;

    bool canExecute() override;
    const std::map<Archive::ObjectId, QSize> &sizes() const { return m_sizes; }

protected:
    AbstractSetLayoutSizeCommand(const QString &text, SizeAdjuster adjuster, QUndoCommand *parent);
    // Keeps the adjusted size when it differs from the layout's.
    void propose(Archive::ObjectId layout, QSize size);
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

    std::map<Archive::ObjectId, QSize> m_sizes;

private:
    void swap();

    SizeAdjuster m_adjuster;
};

class SetLayoutWidthCommand : public AbstractSetLayoutSizeCommand
{
public:
    SetLayoutWidthCommand(Archive::ObjectId layout, int width, SizeAdjuster adjuster, QUndoCommand *parent = nullptr);
    int id() const override { return commandIdOf<SetLayoutWidthCommand>(); }
    bool mergeWithNewer(const QUndoCommand *other) override;
};

class SetLayoutHeightCommand : public AbstractSetLayoutSizeCommand
{
public:
    SetLayoutHeightCommand(Archive::ObjectId layout, int height, SizeAdjuster adjuster,
                           QUndoCommand *parent = nullptr);
    int id() const override { return commandIdOf<SetLayoutHeightCommand>(); }
    bool mergeWithNewer(const QUndoCommand *other) override;
};

// Width and height in one step, so that the canvas and the project never
// disagree about a size set as a whole.
class SetLayoutSizeCommand : public AbstractSetLayoutSizeCommand
{
public:
    SetLayoutSizeCommand(Archive::ObjectId layout, const QSize &size, SizeAdjuster adjuster,
                         QUndoCommand *parent = nullptr);
};

// The size that holds every background image of the layout, measured from
// the origin. Image sizes come from the file headers, so a huge image is
// never decoded; a missing or unreadable image is left out.
class SetLayoutToBackgroundSizeCommand : public AbstractSetLayoutSizeCommand
{
public:
    SetLayoutToBackgroundSizeCommand(Archive::ObjectId layout, SizeAdjuster adjuster, QUndoCommand *parent = nullptr);
};
