/*
 * Declares the one-word key, with the manufacturer in bits 0 to 14, the model in bits 15 to 24 and
 * the mode in bits 25 to 31. The getters shift and mask that word, and comparison works on it as a
 * whole.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class InStream;
class OutStream;

// Manufacturer, model and mode of a fixture library entry, packed in one word
// so that it can be passed, compared and hashed as a plain value.
class FixtureModelKey
{
public:
    static constexpr quint32 TYPE_CODE = 421;
    // Each "no" value is its field with all bits set, so a default key, whose word is all ones,
    // reads as unset in all three parts.
    static constexpr quint16 NO_MANUFACTURER = 32767;
    static constexpr quint16 NO_MODEL = 1023;
    static constexpr quint8 NO_MODE = 127;
    static constexpr quint16 GENERIC_MANUFACTURER = 0;
    static constexpr quint16 CUSTOM_MANUFACTURER = 100;

    FixtureModelKey() = default;
    FixtureModelKey(quint16 manufacturerId, quint16 modelId, quint8 modeId);

    static FixtureModelKey fromWord(quint32 word);
    quint32 word() const { return m_word; }

    quint16 manufacturerId() const { return m_word & 0x7FFF; }
    quint16 modelId() const { return (m_word >> 15) & 0x3FF; }
    quint8 modeId() const { return quint8(m_word >> 25); }
    void setManufacturerId(quint16 id);
    void setModelId(quint16 id);
    void setModeId(quint8 id);

    // Only the fully unset word is invalid; a key with just a manufacturer still counts as valid.
    bool isValid() const { return m_word != 0xFFFFFFFFu; }
    // A key with only one of model and mode set is neither a library key nor a manufacturer key.
    bool isLibraryKey() const { return modelId() != NO_MODEL && modeId() != NO_MODE; }
    bool isManufacturerKey() const { return modelId() == NO_MODEL && modeId() == NO_MODE; }
    static FixtureModelKey customModelKey();
    void toManufacturerKey();

    QString toString() const;
    static bool fromString(const QString &text, FixtureModelKey &key);

    void write(OutStream &out) const;
    void read(InStream &in);
    void readLegacy(InStream &in);

    // Maps the generic keys of older libraries to their current mode ids.
    static bool isGenericKey(const FixtureModelKey &key, FixtureModelKey &out);

    bool operator==(const FixtureModelKey &o) const { return m_word == o.m_word; }
    bool operator!=(const FixtureModelKey &o) const { return m_word != o.m_word; }
    // The mode sits in the top bits, so keys sort by mode first, then model, then manufacturer.
    bool operator<(const FixtureModelKey &o) const { return m_word < o.m_word; }

private:
    static FixtureModelKey fromLegacyModelWord(quint32 manufacturer, quint32 modelWord);

    quint32 m_word = 0xFFFFFFFFu;
};

Q_DECLARE_METATYPE(FixtureModelKey)
