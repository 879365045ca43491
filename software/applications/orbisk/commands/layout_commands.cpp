/*
 * Builds the undoable commands for a layout's canvas: simple properties through a generic property
 * command, sizes through a family of classes of their own. The size constructors work out the
 * wanted size and pass it to propose, which records it in m_sizes only if it differs from the
 * current one. canExecute then rejects an empty map or a size over the limit, and swap exchanges
 * stored and recorded sizes. After each swap m_sizes therefore holds what the layouts had before.
 */
#include "orbisk/commands/layout_commands.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/background_element.h"
#include "lx_objects/layout.h"
#include "lx_objects/space.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/warning_sink.h"

#include "tarnix_widgets/background_layers.h"

#include <QImage>
#include <QImageReader>
#include <QPolygonF>
#include <QRectF>

#include <cmath>

namespace {

// Callers name Value explicitly, because it cannot be deduced from a lambda passed for a
// std::function parameter. The text has to be marked with the QObject context, the one it is
// looked up in here.
template <class Value>
std::unique_ptr<SetPropertyCommand<Layout, Value, Value>>
makeLayoutPropertyCommand(const char *text, Archive::ObjectId layout, Value value, void (Layout::*setter)(Value),
                          std::function<Value(const Layout &)> getter)
{
    return std::make_unique<SetPropertyCommand<Layout, Value, Value>>(
        QCoreApplication::translate("QObject", text), std::vector<Archive::ObjectId>{layout}, value, setter,
        std::move(getter), true, -1);
}

// The size of the part of the image that is drawn; empty when the image
// cannot be decoded, as the plan then shows nothing of it. An image past the
// largest side the plan draws is measured by its header alone: decoding it
// could allocate gigabytes for a picture that is never shown.
QSizeF backgroundImageSize(const QString &path, const QRectF &clip)
{
    QImageReader reader(path);
    // Goes by the file's content, so an image with a wrong or missing extension is still measured.
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    // The size is invalid for an unreadable file and also for a format that cannot report its size
    // without decoding; both count as nothing drawn.
    if (!full.isValid() || full.isEmpty())
        return QSizeF();
    const int limit = ImageLayer::MaximumImageSide;
    // A side exactly at the limit is still decoded. Past it, the answer is the clip's size if
    // there is a clip, or else the size from the header.
    if (full.width() > limit || full.height() > limit)
        return clip.isNull() ? QSizeF(full) : QSizeF(clip.toRect().size());
    // A null clip means the whole image. Otherwise only the clipped part is read, and the size of
    // the result is the size of that part, rounded to whole pixels.
    if (!clip.isNull())
        reader.setClipRect(clip.toRect());
    const QImage image = reader.read();
    return image.isNull() ? QSizeF() : QSizeF(image.size());
}

} // namespace

std::unique_ptr<LayoutValueCommand> makeSetLayoutBackgroundColourCommand(Archive::ObjectId layout, unsigned int argb)
{
    return makeLayoutPropertyCommand<unsigned int>(QT_TRANSLATE_NOOP("QObject", "Set Layout Background Colour"),
                                                   layout, argb, &Layout::setBackgroundColour,
                                                   [](const Layout &l) { return l.canvas.canvasColour; });
}

std::unique_ptr<LayoutValueCommand> makeSetLayoutGridColourCommand(Archive::ObjectId layout, unsigned int argb)
{
    return makeLayoutPropertyCommand<unsigned int>(QT_TRANSLATE_NOOP("QObject", "Set Layout Grid Colour"), layout,
                                                   argb, &Layout::setGridColour,
                                                   [](const Layout &l) { return l.canvas.gridColour; });
}

std::unique_ptr<LayoutValueCommand> makeSetLayoutGridSpacingCommand(Archive::ObjectId layout, unsigned int spacing)
{
    return makeLayoutPropertyCommand<unsigned int>(QT_TRANSLATE_NOOP("QObject", "Set Layout Grid Spacing"), layout,
                                                   spacing, &Layout::setGridSpacing,
                                                   [](const Layout &l) { return l.canvas.gridSpacing; });
}

std::unique_ptr<LayoutValueCommand> makeSetLayoutGridSubdivisionsCommand(Archive::ObjectId layout,
                                                                         unsigned int subdivisions)
{
    return makeLayoutPropertyCommand<unsigned int>(QT_TRANSLATE_NOOP("QObject", "Set Layout Grid Subdivisions"),
                                                   layout, subdivisions, &Layout::setGridSubdivisions,
                                                   [](const Layout &l) { return l.canvas.gridSubdivisions; });
}

std::unique_ptr<LayoutFlagCommand> makeSetLayoutGridVisibilityCommand(Archive::ObjectId layout, bool visible)
{
    return makeLayoutPropertyCommand<bool>(QT_TRANSLATE_NOOP("QObject", "Set Layout Grid Visibility"), layout,
                                           visible, &Layout::setGridVisible,
                                           [](const Layout &l) { return l.canvas.showGrid; });
}

AbstractSetLayoutSizeCommand::AbstractSetLayoutSizeCommand(const QString &text, SizeAdjuster adjuster,
                                                           QUndoCommand *parent)
    : ArchiveCommand(text, parent), m_adjuster(std::move(adjuster))
{
}

// A layout that does not exist is passed over, which leaves m_sizes without an entry and so makes
// canExecute fail.
void AbstractSetLayoutSizeCommand::propose(Archive::ObjectId layout, QSize size)
{
    const auto current = Archive::getObject<Layout>(layout, 0);
    if (!current)
        return;
    if (m_adjuster)
        m_adjuster(layout, size);
    // Compared after the adjuster has had the size, so a request it turns back into the current
    // size is not recorded and makes no undo step.
    if (size != current->canvas.size)
        m_sizes[layout] = size;
}

// Has a visible side effect: a size over the limit brings up a warning. The first such layout ends
// the check and blocks the whole command, including the layouts that would fit.
bool AbstractSetLayoutSizeCommand::canExecute()
{
    if (m_sizes.empty())
        return false;
    for (const auto &entry : m_sizes) {
        const bool controller = UsageTracker::isLayoutOfController(entry.first);
        const int limit = controller ? ControllerLayoutLimit : LayoutLimit;
        // The limit itself is allowed, and both sides have to keep to it.
        if (entry.second.width() <= limit && entry.second.height() <= limit)
            continue;
        const int shown = controller ? ControllerLayoutLimit : LayoutLimit / 10;
        showWarning({text(), tr("The new layout dimensions are too large."),
                     tr("The maximum layout dimensions are %1 x %2").arg(shown).arg(shown)});
        return false;
    }
    return true;
}

// Exchanges the sizes, so the same code serves both directions. With a layout of 400 x 300 and an
// entry of 500 x 300, the first call leaves the layout at 500 x 300 and the entry at 400 x 300; a
// second call turns that round.
void AbstractSetLayoutSizeCommand::swap()
{
    for (auto &entry : m_sizes) {
        const auto layout = Archive::editObject<Layout>(entry.first, 0);
        if (!layout)
            continue;
        const QSize kept = layout->canvas.size;
        layout->canvas.size = entry.second;
        // A layout with a space takes the space along: its outline becomes a rectangle from (0, 0)
        // with the size just set. The value 0xFFFFFFFF marks a layout that has none.
        if (layout->spaceId != 0xFFFFFFFF) {
            if (const auto space = Archive::editObject<Space>(layout->spaceId, 0))
                space->setOutline(QPolygonF(QRectF(QPointF(0, 0), QSizeF(entry.second))));
        }
        // Done last, since the outline above still needs the new size from the entry.
        entry.second = kept;
    }
}

SetLayoutSizeCommand::SetLayoutSizeCommand(Archive::ObjectId layout, const QSize &size, SizeAdjuster adjuster,
                                           QUndoCommand *parent)
    : AbstractSetLayoutSizeCommand(tr("Set Layout Size"), std::move(adjuster), parent)
{
    propose(layout, size);
}

SetLayoutWidthCommand::SetLayoutWidthCommand(Archive::ObjectId layout, int width, SizeAdjuster adjuster,
                                             QUndoCommand *parent)
    : AbstractSetLayoutSizeCommand(tr("Set Layout Width"), std::move(adjuster), parent)
{
    if (const auto current = Archive::getObject<Layout>(layout, 0)) {
        QSize size = current->canvas.size;
        // An unchanged width stops here, before the adjuster is asked, so it cannot alter the
        // height on its own.
        if (size.width() != width) {
            size.setWidth(width);
            propose(layout, size);
        }
    }
}

namespace {

// Decides whether a newer command of the same class covers the same layouts; the cast keeps width
// and height changes apart. The sizes need no copying, provided both commands have run. Going from
// 400 to 500 and then to 600 leaves 400 in the older command, so its undo restores 400 and keeps
// 600 for the redo.
template <class Command> bool sameLayouts(const std::map<Archive::ObjectId, QSize> &mine, const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const Command *>(other);
    if (!newer || newer->sizes().size() != mine.size())
        return false;
    // Both maps are sorted by layout id and, after the check above, equally long, so stepping
    // through them together compares the keys without running past the end.
    auto at = newer->sizes().begin();
    for (const auto &entry : mine) {
        if (entry.first != (at++)->first)
            return false;
    }
    return true;
}

} // namespace

bool SetLayoutWidthCommand::mergeWithNewer(const QUndoCommand *other)
{
    return sameLayouts<SetLayoutWidthCommand>(m_sizes, other);
}

SetLayoutHeightCommand::SetLayoutHeightCommand(Archive::ObjectId layout, int height, SizeAdjuster adjuster,
                                               QUndoCommand *parent)
    : AbstractSetLayoutSizeCommand(tr("Set Layout Height"), std::move(adjuster), parent)
{
    if (const auto current = Archive::getObject<Layout>(layout, 0)) {
        QSize size = current->canvas.size;
        if (size.height() != height) {
            size.setHeight(height);
            propose(layout, size);
        }
    }
}

bool SetLayoutHeightCommand::mergeWithNewer(const QUndoCommand *other)
{
    return sameLayouts<SetLayoutHeightCommand>(m_sizes, other);
}

// Fits the layout to the box around its background images. The files are read here in the
// constructor, so undo and redo use the size found then, even if an image changes later.
SetLayoutToBackgroundSizeCommand::SetLayoutToBackgroundSizeCommand(Archive::ObjectId layout, SizeAdjuster adjuster,
                                                                   QUndoCommand *parent)
    : AbstractSetLayoutSizeCommand(tr("Set Layout Size To Background Image"), std::move(adjuster), parent)
{
    const auto current = Archive::getObject<Layout>(layout, 0);
    const auto resources =
        Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, 0);
    if (!current || !resources)
        return;
    const bool controller = UsageTracker::isLayoutOfController(layout);
    QRectF bounds;
    for (const quint32 elementId : current->canvas.backgroundElements) {
        const auto element = Archive::getObject<BackgroundElement>(elementId, 0);
        if (!element)
            continue;
        const QString path = resources->filePath(element->imageId);
        if (path.isEmpty())
            continue;
        const QSizeF size = backgroundImageSize(path, element->clipRect);
        // An image that cannot be measured does not count towards the box; the others still do.
        if (size.isEmpty())
            continue;
        // On a controller's layout the element's own scale is ignored and the image counts at full
        // size.
        const double scale = controller ? 1.0 : element->scale;
        // An image of 300 x 200 at (50, 20) with scale 0.5 covers up to (200, 120). Uniting with
        // the initial null rectangle gives just the first image's area.
        bounds = bounds.united(QRectF(element->position, size * scale));
    }
    // No image could be measured, so nothing is proposed and the command cannot run.
    if (bounds.isNull())
        return;
    // Takes the right and bottom edges, not the width and height of the box, because the layout
    // starts at (0, 0): the example above gives 200 x 120, not 150 x 100. Rounding up keeps a
    // fractional edge inside, so 200.4 becomes 201.
    propose(layout, QSize(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom()))));
}
