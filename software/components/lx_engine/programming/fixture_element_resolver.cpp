/*
 * Steps from an element id to its entry in the fixture model's element table, keeping the last
 * fixture and model for the next call.
 */
#include "lx_engine/programming/fixture_element_resolver.h"

#include "tarnix_core/archive/typed_access.h"

bool FixtureElementResolver::setElement(quint32 elementId)
{
    // Dropped first, so a failed call cannot leave the previous element's definition.
    m_definition = nullptr;
    m_element = Archive::getObject<FixtureElement>(Archive::ObjectId(elementId), m_dbId);
    if (!m_element.get())
        return false;
    const quint32 fixtureId = m_element->fixtureId();
    if (fixtureId != m_fixtureId || !m_fixture.get()) {
        m_fixtureId = fixtureId;
        ++m_fixtureLoads;
        m_fixture = Archive::getObject<Fixture>(Archive::ObjectId(fixtureId), m_dbId);
        m_model = m_fixture.get() ? Archive::getObject<FixtureModel>(Archive::ObjectId(m_fixture->fixtureModelId()), m_dbId)
                                  : Archive::ObjectPtr<FixtureModel>();
    }
    if (!m_model.get())
        return false;
    const int index = m_element->elementIndex();
    if (index < 0 || index >= m_model->elements.size())
        return false;
    // Points into the table held by m_model, so it lasts no longer than that object.
    m_definition = &m_model->elements[index];
    return true;
}
