#pragma once

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/object_ptr.h"

// Loads fixture elements one after another, reading their fixture and model
// again only when an element belongs to another fixture than the last one.
class FixtureElementResolver
{
public:
    explicit FixtureElementResolver(quint32 dbId = 0) : m_dbId(dbId) {}

    // False when the element, its fixture or its model is absent, or the
    // element's index lies outside the model's element table.
    bool setElement(quint32 elementId);
    const FixtureModelElement *elementDefinition() const { return m_definition; }
    const FixtureElement *element() const { return m_element.get(); }
    const Fixture *fixture() const { return m_fixture.get(); }
    int fixtureLoads() const { return m_fixtureLoads; }

private:
    quint32 m_dbId;
    Archive::ObjectPtr<FixtureElement> m_element;
    Archive::ObjectPtr<Fixture> m_fixture;
    Archive::ObjectPtr<FixtureModel> m_model;
    quint32 m_fixtureId = 0xFFFFFFFF;
    const FixtureModelElement *m_definition = nullptr;
    int m_fixtureLoads = 0;
};
