/*
 * Packs, parses and streams the fixture key, and converts its older forms. Text and stream input
 * are cut to the field widths and end up in the three-part constructor, either directly or through
 * fromLegacyModelWord(), which splits the older combined model word. The three setters each
 * replace their own bits of the word and leave the others alone.
 */
#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QRegularExpression>

// The setters cover 15, 10 and 7 bits, so together they define the whole word. For example, 100, 1
// and 2 give 100 + 32768 + 67108864 = 67141732.
FixtureModelKey::FixtureModelKey(quint16 manufacturerId, quint16 modelId, quint8 modeId)
{
    m_word = 0;
    setManufacturerId(manufacturerId);
    setModelId(modelId);
    setModeId(modeId);
}

FixtureModelKey FixtureModelKey::fromWord(quint32 word)
{
    FixtureModelKey key;
    key.m_word = word;
    return key;
}

void FixtureModelKey::setManufacturerId(quint16 id)
{
    // Ids wider than the field lose their high bits instead of spilling into the model: 32768 is
    // stored as 0.
    m_word = (m_word & ~0x7FFFu) | (quint32(id) & 0x7FFFu);
}

void FixtureModelKey::setModelId(quint16 id)
{
    m_word = (m_word & ~(0x3FFu << 15)) | ((quint32(id) & 0x3FFu) << 15);
}

void FixtureModelKey::setModeId(quint8 id)
{
    m_word = (m_word & 0x01FFFFFFu) | ((quint32(id) & 0x7Fu) << 25);
}

FixtureModelKey FixtureModelKey::customModelKey()
{
    return FixtureModelKey(CUSTOM_MANUFACTURER, NO_MODEL, NO_MODE);
}

void FixtureModelKey::toManufacturerKey()
{
    setModelId(NO_MODEL);
    setModeId(NO_MODE);
}

QString FixtureModelKey::toString() const
{
    return QStringLiteral("fmk:%1/%2/%3").arg(manufacturerId()).arg(modelId()).arg(modeId());
}

// The older word keeps the mode in its low 6 bits and the model in the 10 above: 1093 is 17 * 64 +
// 5, so model 17, mode 5.
FixtureModelKey FixtureModelKey::fromLegacyModelWord(quint32 manufacturer, quint32 modelWord)
{
    return FixtureModelKey(quint16(manufacturer & 0x7FFF), quint16((modelWord >> 6) & 0x3FF),
                           quint8(modelWord & 0x3F));
}

// Leaves key untouched when it returns false. Two numbers mean the older manufacturer and model
// word, with or without the prefix; only three numbers are the current form.
bool FixtureModelKey::fromString(const QString &text, FixtureModelKey &key)
{
    static const QRegularExpression full(QStringLiteral("^fmk:(\\d+)/(\\d+)/(\\d+)$"));
    static const QRegularExpression prefixedLegacy(QStringLiteral("^fmk:(\\d+)/(\\d+)$"));
    static const QRegularExpression bareLegacy(QStringLiteral("^(\\d+)/(\\d+)$"));
    static const QRegularExpression legacyNumber(QStringLiteral("^(\\d+)$"));

    // A number too large for 32 bits reads as 0, as the stored keys always did.
    const auto number = [](const QRegularExpressionMatch &m, int group) {
        return m.captured(group).toUInt();
    };

    QRegularExpressionMatch m = full.match(text);
    if (m.hasMatch()) {
        key = FixtureModelKey(quint16(number(m, 1) & 0x7FFF), quint16(number(m, 2) & 0x3FF),
                              quint8(number(m, 3) % 128));
        return true;
    }
    m = prefixedLegacy.match(text);
    if (!m.hasMatch())
        m = bareLegacy.match(text);
    if (m.hasMatch()) {
        key = fromLegacyModelWord(number(m, 1), number(m, 2) & 0xFFFF);
        return true;
    }
    m = legacyNumber.match(text);
    if (m.hasMatch()) {
        const quint32 value = number(m, 1);
        // A lone number holds the manufacturer in its upper half and the model word in its lower
        // half, so "1093" gives the same key as "0/1093".
        key = fromLegacyModelWord((value >> 16) & 0x7FFF, value & 0xFFFF);
        return true;
    }
    return false;
}

void FixtureModelKey::write(OutStream &out) const
{
    // The mode is widened to 16 bits because read() expects three 16-bit values from version 266
    // on.
    out << manufacturerId() << modelId() << quint16(modeId());
}

void FixtureModelKey::read(InStream &in)
{
    if (in.version() < 266) {
        readLegacy(in);
        return;
    }
    quint16 manufacturer = 0, model = 0, mode = 0;
    in >> manufacturer >> model >> mode;
    *this = FixtureModelKey(manufacturer & 0x7FFF, model & 0x3FF, quint8(mode % 128));
}

void FixtureModelKey::readLegacy(InStream &in)
{
    quint16 manufacturer = 0, modelWord = 0;
    in >> manufacturer >> modelWord;
    *this = fromLegacyModelWord(manufacturer, modelWord);
}

// Writes out only when it returns true. The new modes start at 64, beyond what the older 6-bit
// field can hold, so a key that was already mapped matches no case and is not mapped twice.
bool FixtureModelKey::isGenericKey(const FixtureModelKey &key, FixtureModelKey &out)
{
    if (key.manufacturerId() != GENERIC_MANUFACTURER)
        return false;
    const quint8 mode = key.modeId();
    int newMode = -1;
    switch (key.modelId()) {
    case 17:
        // Mode 4 becomes 64 and mode 5 becomes 65, as the low bit picks the variant.
        if (mode == 4 || mode == 5)
            newMode = 64 + (mode & 1);
        break;
    case 11:
    case 83:
        if (mode == 2 || mode == 3)
            newMode = 64 + (mode & 1);
        break;
    case 12:
        // Keeps the order of the four modes: 6 becomes 64 and 9 becomes 67.
        if (mode >= 6 && mode <= 9)
            newMode = 64 + (mode - 6);
        break;
    default:
        break;
    }
    if (newMode < 0)
        return false;
    out = key;
    out.setModeId(quint8(newMode));
    return true;
}
