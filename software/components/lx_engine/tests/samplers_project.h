/*
 * Gives tests a database to which they add records one call at a time, each helper returning the
 * id that the next one needs: a model's id goes into a fixture, and the fixture's and a space's
 * ids go into an instance. The database is made current in SetUp and released in TearDown. The
 * index is built only when index() is called, so a test calls it after adding what the index is to
 * find.
 */
#pragma once

// A project database filled through the archive as a loaded project would
// be, with the usage index built over it afterwards: spaces, fixture models
// with element layouts, fixtures with their elements and instances.

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/registrations.h"
#include "lx_objects/space.h"
#include "lx_objects/tests/model_fixture.h"

#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace SamplersProject {

using Archive::ObjectId;
// Serves both as "no such object" in a record and as "no id given" when adding one.
constexpr ObjectId None = Archive::INVALID_OBJECT;

class Project : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        Database::SetUp();
        Archive::setCurrentDatabase(db);
    }
    void TearDown() override
    {
        // Ends an edit that a test may have left open, before the base class takes the database
        // down.
        Archive::Database::find(db).abandonEditTransaction();
        Archive::setCurrentDatabase(Archive::NoId);
        Database::TearDown();
    }

    // If edit throws, commit() is not reached.
    void committed(const std::function<void()> &edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }

    // The usage index over what has been added so far, as opening does.
    void index()
    {
        committed([&] { UsageTracker::registerUsageTypes(db); });
    }

    ObjectId space(ObjectId parent, QPointF position = {}, ObjectId sampler = None, quint8 excluded = 0,
                   ObjectId id = None)
    {
        auto *record = new Space;
        record->location.spaceId = parent;
        record->location.position = position;
        record->pixelMatrixId = sampler;
        // The excluded argument is stored as the type of the space.
        record->type = excluded;
        return add(Space::ARRAY_ID, record, id);
    }

    // A sampler and its pixel matrix under the same id.
    ObjectId sampler(ObjectId id)
    {
        add(FixtureSampler::ARRAY_ID, new FixtureSampler, id);
        auto *matrix = new PixelMatrix;
        add(PixelMatrix::ARRAY_ID, matrix, id);
        return id;
    }

    // Element positions in cells; each becomes one element definition.
    ObjectId model(const std::vector<std::pair<int, int>> &cells, int channels = 3)
    {
        auto *record = new FixtureModel;
        // Removes whatever geometry a new model starts with, so that entry i belongs to element i.
        record->spec.geometry.clear();
        for (size_t i = 0; i < cells.size(); ++i) {
            // One cell is 65536 units: cell (2, 1) is stored as (131072, 65536).
            record->spec.geometry.append(qMakePair(cells[i].first * 65536, cells[i].second * 65536));
            FixtureModelElement element;
            element.index = quint16(i);
            PatchPointData point;
            point.channelCount = quint16(channels);
            element.patchPoints = {point};
            record->elements.append(element);
        }
        return add(34, record);
    }

    ObjectId fixture(ObjectId modelId, qint32 order = -1, quint8 dali = 255)
    {
        ObjectId id = None;
        // The record enters the archive first and gets its model afterwards, both inside one
        // transaction.
        committed([&] {
            auto *record = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(record, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            record->setFixtureModel(modelId, db);
            // The default order of -1 is stored as 0xFFFFFFFF.
            record->setFixtureLastWord(quint32(order));
            record->setDaliColourKind(dali);
        });
        return id;
    }

    ObjectId instance(ObjectId fixtureId, ObjectId spaceId, QPointF position, quint16 pitch = 10,
                      quint16 angle = 0, quint16 vPitch = 0)
    {
        auto *record = new FixtureInstance;
        record->fixture = fixtureId;
        record->location.spaceId = spaceId;
        record->location.position = position;
        record->width = pitch;
        // A vPitch of 0 means square: pitch 10 alone gives 10 by 10, while pitch 10 with vPitch 20
        // gives 10 by 20.
        record->height = vPitch ? vPitch : pitch;
        record->angle = angle;
        return add(FixtureInstance::ARRAY_ID, record);
    }

    std::vector<quint32> elementsOf(ObjectId fixtureId) const
    {
        // A fixture that is not found gives an empty list, not a failure.
        const auto record = Archive::getObject<Fixture>(fixtureId, db);
        return record ? std::vector<quint32>(record->elementIds().begin(), record->elementIds().end())
                      : std::vector<quint32>();
    }

};

} // namespace SamplersProject
