#pragma once

#include "lx_engine/editor/editor.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/rgb_data.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

using ValueLookup = QMap<QString, quint8>;

quint32 colourByteToFraction(quint8 byte);
quint8 colourFractionToByte(quint32 fraction);

// The colour functions of direct-colour fixtures, by name, one byte each.
class DirectColourEditor : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString name;
        std::map<Archive::ObjectId, int> functions;
    };

    explicit DirectColourEditor(Editor *editor);

    void reload();
    // For a selection edited in direct colour throughout: the levels are read
    // again from the edits, the parameter list kept.
    void reloadCommon();
    void rebuildFunctions();
    void clearFunctions();
    void refreshFromEdits();
    void refreshFromOutput();
    void updateValues(const ModelFunctionValues &table);
    void setValue(const QString &name, quint8 value);

    bool isEnabled() const { return m_enabled; }
    const std::vector<Entry> &editableFunctions() const { return m_functions; }
    const ValueLookup &values() const { return m_values; }

signals:
    void editableFunctionsChanged();
    void valuesChanged(const ValueLookup &values);

private:
    Editor *m_editor;
    bool m_enabled = false;
    std::vector<Entry> m_functions;
    ValueLookup m_values;
};

// Intensity, cyan, magenta, yellow and colour temperature of the selection.
class IcmyEditor : public QObject
{
    Q_OBJECT

public:
    enum Flag
    {
        IntensityEditable = 0x1,
        ColourTemperatureEditable = 0x2,
        CmyEditable = 0x4,
    };

    explicit IcmyEditor(Editor *editor);

    void reload();
    void updateEditableComponents(const std::bitset<64> &components);
    IcmyValues emptyValues() const;
    int setColour(const RGBData &colour);
    // Only the channels whose mask bits are set, each fixture keeping its
    // other channels and its intensity: one channel changed over fixtures of
    // different colours.
    int setColourChannels(const RGBData &colour);
    int setIntensity(quint8 value);
    int setColourTemperature(quint8 value);
    void refresh();

    int flags() const { return m_flags; }
    // The live edit it reads and writes.
    Editor *editor() const { return m_editor; }
    int rangeIndex(int component) const { return m_rangeIndex[component]; }
    const CommonValue<quint8> &intensity() const { return m_intensity; }
    const CommonValue<int> &layer() const { return m_layer; }
    const CommonValue<quint8> &colourTemperature() const { return m_colourTemperature; }
    const QList<RGBData> &colours() const { return m_colours; }

signals:
    void editableFunctionsChanged();
    void valuesChanged();

private:
    int apply(const IcmyValues &values);

    Editor *m_editor;
    int m_flags = 0;
    // Intensity, cyan, magenta, yellow, colour temperature: function order.
    int m_rangeIndex[5] = {-1, -1, -1, -1, -1};
    CommonValue<quint8> m_intensity;
    CommonValue<int> m_layer;
    CommonValue<quint8> m_colourTemperature;
    QList<RGBData> m_colours;
};
