/*
 * Gives tests a standard project with undo and selection managers, and a services object whose
 * answers come from maps and fields that a test fills in. The add helpers each wrap their edit in
 * one committed() call and return the new id, while route() and routeSignal() connect an array's
 * changes to a handler. A derived fixture runs the base SetUp() before building its models and
 * destroys them before the base TearDown(), because the models are given a pointer to the services
 * held here.
 */
#pragma once

// A small real project for the list models, proxies and bridges: spaces,
// fixtures, scenes and stations made with the project's own operations, and
// every commit routed to the models as the engine routes it.

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/models/object_model_services.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/command_round_trip.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/transponders.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Both manager pointers are borrowed from the fixture. Lookups use find(), so asking about an
// unlisted id never adds an entry. Changing a field emits nothing; a test that wants models to
// react must emit the matching signal itself.
class TestModelServices : public ObjectModelServices
{
public:
    LumekUndoManager *undoManager() const override { return undo; }
    LumekSelectionManager *selectionManager() const override { return selection; }
    QColor spaceColour(Archive::ObjectId space) const override
    {
        const auto found = colours.find(space);
        return found == colours.end() ? QColor() : found->second;
    }
    quint32 spaceOrder(Archive::ObjectId space) const override
    {
        const auto found = orders.find(space);
        // An unlisted space gets the largest quint32, which puts it after every space with a
        // smaller order in an ascending sort.
        return found == orders.end() ? 0xFFFFFFFFu : found->second;
    }
    Archive::ObjectId objectUnderMouse(Archive::ArrayId arrayId) const override
    {
        // Only one array can have an object under the mouse at a time; a query for another array
        // gets INVALID_OBJECT even if the id would match.
        return arrayId == mouseArray ? mouseObject : Archive::INVALID_OBJECT;
    }
    quint8 sceneState(Archive::ObjectId scene) const override
    {
        const auto found = states.find(scene);
        return found == states.end() ? 0 : found->second;
    }
    std::optional<QIcon> mediaThumbnail(Archive::ObjectId) override { return std::nullopt; }

    LumekUndoManager *undo = nullptr;
    LumekSelectionManager *selection = nullptr;
    std::map<Archive::ObjectId, QColor> colours;
    std::map<Archive::ObjectId, quint32> orders;
    std::map<Archive::ObjectId, quint8> states;
    Archive::ArrayId mouseArray = 0xFFFFFFFFu;
    Archive::ObjectId mouseObject = Archive::INVALID_OBJECT;
};

class ListModelProject : public OperationsTestSupport::CommandDatabase
{
protected:
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        CommandDatabase::SetUp();
        buildStandardProject();
        services.undo = &undo;
        selection = std::make_unique<LumekSelectionManager>(nullptr, &contexts);
        services.selection = selection.get();
    }
    void TearDown() override
    {
        // Transponders go first, so no handler can run during the rest of the teardown; handlers
        // may hold pointers to models that a derived fixture has already destroyed. The undo stack
        // is emptied while the database is still up, before the base class takes it down.
        transponders.clear();
        selection.reset();
        undo.projectStack()->clear();
        CommandDatabase::TearDown();
    }

    // The typed form of routeSignal(): each raw signal is wrapped in an ArrayChanges<T> just for
    // the call, so a handler should not keep a reference to it.
    template <class T> void route(std::function<void(const ArrayChanges<T> &)> handler)
    {
        auto transponder = std::make_unique<Archive::ArrayTransponder>(Archive::ArrayOf<T>::value, db);
        transponder->callback = [handler](const Archive::ArrayChangeSignal &signal) {
            handler(ArrayChanges<T>(signal));
        };
        transponders.push_back(std::move(transponder));
    }
    void routeSignal(Archive::ArrayId array, std::function<void(const Archive::ArrayChangeSignal &)> handler)
    {
        auto transponder = std::make_unique<Archive::ArrayTransponder>(array, db);
        transponder->callback = std::move(handler);
        transponders.push_back(std::move(transponder));
    }

    Archive::ObjectId addFixture(Archive::ObjectId model, const QString &name = QString(), quint32 number = 0)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            const auto fixture = VastelOperations::newFixture(model);
            // Number 0 means that no number is assigned here. The name is set in both cases, so
            // leaving it out writes an empty name.
            if (number != 0)
                fixture->setUserObjectId(UserObjectId(number, name));
            fixture->setName(name);
            id = fixture->objectId();
        });
        return id;
    }
    Archive::ObjectId addInstance(Archive::ObjectId fixture, Archive::ObjectId space, QPointF at = QPointF(10, 10))
    {
        VastelOperations::FixtureInstanceTemplate instanceTemplate;
        instanceTemplate.spaceId = qint32(space);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        committed([&] { id = VastelOperations::createFixtureInstance(fixture, at, instanceTemplate); });
        return id;
    }
    Archive::ObjectId addScene(Archive::ObjectId space, quint8 type, quint32 number, const QString &name = QString())
    {
        auto *scene = new Scene;
        scene->type = type;
        scene->location.spaceId = space;
        scene->id = UserObjectId(number, name);
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(Scene::ARRAY_ID, scene); });
        return id;
    }
    Archive::ObjectId addStation(Archive::ObjectId space, const QString &name)
    {
        auto *record = new TouchStation;
        record->location.spaceId = space;
        // Every station made here has number 1, so tests must tell stations apart by id or name.
        // The network test expects this 1 in its number role.
        record->identity = UserObjectId(1, name);
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(Station::ARRAY_ID, record); });
        return id;
    }

    LumekUndoManager undo;
    LumekContextManager contexts{nullptr};
    // Declared after the context manager whose address it is given, so it is also destroyed before
    // it.
    std::unique_ptr<LumekSelectionManager> selection;
    TestModelServices services;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
};
