/*
 * Lists a parameter's options by finding its ranges through fixture, model and element and leaving
 * the naming to getOptionName; a missing link on that path gives an empty list.
 */
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

QList<QPair<quint32, QString>> FixtureElement::optionNames(quint32 parameter, quint32 dbId) const
{
    QList<QPair<quint32, QString>> names;
    const auto fixture = Archive::getObject<Fixture>(m_fixtureId, dbId);
    if (!fixture)
        return names;
    const auto model = Archive::getObject<FixtureModel>(fixture->fixtureModelId(), dbId);
    if (!model || m_elementIndex >= model->elements.size())
        return names;
    const auto parameterIt = model->elements[m_elementIndex].parameters.constFind(parameter);
    if (parameterIt == model->elements[m_elementIndex].parameters.constEnd())
        return names;
    // Options with empty names are kept, so list positions equal option indexes.
    for (int i = 0; i < parameterIt->ranges.size(); ++i)
        names.append(qMakePair(quint32(i), getOptionName(parameter, quint32(i), dbId)));
    return names;
}
