/*
 * Exercises the layout and background element commands on a real project with an undo stack. The
 * fixture adds two layouts, one placed in a space and one held by a controller, because the two
 * differ in size limit and in how image scale counts. Tests push commands, compare project dumps
 * across undo and redo, and capture the warnings of refused commands. Images are written to a
 * temporary folder, and some are damaged later to test what is skipped. The stack is cleared
 * between parts so that commands don't merge with earlier ones; clearing drops the history, not
 * the changes.
 */
#include "orbisk/commands/background_element_commands.h"
#include "orbisk/commands/layout_commands.h"

#include "lx_gui/operations/background_element_operations.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/background_element.h"
#include "lx_objects/controller.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/space.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "commands_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::WarningCapture;

namespace {

// Bitwise CRC-32 as PNG uses it, starting from all ones and inverted at the end. It lets a changed
// header carry a matching checksum.
quint32 canvasCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast keeps a byte such as 0x89 from being sign-extended into the upper bits where
        // char is signed.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class CanvasCommands : public CommandsProject
{
protected:
    // Prepares one layout in the first space and one that a controller refers to. The second has
    // no space assigned, so the outline checks in the tests use the first.
    void SetUp() override
    {
        CommandsProject::SetUp();
        ASSERT_TRUE(folder.isValid());
        committed([&] {
            auto *plain = new Layout;
            plain->spaceId = spaces[0];
            layout = addObject(Layout::ARRAY_ID, plain);
            controllerLayout = addObject(Layout::ARRAY_ID, new Layout);
            auto *host = new Controller;
            host->setKind(4);
            host->block<ControllerBlocks::K45>()->layoutId = quint32(controllerLayout);
            addObject(Controller::ARRAY_ID, host);
            // The space of a layout has the layout's rectangle as its outline.
            Archive::editObject<Space>(spaces[0], db)->setOutline(
                QPolygonF(QRectF(QPointF(0, 0), QSizeF(LayoutProperties().size))));
        });
        // Runs after the commit so that the index is built with the new layouts and the controller
        // in place.
        buildIndex();
    }

    // Writes a plain red image of the given size and returns its full path. The file goes away
    // with the fixture's temporary folder.
    QString writePng(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Rewrites a PNG's header to claim the given size.
    QString claimSize(const QString &path, quint32 width, quint32 height)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // IHDR data starts after the signature (8), length (4) and type (4).
        for (int i = 0; i < 4; ++i) {
            // Width goes to bytes 16 to 19 and height to 20 to 23, highest byte first as PNG
            // stores them. 60000 is 0xEA60, so its bytes are 00 00 EA 60.
            bytes[16 + i] = char(width >> (24 - 8 * i));
            bytes[20 + i] = char(height >> (24 - 8 * i));
        }
        // The checksum covers the chunk type (4 bytes) and the header data (13), so 17 bytes from
        // offset 12, and is stored right behind them at offset 29.
        const quint32 crc = canvasCrc32(bytes.mid(12, 17));
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = char(crc >> (24 - 8 * i));
        // Reading left the position at the end. The length hasn't changed, so writing from the
        // start replaces the whole file.
        file.seek(0);
        file.write(bytes);
        return file.fileName();
    }

    Archive::ConstObjectPtr<Layout> layoutOf(ObjectId id) const { return Archive::getObject<Layout>(id, db); }
    QList<quint32> listOf(ObjectId owner) const { return layoutOf(owner)->canvas.backgroundElements; }
    // Returns a reference into an object that the static pointer keeps alive. The next call
    // replaces that pointer, so don't hold on to the reference across calls.
    const VastelProjectResourceManager &resources() const
    {
        static Archive::ConstObjectPtr<VastelProjectResourceManager> held;
        held = Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        return *held;
    }
    // Gives -1 when the image has no record, to tell that apart from a record with no uses.
    int usesOf(const QUuid &uuid) const
    {
        const ResourceRecord *record = resources().record(uuid);
        return record ? record->usageCounts[1] : -1;
    }

    // Leaves the image id unset and puts the file path in the name, from which the create command
    // finds the image.
    BackgroundElement imageElement(const QString &path, QPointF position, double scale = 1.0) const
    {
        BackgroundElement element;
        element.name = path;
        element.position = position;
        element.scale = scale;
        return element;
    }
    // The command doesn't return the new id, so it is taken from the end of the owner's list,
    // where new elements are appended. This works for layouts alone, as listOf reads a Layout.
    ObjectId create(const BackgroundElement &element, ObjectId owner)
    {
        EXPECT_TRUE(CommandTestSupport::push(
            stack, std::make_unique<CreateBackgroundElementCommand>(element, Layout::ARRAY_ID, owner)));
        return ObjectId(listOf(owner).back());
    }
    static bitvector elementSet(std::initializer_list<ObjectId> ids)
    {
        // As many bits as a project can hold background elements, a limit
        // CreationStopsAtTheArrayCapacity reaches.
        bitvector bits(300);
        for (const ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }

    QTemporaryDir folder;
    ObjectId layout = Archive::INVALID_OBJECT;
    ObjectId controllerLayout = Archive::INVALID_OBJECT;
};

} // namespace

// Runs the single-property commands through one table: a changed value must survive undo and redo,
// and the value already set must be refused.
TEST_F(CanvasCommands, OnePropertyCommandsSwapTheirFieldAndRefuseTheCurrentValue)
{
    struct Case
    {
        // Builds a command with a new value; its partner below uses the layout's default, which
        // the layout still has.
        std::function<std::unique_ptr<ArchiveCommand>(ObjectId)> make;
        std::function<std::unique_ptr<ArchiveCommand>(ObjectId)> unchanged;
        QString text;
    };
    const LayoutProperties defaults;
    const Case cases[] = {
        {[](ObjectId id) { return makeSetLayoutBackgroundColourCommand(id, 0xFF102030); },
         [&](ObjectId id) { return makeSetLayoutBackgroundColourCommand(id, defaults.canvasColour); },
         QStringLiteral("Set Layout Background Colour")},
        {[](ObjectId id) { return makeSetLayoutGridColourCommand(id, 0xFF405060); },
         [&](ObjectId id) { return makeSetLayoutGridColourCommand(id, defaults.gridColour); },
         QStringLiteral("Set Layout Grid Colour")},
        {[](ObjectId id) { return makeSetLayoutGridSpacingCommand(id, 100); },
         [&](ObjectId id) { return makeSetLayoutGridSpacingCommand(id, defaults.gridSpacing); },
         QStringLiteral("Set Layout Grid Spacing")},
        {[](ObjectId id) { return makeSetLayoutGridSubdivisionsCommand(id, 8); },
         [&](ObjectId id) { return makeSetLayoutGridSubdivisionsCommand(id, defaults.gridSubdivisions); },
         QStringLiteral("Set Layout Grid Subdivisions")},
        {[](ObjectId id) { return makeSetLayoutGridVisibilityCommand(id, false); },
         [&](ObjectId id) { return makeSetLayoutGridVisibilityCommand(id, defaults.showGrid); },
         QStringLiteral("Set Layout Grid Visibility")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto command = c.make(layout);
        EXPECT_EQ(command->text(), c.text);
        expectExactRoundTrip(roundTrip(std::move(command)));
        // The round trip ends with the change applied. Undoing it restores the default, without
        // which the unchanged command would be a real change.
        stack.undo();
        EXPECT_FALSE(CommandTestSupport::push(stack, c.unchanged(layout)));
        stack.clear();
    }
    // Two spacing changes on the same layout should become one step.
    expectMergedRoundTrip(makeSetLayoutGridSpacingCommand(layout, 100), makeSetLayoutGridSpacingCommand(layout, 50));
    stack.clear();

    // Toggling twice is one step that leaves the grid as it was.
    const auto before = projectDump();
    ASSERT_TRUE(CommandTestSupport::push(stack, makeSetLayoutGridVisibilityCommand(layout, false)));
    ASSERT_TRUE(CommandTestSupport::push(stack, makeSetLayoutGridVisibilityCommand(layout, true)));
    EXPECT_EQ(stack.count(), 1);
    // The merged step has no net effect, so the project must match the first dump both before and
    // after its undo.
    expectSameProject(projectDump(), before);
    stack.undo();
    expectSameProject(projectDump(), before);
}

// Covers the limits on both sides of the boundary, the size adjuster, and the merging of width
// changes.
TEST_F(CanvasCommands, SizesStayWithinTheLayoutLimitsAndReshapeTheSpace)
{
    struct Case
    {
        bool controller;
        int width;
        bool accepted;
        QString informative;
    };
    const Case cases[] = {
        {false, 81920, true, QString()},
        {false, 81921, false, QStringLiteral("The maximum layout dimensions are 8192 x 8192")},
        {true, 16384, true, QString()},
        {true, 16385, false, QStringLiteral("The maximum layout dimensions are 16384 x 16384")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        // A new capture for each case, so that the count of warnings starts at zero.
        WarningCapture capture;
        auto command = std::make_unique<SetLayoutWidthCommand>(c.controller ? controllerLayout : layout, c.width,
                                                               AbstractSetLayoutSizeCommand::SizeAdjuster());
        EXPECT_EQ(CommandTestSupport::push(stack, std::move(command)), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(capture.warnings.empty());
            // Back to the original size, so that the next case doesn't start from this one's
            // width.
            stack.undo();
            continue;
        }
        ASSERT_EQ(capture.warnings.size(), 1u);
        EXPECT_EQ(capture.warnings[0].title, QStringLiteral("Set Layout Width"));
        EXPECT_EQ(capture.warnings[0].text, QStringLiteral("The new layout dimensions are too large."));
        EXPECT_EQ(capture.warnings[0].informativeText, c.informative);
    }
    stack.clear();

    // The adjuster may change what is kept; an equal result is refused.
    int asked = 0;
    const auto halve = [&](ObjectId, QSize &size) {
        ++asked;
        size.setHeight(size.width() / 2);
    };
    auto trip = roundTrip(std::make_unique<SetLayoutWidthCommand>(layout, 4000, halve));
    expectExactRoundTrip(trip);
    // The round trip includes an undo and a redo, yet the adjuster is asked once: later runs use
    // the size it gave the first time.
    EXPECT_EQ(asked, 1);
    // The width asked for is 4000 and the adjuster makes the height half of it, 2000. The space's
    // outline must follow.
    EXPECT_EQ(layoutOf(layout)->canvas.size, QSize(4000, 2000));
    EXPECT_EQ(QPolygonF(Archive::getObject<Space>(spaces[0], db)->outline),
              QPolygonF(QRectF(0, 0, 4000, 2000)));
    // The adjuster turns this into 4000 x 2000 again, which the layout already has.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetLayoutWidthCommand>(layout, 4000, halve)));
    stack.clear();

    expectMergedRoundTrip(std::make_unique<SetLayoutWidthCommand>(layout, 5000, nullptr),
                          std::make_unique<SetLayoutWidthCommand>(layout, 6000, nullptr));
    // Counted after the merged width step, so the height command must add exactly one.
    const int count = stack.count();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetLayoutHeightCommand>(layout, 3000, nullptr)));
    EXPECT_EQ(stack.count(), count + 1) << "width and height do not merge";
    EXPECT_EQ(layoutOf(layout)->canvas.size, QSize(6000, 3000));
}

// Checks the size taken from background images: the far edges of the readable ones decide it, and
// missing or broken files are left out.
TEST_F(CanvasCommands, BackgroundSizeSkipsWhatCannotBeDecoded)
{
    const QString wide = writePng("wide.png", QSize(100, 50));
    const QString square = writePng("square.png", QSize(30, 30));
    // Placed while they were images; one removed and one overwritten since.
    const QString missing = writePng("gone.png", QSize(5, 5));
    const QString text = writePng("text.png", QSize(6, 6));
    // Both layouts get the same four elements, so that a difference in the results comes from the
    // kind of layout.
    for (const ObjectId owner : {layout, controllerLayout}) {
        create(imageElement(wide, QPointF(0, 0)), owner);
        create(imageElement(square, QPointF(80, 40), 2.0), owner);
        create(imageElement(missing, QPointF(500, 500)), owner);
        create(imageElement(text, QPointF(600, 600)), owner);
    }
    // Adds a bare layout that belongs to no space or controller, for cases that need their own
    // list of images.
    const auto layoutOnly = [&] {
        ObjectId id = 0;
        committed([&] { id = addObject(Layout::ARRAY_ID, new Layout); });
        return id;
    };
    const ObjectId unreadable = layoutOnly();
    create(imageElement(missing, QPointF()), unreadable);
    create(imageElement(text, QPointF()), unreadable);
    const ObjectId huge = layoutOnly();
    // A single-pixel image for now; its header is changed further down, once the element has been
    // placed.
    create(imageElement(writePng("huge.png", QSize(1, 1)), QPointF(30000, 0)), huge);
    ASSERT_TRUE(QFile::remove(missing));
    {
        QFile file(text);
        // Truncating removes the old PNG data, so that no valid header is left behind the text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not an image at all");
    }
    claimSize(folder.filePath("huge.png"), 60000, 60000);
    stack.clear();

    const SetLayoutToBackgroundSizeCommand plain(layout, nullptr);
    EXPECT_EQ(plain.text(), QStringLiteral("Set Layout Size To Background Image"));
    // The square at (80, 40) is 30 wide at scale 2, so it reaches 80 + 60 = 140 and 40 + 60 = 100,
    // beyond the other image's 100 x 50. The unreadable ones would have stretched this past 500.
    EXPECT_EQ(plain.sizes(), (std::map<ObjectId, QSize>{{layout, QSize(140, 100)}}));
    const SetLayoutToBackgroundSizeCommand controller(controllerLayout, nullptr);
    // Without the scale the square ends at 80 + 30 = 110 and 40 + 30 = 70.
    EXPECT_EQ(controller.sizes(), (std::map<ObjectId, QSize>{{controllerLayout, QSize(110, 70)}}))
        << "a controller's layout ignores the scale";
    expectExactRoundTrip(roundTrip(std::make_unique<SetLayoutToBackgroundSizeCommand>(layout, nullptr)));
    EXPECT_EQ(QPolygonF(Archive::getObject<Space>(spaces[0], db)->outline), QPolygonF(QRectF(0, 0, 140, 100)));
    stack.clear();

    // Negative positions count only through their far edges; a clip gives the size.
    const ObjectId other = layoutOnly();
    // The clip is 40 x 30, so from (-20, -10) the far edges lie at 20 and 20. The full image would
    // have given 80 x 40.
    BackgroundElement clipped = imageElement(wide, QPointF(-20, -10));
    clipped.clipRect = QRectF(0, 0, 40, 30);
    create(clipped, other);
    EXPECT_EQ(SetLayoutToBackgroundSizeCommand(other, nullptr).sizes(),
              (std::map<ObjectId, QSize>{{other, QSize(20, 20)}}));

    // Only images that cannot be read: refused silently.
    stack.clear();
    // Stays in force to the end of the test: it must be empty after the unreadable images and hold
    // one warning after the huge one.
    WarningCapture capture;
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetLayoutToBackgroundSizeCommand>(unreadable,
                                                                                                    nullptr)));
    EXPECT_TRUE(capture.warnings.empty());

    // A header claiming 60000 x 60000 is measured, not decoded, and refused as too large.
    const SetLayoutToBackgroundSizeCommand measured(huge, nullptr);
    // The width is the position plus the claimed size, 30000 + 60000. Decoding at four bytes a
    // pixel would take about 14 GB, so the size has to come from the header.
    EXPECT_EQ(measured.sizes(), (std::map<ObjectId, QSize>{{huge, QSize(90000, 60000)}}));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetLayoutToBackgroundSizeCommand>(huge, nullptr)));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].informativeText, QStringLiteral("The maximum layout dimensions are 8192 x 8192"));
}

// Shows the size warning in a real message box in place of the capture used elsewhere.
TEST_F(CanvasCommands, TheTooLargeBoxThroughTheProductionSink)
{
    const WarningTextSink previous = setWarningSink(showWarningBox);
    AppTestSupport::ModalScript script;
    const QString shot = QDir::tempPath() + QStringLiteral("/layout_too_large.png");
    // Set up before the push, because the modal box holds up the push until this handler presses
    // OK.
    script.then([&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        // Taken before the click, while the box is still open.
        box->grab().save(shot);
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetLayoutHeightCommand>(layout, 90000, nullptr)));
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // pass this sink on to later tests.
    setWarningSink(previous);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, QStringLiteral("Set Layout Height"));
    EXPECT_EQ(script.seen[0].text, QStringLiteral("The new layout dimensions are too large."));
    EXPECT_EQ(script.seen[0].informative, QStringLiteral("The maximum layout dimensions are 8192 x 8192"));
    EXPECT_GT(QFileInfo(shot).size(), 0);
}

// Follows one image file shared by two elements through creation, deletion and undo, watching the
// owner's list and the use count together.
TEST_F(CanvasCommands, BackgroundElementsKeepTheirOwnersListsAndImageUseCounts)
{
    const QString path = writePng("shared.png", QSize(10, 10));
    const OperationsTestSupport::ProjectDump before = projectDump();
    const ObjectId first = create(imageElement(path, QPointF(1, 2)), layout);
    const ObjectId second = create(imageElement(path, QPointF(3, 4)), layout);
    const auto element = Archive::getObject<BackgroundElement>(first, db);
    // Copied so that the record can still be looked up after the elements have been undone.
    const QUuid image = element->imageId;
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(element->name, path);
    EXPECT_EQ(element->position, QPointF(1, 2));
    EXPECT_EQ(Archive::getObject<BackgroundElement>(second, db)->imageId, image) << "one file, one resource";
    EXPECT_EQ(usesOf(image), 2);
    EXPECT_EQ(listOf(layout), (QList<quint32>{quint32(first), quint32(second)}));
    EXPECT_EQ(UsageTracker::ownerOfBackgroundElement(second, db).arrayId, Layout::ARRAY_ID);
    EXPECT_EQ(UsageTracker::ownerOfBackgroundElement(second, db).objectId, layout);

    auto trip = roundTrip(std::make_unique<DeleteBackgroundElementCommand>(elementSet({first})));
    expectExactRoundTrip(trip);
    EXPECT_EQ(stack.command(stack.count() - 1)->text(), QStringLiteral("Delete Background"));
    EXPECT_EQ(usesOf(image), 1) << "the other element keeps its use";
    EXPECT_EQ(listOf(layout), QList<quint32>{quint32(second)});
    stack.undo();
    EXPECT_EQ(usesOf(image), 2);
    // Two more undos take back the two creations, the deletion having been undone above.
    stack.undo();
    stack.undo();
    expectSameProject(projectDump(), before);
    EXPECT_EQ(resources().record(image), nullptr) << "the file's entry went with the undo";

    // The project's own canvas and an owner without a list.
    stack.clear();
    // Array id 0 with the project properties' object id addresses the project's own canvas.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<CreateBackgroundElementCommand>(
                                                    imageElement(path, QPointF()), 0, ProjectProperties::OBJECT_ID)));
    EXPECT_EQ(Archive::getObject<ProjectProperties>(0, db)->canvas.backgroundElements.size(), 1);
    // Array 45 has no list of background elements, and the empty name means no image is attached.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<CreateBackgroundElementCommand>(
                                                    imageElement(QString(), QPointF()), 45, 0)));
    // There is no list to read the new id from, so the highest id in the array is taken as the
    // newest.
    ObjectId newest = 0;
    for (auto cursor = Archive::objects(BackgroundElement::ARRAY_ID, db); cursor.next();)
        newest = std::max(newest, cursor.current()->objectId());
    EXPECT_EQ(UsageTracker::ownerOfBackgroundElement(newest, db).arrayId, 45u) << "an owner without a list";
    EXPECT_TRUE(Archive::getObject<BackgroundElement>(newest, db)->imageId.isNull());
}

// Fills the array to one below its capacity, then checks that the last place can be used and the
// next creation is refused.
TEST_F(CanvasCommands, CreationStopsAtTheArrayCapacity)
{
    committed([&] {
        // Calls the operation directly, which is quicker than 299 commands and leaves the stack
        // empty for the check of command(0).
        for (int i = 0; i < 299; ++i)
            VastelOperations::createBackgroundElement();
    });
    WarningCapture capture;
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<CreateBackgroundElementCommand>(BackgroundElement(), Layout::ARRAY_ID, layout)));
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("Create Background"));
    // The 300th element fits and must not warn.
    EXPECT_TRUE(capture.warnings.empty());
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CreateBackgroundElementCommand>(BackgroundElement(), Layout::ARRAY_ID, layout)));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text,
              QStringLiteral("There is insufficient capacity to create these background elements."));
    EXPECT_EQ(capture.warnings[0].informativeText,
              QStringLiteral("You can only create 0 more background elements in this project."));

    // The same refusal as the user sees it.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    AppTestSupport::ModalScript script;
    const QString shot = QDir::tempPath() + QStringLiteral("/background_capacity.png");
    script.then([&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        box->grab().save(shot);
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CreateBackgroundElementCommand>(BackgroundElement(), Layout::ARRAY_ID, layout)));
    // Restored ahead of the assertions, as in the layout size box test.
    setWarningSink(previous);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text,
              QStringLiteral("There is insufficient capacity to create these background elements."));
    EXPECT_GT(QFileInfo(shot).size(), 0);
}

// Covers replacing an element's values, moving several elements, and changing their stacking order
// within one owner.
TEST_F(CanvasCommands, ReplaceOffsetAndZOrder)
{
    const QString path = writePng("first.png", QSize(10, 10));
    const QString other = writePng("second.png", QSize(12, 10));
    std::vector<ObjectId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(create(imageElement(path, QPointF(10 * i, 0)), layout));
    // Uses the same image but sits in another layout's list. It raises the image's uses to six and
    // serves below as a key that isn't in the reordered list.
    const ObjectId foreign = create(imageElement(path, QPointF()), controllerLayout);
    stack.clear();
    const QUuid image = Archive::getObject<BackgroundElement>(ids[0], db)->imageId;

    // A null uuid with a known file reuses that file's uuid; uses move along.
    BackgroundElement value = *Archive::getObject<BackgroundElement>(ids[0], db);
    // The value is an exact copy, so there is nothing to change.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ReplaceBackgroundElementCommand>(ids[0], value)));
    value.imageId = QUuid();
    value.name = other;
    value.scale = 3.0;
    expectExactRoundTrip(roundTrip(std::make_unique<ReplaceBackgroundElementCommand>(ids[0], value)));
    const QUuid replaced = Archive::getObject<BackgroundElement>(ids[0], db)->imageId;
    EXPECT_FALSE(replaced.isNull());
    EXPECT_NE(replaced, image);
    // Five of the six uses remain on the old image, and the new one starts with one.
    EXPECT_EQ(usesOf(image), 5);
    EXPECT_EQ(usesOf(replaced), 1);
    BackgroundElement renamed = *Archive::getObject<BackgroundElement>(ids[1], db);
    // The name still gives the first file, so clearing the id must lead back to the same image,
    // not to a second record.
    renamed.imageId = QUuid();
    renamed.scale = 2.0;
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<ReplaceBackgroundElementCommand>(ids[1], renamed)));
    EXPECT_EQ(Archive::getObject<BackgroundElement>(ids[1], db)->imageId, image) << "the known file's uuid";
    stack.clear();

    const bitvector three = elementSet({ids[0], ids[2], ids[4]});
    expectExactRoundTrip(roundTrip(std::make_unique<OffsetBackgroundElementPositionCommand>(three, QPointF(10, -5))));
    // The third element started at (20, 0); the second isn't in the set and stays at (10, 0).
    EXPECT_EQ(Archive::getObject<BackgroundElement>(ids[2], db)->position, QPointF(30, -5));
    EXPECT_EQ(Archive::getObject<BackgroundElement>(ids[1], db)->position, QPointF(10, 0));
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<OffsetBackgroundElementPositionCommand>(elementSet({}), QPointF(1, 1))));
    stack.clear();

    // (a, b, c, d, e) with b and d selected.
    const auto a = quint32(ids[0]), b = quint32(ids[1]), c = quint32(ids[2]), d = quint32(ids[3]),
               e = quint32(ids[4]);
    const bitvector bd = elementSet({b, d});
    struct Case
    {
        ObjectId key;
        QList<quint32> order;
    };
    // The selected elements move as a block, keep their order and land in front of the key. A key
    // that is itself selected, like b, stands for the next unselected element, here c. An invalid
    // key or one from another list puts the block at the end.
    const Case cases[] = {
        {e, {a, c, b, d, e}}, {a, {b, d, a, c, e}}, {Archive::INVALID_OBJECT, {a, c, e, b, d}}, {b, {a, b, d, c, e}},
        {foreign, {a, c, e, b, d}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.key);
        // Tests the pure ordering function first; the command must then reach the same order from
        // the list it finds itself.
        EXPECT_EQ(SetBackgroundElementZOrderCommand::reordered({a, b, c, d, e}, bd, k.key), k.order);
        auto command = std::make_unique<SetBackgroundElementZOrderCommand>(bd, k.key);
        EXPECT_EQ(command->order(), k.order);
        expectExactRoundTrip(roundTrip(std::move(command)));
        EXPECT_EQ(listOf(layout), k.order);
        // Puts the list back to a, b, c, d, e, which the next case expects.
        stack.undo();
        stack.clear();
    }
    // With c selected, the block goes in front of d, where b and c already are, so the order
    // wouldn't change.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetBackgroundElementZOrderCommand>(
                                                     elementSet({b, c}), c)))
        << "already in place";
    // No element has id 250, so there is no owner whose list could be reordered.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetBackgroundElementZOrderCommand>(
                                                     elementSet({ObjectId(250)}), a)))
        << "an element without owner";
}
