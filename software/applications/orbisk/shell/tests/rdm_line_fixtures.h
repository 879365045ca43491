#pragma once

// The RDM line the discovery tests script on the fake controller: its
// responders and the library types that answer to their identities.

#include "lx_objects/fixture_model.h"

#include <QJsonArray>
#include <QUuid>

#include <set>

namespace RdmLine {

constexpr int Maker = 0x4A50, WashModel = 0x0C01, BarModel = 0x0999, OddModel = 0x0777, Personality = 2;

// One responder of the fake's table: manufacturer, sub-device, device id,
// model, personality, personality count, footprint, start address, flags.
inline QJsonArray responder(qint64 id, int start, int model = WashModel, int footprint = 12)
{
    return QJsonArray{Maker, 0, id, model, Personality, 3, footprint, start, 0};
}

inline FixtureModel libraryModel(const FixtureModelKey &key, const char *name, int cells, int channels,
                                 const std::set<RdmKey> &rdm)
{
    FixtureModel model;
    model.spec.key = key;
    model.spec.name = QString::fromLatin1(name);
    model.spec.uuid = QUuid::createUuid();
    model.spec.elementWidth = 40;
    model.spec.elementHeight = 40;
    model.spec.rdmKeys = rdm;
    // A plain fixture, as the library offers for new fixtures.
    model.spec.modelClass = 1;
    for (quint16 cell = 0; cell < cells; ++cell) {
        FixtureModelElement element;
        element.index = cell;
        element.patchPoints.append(PatchPointData{0, quint16(channels)});
        model.elements.append(element);
    }
    return model;
}

} // namespace RdmLine
