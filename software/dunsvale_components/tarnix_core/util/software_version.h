#pragma once

#include <QByteArray>
#include <QString>
#include <QMetaType>

#include <cstdint>
#include <string>
#include <string_view>

// Four-byte version of the application, of projects, of firmware and of offered releases.
class SoftwareVersion
{
public:
    enum ReleaseKind : uint8_t {
        FINAL = 0x00,
        RC = 0x40,
        BETA = 0x80,
        DEBUG = 0xC0,
    };
    static constexpr uint8_t KIND_MASK = 0xC0;
    static constexpr uint8_t NUMBER_MASK = 0x3F;

    SoftwareVersion() = default;
    SoftwareVersion(uint8_t major, uint8_t minor, uint8_t build = 0, uint8_t release = 0)
        : major(major), minor(minor), build(build), release(release)
    {
    }

    static SoftwareVersion fromString(const QString& text);
    // Whether the text is a version whose numbers fit their fields unchanged
    // (255 each, 63 for the pre-release number); fromString keeps low bits.
    static bool fitsFields(const QString& text);
    static SoftwareVersion fromByteArray(const QByteArray& bytes);
    static std::string_view releaseKindName(uint8_t kind, bool longForm);

    std::string toStdString(bool dotSeparator) const;
    QString toString(bool dotSeparator) const;
    QString format(const QString& pattern) const;
    QByteArray toByteArray() const;

    uint8_t releaseKind() const { return release & KIND_MASK; }
    uint8_t releaseNumber() const { return release & NUMBER_MASK; }
    bool hasReleaseKind() const { return release >= RC; }
    // All-zero numbers are what a failed parse yields; per-version settings skip them.
    bool isNull() const { return major == 0 && minor == 0 && build == 0; }

    bool operator<(const SoftwareVersion& other) const;
    bool operator==(const SoftwareVersion& other) const
    {
        return major == other.major && minor == other.minor && build == other.build && release == other.release;
    }
    bool operator!=(const SoftwareVersion& other) const { return !(*this == other); }

    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;
    uint8_t release = 0;
};

Q_DECLARE_METATYPE(SoftwareVersion)
