// Deletions and replacements of what other objects refer to, run on the
// project of two spaces while the simulation plays it: each step's undo
// gives back every stored object byte for byte, its redo the state after
// the step, and the redone state saved and opened again reads the same.

#include "editing_while_simulated_fixture.h"

#include "orbisk/commands/background_element_commands.h"
#include "orbisk/commands/integration_binding_commands.h"
#include "orbisk/commands/project_settings_commands.h"

#include "lx_engine/appengine/fixture_samplers.h"

#include "lx_objects/background_element.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/layout.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/project_provenance.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/binary_out_stream.h"

#include <QBuffer>

#include <set>

namespace editing_while_simulated {

namespace {

using ProjectImage = std::map<std::pair<quint32, quint32>, QByteArray>;

// Every committed object of every stored array, as the stream writes it;
// not the record of the saves, which each save adds to.
ProjectImage imageOf(uint32_t db)
{
    ProjectImage image;
    Archive::Database &database = Archive::Database::find(db);
    for (const Archive::ArrayId array : database.creationOrder()) {
        if (database.array(array).isTransient())
            continue;
        for (auto cursor = Archive::objects(array, db); cursor.next();) {
            if (array == 0 && cursor.current()->objectId() == ProjectProvenance::OBJECT_ID)
                continue;
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            {
                BinaryOutStream out(CurrentStreamVersion);
                out.setDevice(&buffer);
                out << quint32(cursor.current()->typeCode());
                cursor.current()->write(out);
                out.close();
            }
            image[{quint32(array), quint32(cursor.current()->objectId())}] = bytes;
        }
    }
    return image;
}

// The objects that differ, are missing or are new, for the failure.
std::string differences(const ProjectImage &expected, const ProjectImage &actual)
{
    std::string text;
    const auto name = [](const std::pair<quint32, quint32> &key) {
        return " " + std::to_string(key.first) + "/" + std::to_string(key.second);
    };
    for (const auto &[key, bytes] : expected) {
        const auto found = actual.find(key);
        if (found == actual.end())
            text += name(key) + " missing;";
        else if (found->second != bytes)
            text += name(key) + " differs;";
    }
    for (const auto &entry : actual)
        if (!expected.count(entry.first))
            text += name(entry.first) + " new;";
    return text;
}

class WholeProjectUndone : public EditingWhileSimulated
{
protected:
    bitvector bitsOf(std::initializer_list<quint32> ids, size_t size = 2000) const
    {
        bitvector bits(size);
        for (quint32 id : ids)
            bits.setBit(id, true);
        return bits;
    }
    // The hall's Active Scene driving the foyer's, as the interactions
    // wizard wires one.
    ObjectId wireHallToFoyer()
    {
        IntegrationBinding binding;
        binding.source = {IntegrationProperties::ActiveScene, Space::ARRAY_ID, quint32(hall), 0};
        binding.target = {IntegrationProperties::ActiveScene, Space::ARRAY_ID, quint32(foyer), 0};
        auto command = std::make_unique<CreateIntegrationBindingCommand>(binding, engine());
        CreateIntegrationBindingCommand *made = command.get();
        EXPECT_TRUE(push(std::move(command)));
        return ObjectId(made->createdId());
    }
    ObjectId addBackground(const QString &path)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 200));
        EXPECT_TRUE(picture.save(path, "PNG"));
        BackgroundElement element;
        element.name = path;
        element.position = QPointF(20, 30);
        EXPECT_TRUE(push(std::make_unique<CreateBackgroundElementCommand>(element, Layout::ARRAY_ID, 0)));
        const QList<quint32> list = Archive::getObject<Layout>(0, db)->canvas.backgroundElements;
        return list.isEmpty() ? Archive::INVALID_OBJECT : ObjectId(list.back());
    }
    QTemporaryDir folder;
};

// A space drawn around the hall takes the hall in: its pixel matrix, which
// an effect over the new space plays through, samples the hall's fixtures
// from the start, not only after some later edit of them.
TEST_F(WholeProjectUndone, ASpaceDrawnAroundAnotherSamplesItsFixtures)
{
    ASSERT_TRUE(folder.isValid());
    const ObjectId wing = drawWing();
    ASSERT_NE(wing, Archive::INVALID_OBJECT);
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->location.spaceId, quint32(wing));
    const auto sampled = [&](const std::string &step) {
        const ObjectId matrix = ObjectId(Archive::getObject<Space>(wing, db)->pixelMatrixId);
        const auto stored = Archive::getObject<PixelMatrix>(matrix, db);
        ASSERT_TRUE(stored.isValid()) << step;
        std::set<quint32> fixtures;
        for (const auto &entry : stored->placements())
            fixtures.insert(entry.second.fixtureId);
        EXPECT_EQ(fixtures, (std::set<quint32>{dimmerA.fixture, dimmerB.fixture, colourA.fixture})) << step;
        EXPECT_EQ(stored->placements().size(), FixtureSamplers::pixelMap(matrix, db).size()) << step;
    };
    sampled("drawn");
    undo();
    redo();
    sampled("undone and redone");
    const QString path = folder.filePath(QStringLiteral("wing.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    sampled("opened again");
}

TEST_F(WholeProjectUndone, EveryStepUndoneRedoneAndReopened)
{
    ASSERT_TRUE(folder.isValid());
    const ObjectId binding = wireHallToFoyer();
    ASSERT_NE(binding, Archive::INVALID_OBJECT);
    const ObjectId picture = addBackground(folder.filePath(QStringLiteral("plan.png")));
    ASSERT_NE(picture, Archive::INVALID_OBJECT);
    const FixtureModelKey fineKey = addModel(62, QStringLiteral("Dimmer Fine"), {element(0, {Intensity, Cyan})});
    const ObjectId wing = drawWing();
    ASSERT_NE(wing, Archive::INVALID_OBJECT);
    ASSERT_EQ(Archive::getObject<Space>(hall, db)->location.spaceId, quint32(wing)) << "the hall lies in the wing";
    engine()->undoManager()->projectStack()->clear();

    const struct
    {
        const char *step;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
    } rows[] = {
        {"two patched fixtures of the hall's look deleted",
         [&] { return std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerA.fixture, colourA.fixture}), engine()); }},
        {"the foyer deleted, which an interaction drives",
         [&] { return std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(foyer)}, 30), engine()); }},
        {"the wing deleted with the hall inside it",
         [&] { return std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(wing)}, 30), engine()); }},
        {"the universe deleted under every fixture",
         [&] { return std::make_unique<DeleteUniversesCommand>(engine(), bitsOf({quint32(universe)}, 256)); }},
        {"a dimmer given a type of more channels",
         [&] { return std::make_unique<ChangeFixtureTypeCommand>(dimmerB.fixture, fineKey, engine()); }},
        {"the second dimmer's placement combined into the first",
         [&] {
             return std::make_unique<CombineFixtureInstancesCommand>(bitsOf({dimmerB.instance}, 4000),
                                                                     dimmerA.fixture, engine());
         }},
        {"a placement given a new fixture of the colour type",
         [&] { return std::make_unique<ReassignFixtureInstanceCommand>(dimmerA.instance, colourKey, engine()); }},
        {"the hall's placements copied into the foyer",
         [&] {
             return std::make_unique<CopyFixtureInstanceCommand>(
                 bitsOf({dimmerA.instance, colourA.instance}, 4000), quint32(foyer), QPointF(10, 10), engine());
         }},
        {"the interaction deleted",
         [&] { return std::make_unique<DeleteIntegrationBindingsCommand>(bitsOf({quint32(binding)}, 256), engine()); }},
        {"the background picture deleted",
         [&] { return std::make_unique<DeleteBackgroundElementCommand>(bitsOf({quint32(picture)}, 300)); }},
        {"a feature switched on",
         [&] { return std::make_unique<EditGuiFeaturesCommand>(22, 2); }},
        {"a direct address added", [&] {
             return std::make_unique<AddDirectConnectAddressCommand>(QStringLiteral("127.0.0.1:9"));
         }},
    };

    // Each row starts from a copy of the project as built.
    const QString built = folder.filePath(QStringLiteral("built.kmproj"));
    ASSERT_TRUE(saveAsNew(built));
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.step);
        const QString path = folder.filePath(QStringLiteral("step%1.kmproj").arg(++n));
        ASSERT_TRUE(closeAndOpen(built));
        ASSERT_TRUE(saveAsNew(path));
        db = Archive::currentDatabaseId();
        play({hallScene, foyerScene});
        const ProjectImage before = imageOf(db);
        ASSERT_TRUE(push(row.command()));
        const ProjectImage after = imageOf(db);
        EXPECT_NE(differences(before, after), "") << "the step changed nothing";
        undo();
        EXPECT_EQ(differences(before, imageOf(db)), "") << "undone";
        redo();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "redone";
        undo();
        EXPECT_EQ(differences(before, imageOf(db)), "") << "undone again";
        redo();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "redone again";
        stop();
        ASSERT_TRUE(app.saveProject());
        ASSERT_TRUE(closeAndOpen(path));
        db = Archive::currentDatabaseId();
        EXPECT_EQ(differences(after, imageOf(db)), "") << "opened again";
    }
}

} // namespace

} // namespace editing_while_simulated
