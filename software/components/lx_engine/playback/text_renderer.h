#pragma once

// Dynamic text: a composed text rendered with a bitmap font into an 8-bit
// coverage bitmap that the text play elements sample pixel by pixel.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct BitmapFont;
struct TextProperties;

// The same list as a stored dynamic text's parts: kind 1 a literal, kind 2
// the name of a text slot.
using TextSegments = std::vector<std::pair<quint8, QString>>;

struct TextDisplaySettings
{
    enum Direction : int32_t { AlongX = 0, AgainstX = 1, AgainstY = 2, AlongY = 3, Static = 4 };
    enum UpdateMode : int32_t { UpdateAtOnce = 0, UpdateDeferred = 1, UpdateIgnored = 2 };

    int32_t font = -1;
    int32_t direction = AlongX;
    bool wrap = false;
    int32_t alignment = 0; // 0 left, 1 centre, 2 right
    int32_t orientation = 0; // 1 rotated by 90 degrees
    bool flipVertically = false;
    bool flipHorizontally = false;
    int32_t verticalAdjustment = 0;
    int32_t updateMode = UpdateAtOnce;
    uint16_t edgeFadeWidth = 4;

    // The stored settings of a dynamic-text element, in their stored order.
    static TextDisplaySettings fromProperties(const TextProperties &properties);
    bool operator==(const TextDisplaySettings &o) const;
};

// What a renderer is made from. The font is the one the settings name,
// looked up by the owner of the definition; null for none.
struct TextDefinition
{
    TextSegments segments;
    TextDisplaySettings settings;
    uint16_t width = 0;
    uint16_t height = 0;
    std::shared_ptr<const BitmapFont> font;
};

// What composing reads besides the segments.
struct TextComposeContext
{
    std::function<bool(const QString &name, QString &text)> slotText;
    QByteArray timeFormat; // strftime, Latin-1
    QByteArray dateFormat;
    int64_t now = 0; // seconds since 1970
};

class TextRenderer
{
public:
    static constexpr quint8 LITERAL = 1;
    static constexpr quint8 SLOT_REFERENCE = 2;
    static constexpr int64_t MAX_BITMAP_BYTES = 0x100000;

    using ChangeCallback = std::function<void(uint32_t key)>;

    void setDefinition(const TextDefinition &definition);
    const TextDisplaySettings &settings() const { return m_settings; }
    const TextSegments &segments() const { return m_segments; }

    QString compose(const TextComposeContext &context) const;
    // Compose, reorder, lay out and render; never throws.
    void rebuild(const TextComposeContext &context);
    // Lays out and renders the display text; a character that neither the
    // font nor its default character has throws std::out_of_range.
    void layout();
    int32_t verticalOffset() const;
    // 16.16 coverage of element pixel (x, y) at phase 0..0xFFFF.
    uint32_t sample(uint32_t phase, uint32_t cycles, int x, int y) const;

    bool pending() const { return m_pending; }
    void setPending() { m_pending = true; }
    QString displayText() const;
    void setDisplayText(const QString &text);
    bool hasBitmap() const { return m_hasBitmap; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int lineCount() const { return m_lineCount; }
    const std::vector<uint8_t> &bitmap() const { return m_bitmap; }

    void setChangeCallback(uint32_t key, ChangeCallback callback);
    void removeChangeCallback(uint32_t key);

    // Right-to-left runs reversed and shaped; everything else in logical order.
    static QString reorderForDisplay(const QString &text);
    // One right-to-left run in display order, Arabic letters in their
    // presentation forms.
    static QString shapeArabicRun(const QString &run);
    // The isolated presentation form of an Arabic letter, 0 for none.
    static char32_t arabicIsolatedForm(char32_t letter, bool *rightJoining = nullptr);

private:
    void layoutText(const std::u32string &text);
    void freeBitmap();
    // The vertical offset follows the line count.
    void setLineCount(int lines);
    void notifyChange();

    TextSegments m_segments;
    TextDisplaySettings m_settings;
    std::shared_ptr<const BitmapFont> m_font;
    uint16_t m_elementWidth = 0;
    uint16_t m_elementHeight = 0;

    std::u32string m_display;
    bool m_pending = false;
    bool m_hasBitmap = false;
    std::vector<uint8_t> m_bitmap;
    int m_width = 0;
    int m_height = 0;
    int m_lineCount = 0;
    int32_t m_verticalOffset = 0;
    std::map<uint32_t, ChangeCallback> m_callbacks;
};
