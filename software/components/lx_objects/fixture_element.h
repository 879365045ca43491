#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// One element of a fixture, with the labels the user gave to the options of
// its parameters.
class FixtureElement : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 125;
    static constexpr quint32 ARRAY_ID = 3;
    // Key: parameter, option index.
    using LabelKey = QPair<quint32, quint32>;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FixtureElement *clone() const override { return cloneWithoutId(*this); }

    void reset();
    void setOwner(quint32 fixtureId, quint16 elementIndex)
    {
        m_fixtureId = fixtureId;
        m_elementIndex = elementIndex;
    }
    quint32 fixtureId() const { return m_fixtureId; }
    quint16 elementIndex() const { return m_elementIndex; }
    QMap<LabelKey, QString> &labels() { return m_labels; }
    const QMap<LabelKey, QString> &labels() const { return m_labels; }

    QString customLabel(quint32 parameter, quint32 optionIndex) const;
    QMap<quint32, QString> labelsOf(quint32 parameter) const;
    // The option's name from the fixture's model with this element's labels
    // applied; reads the committed view of the database.
    QString getOptionName(quint32 parameter, quint32 optionIndex, quint32 dbId = 0) const;
    // Every option of the parameter as (option index, name), in order.
    QList<QPair<quint32, QString>> optionNames(quint32 parameter, quint32 dbId = 0) const;

private:
    void readLegacyModelElement(InStream &in);
    void readLegacyRecordSet(InStream &in);

    quint32 m_fixtureId = 0xFFFFFFFF;
    quint16 m_elementIndex = 0;
    QMap<LabelKey, QString> m_labels;
};

// What fixture elements of older streams carried that now lives elsewhere,
// parked by the element's ObjectId until the project upgrade takes it.
namespace LegacyElementTables {
void storeModelElement(quint32 elementId, const FixtureModelElement &element);
QMap<quint32, FixtureModelElement> takeModelElements();
void appendRecords(quint32 elementId, const QList<PatchRecord> &records);
QMap<quint32, QList<PatchRecord>> takeRecords();
} // namespace LegacyElementTables

template <> struct Archive::ArrayOf<FixtureElement>
{
    static constexpr ArrayId value = FixtureElement::ARRAY_ID;
};
