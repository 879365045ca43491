#pragma once

#include "orbisk/fixture_library/fixture_definition_reader.h"

#include <QPointF>
#include <QVector>

// Everything one reading of a definition keeps between lines.
struct FixtureParseState
{
    explicit FixtureParseState(const ReaderServices &s) : services(s) {}

    const ReaderServices &services;
    int line = 0;
    FixtureModel model;
    FixtureModelElement element;
    Parameter parameter;
    quint32 parameterFunction = NO_FUNCTION;

    bool fixtureSeen = false;
    bool elementOpen = false;
    bool parameterPending = false;

    quint32 patchGroup = PatchPointData::UNSET_GROUP;
    quint16 channel = 0;
    int elementCount = 1;

    RdmKey pendingRdm;
    int rdmState = 0;
    int defaultEstaId = -1;

    quint8 lastMode = 0;

    quint16 dimX = 0xFFFF;
    quint16 dimY = 0xFFFF;
    bool dimensionsGiven = false;

    int gridColumns = 1;
    int gridRows = 1;
    QVector<QPointF> points;
    bool geometryGiven = false;

    bool geometryContinues = false;
    bool patchMapContinues = false;
    int patchMapPosition = 0;
    bool hueTableContinues = false;
    int hueValue = 0;
    int hueTableIndex = 0;

    // Colour functions noted as parameters are committed.
    struct Colours
    {
        bool intensity = false, colourTemperature = false, cyan = false, magenta = false, yellow = false;
        bool white = false, warmWhite = false, coolWhite = false, amber = false;
        bool hue = false, saturation = false, brightness = false;
        bool intensity16 = false, cmy16 = false, hueTableElement = false, hueTable16 = false;
    } colours;
    bool highlightGiven = false;

    QString functionName(quint32 index) const
    {
        const auto &list = *services.functions;
        return index < list.size() ? list[index].name() : QString();
    }
    quint32 functionKind(quint32 index) const
    {
        const auto &list = *services.functions;
        return index < list.size() ? quint32(list[index].categories()) : 0;
    }
};

// Completes the open element and appends it (and its copies) to the model.
bool closeElement(FixtureParseState &state, QString &error);
