// Message, text slot, timecode and remote-site actions.

#include "lx_engine/io/trigger_actions.h"

#include "lx_engine/io_modules/trigger_event.h"
#include "lx_engine/playback/text_slots.h"

#include "lx_objects/enum_name_tables.h"
#include "lx_objects/programming/trigger_action.h"

#include "tarnix_core/util/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr uint32_t TRIGGER_MESSAGE_AREA = 5;

void triggerMessagePost(QEvent *event)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, event);
    else
        delete event;
}

// Zero-padded to the width, however wide: the width is a 16-bit field of
// the project file.
std::string triggerMessageNumber(uint8_t format, int32_t value, uint16_t width)
{
    char digits[16];
    const char *pattern = format == 1 ? "%u" : (format == 2 ? "%x" : "%X");
    const int length = std::snprintf(digits, sizeof digits, pattern, uint32_t(value));
    std::string text(digits, size_t(std::max(length, 0)));
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text.substr(text.size() - std::min<size_t>(width, text.size()));
}

struct TriggerTimecode
{
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    uint8_t frames = 0;
};

TriggerTimecode triggerMessageTimecode(int64_t milliseconds, uint32_t rate)
{
    const int64_t fps = rate == 0 ? 24 : (rate == 1 ? 25 : 30);
    int64_t seconds = milliseconds / 1000;
    int64_t frames = ((milliseconds % 1000) * fps + 999) / 1000;
    if (frames >= fps) {
        frames = 0;
        ++seconds;
    }
    TriggerTimecode timecode;
    timecode.hours = seconds / 3600;
    timecode.minutes = seconds / 60 % 60;
    timecode.seconds = seconds % 60;
    timecode.frames = uint8_t(frames);
    return timecode;
}

void triggerMessageLog(const TriggerActionSpec &spec, const TriggerEvent &event)
{
    QString text;
    if (!TriggerActions::actionMessageText(spec.serial, uint16_t(spec.params[0]), event.capturedVariables, "Log Message",
                           "log message", text))
        return;
    // The text is the whole line, whatever % it holds.
    engineLog(TRIGGER_MESSAGE_AREA, int32_t(spec.params[1] & 0xFF), "%s", text.toUtf8().constData());
}

void triggerMessageNotify(const TriggerActionSpec &spec, const TriggerEvent &event)
{
    QString text;
    if (!TriggerActions::actionMessageText(spec.serial, uint16_t(spec.params[1]), event.capturedVariables,
                           "Remote Site Notification", "message", text))
        return;
    if (text.isEmpty()) {
        engineLog(TRIGGER_MESSAGE_AREA, 2, "ACTION %s: Message resolved to an empty string", "Remote Site Notification");
        return;
    }
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count() /
                        100;
    triggerMessagePost(new SendCirrowAlertEvent(uint8_t(spec.params[0]), now, text));
    engineLog(TRIGGER_MESSAGE_AREA, 2, "ACTION %s: %s", "Remote Site Notification", triggerLogText(text).c_str());
}

void triggerMessageTask(const TriggerActionSpec &spec)
{
    QByteArray bytes(16, '\0');
    const int count = std::min(16, int(spec.serial.bytes.size()));
    for (int i = 0; i < count; ++i)
        bytes[i] = char(spec.serial.bytes[i]);
    triggerMessagePost(new RunCloudTaskEvent(QUuid::fromRfc4122(bytes)));
    engineLog(TRIGGER_MESSAGE_AREA, 2, "ACTION Run Remote Site Task: %s", triggerLogText(spec.text).c_str());
}

void triggerMessageTextSlot(const TriggerActionSpec &spec, const TriggerEvent &event)
{
    const uint16_t nameIndex = uint16_t(spec.params[0]);
    const uint16_t textIndex = uint16_t(spec.params[1]);
    QString name;
    if (nameIndex == NO_CAPTURED_VARIABLE) {
        name = QString::fromUtf8(TriggerActions::expandTemplate(spec.serial, {}));
    } else {
        if (!capturedText(event.capturedVariables, nameIndex, "Set Text Slot", "text slot name", name))
            return;
        if (name.isEmpty()) {
            engineLog(TRIGGER_MESSAGE_AREA, 2,
                      "ACTION Set Text Slot: Captured variable (%d) does not correspond to a text slot name",
                      int(nameIndex));
            return;
        }
        if (name == QLatin1String("time") || name == QLatin1String("date")) {
            engineLog(TRIGGER_MESSAGE_AREA, 2,
                      "ACTION Set Text Slot: Captured variable (%d) corresponds to a read-only text slot name",
                      int(nameIndex));
            return;
        }
    }
    QString text = spec.text;
    if (textIndex != NO_CAPTURED_VARIABLE &&
        !capturedText(event.capturedVariables, textIndex, "Set Text Slot", "text slot", text))
        return;
    engineLog(TRIGGER_MESSAGE_AREA, 3, "ACTION Set Text Slot: %s set to %s", triggerLogText(name).c_str(),
              triggerLogText(text).c_str());
    TextSlots::instance().setText(name, text, false);
}

void triggerMessageTimecodeAction(const TriggerActionSpec &spec)
{
    const uint8_t bus = uint8_t(spec.params[0]);
    const uint32_t rate = spec.params[1] & 0xFF;
    TriggerTimecode timecode = triggerMessageTimecode(int32_t(spec.params[2]), rate);
    timecode.frames |= 0x40;
    if (bus == 'p')
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02d", static_cast<long long>(timecode.hours),
                  static_cast<long long>(timecode.minutes), static_cast<long long>(timecode.seconds),
                  timecode.frames & 0x3F);
    engineLog(TRIGGER_MESSAGE_AREA, 2, "ACTION Set Timecode set bus %d to %s (%s)", int(bus) - 99, text,
              timecodeRateName(rate).toUtf8().constData());
}

} // namespace

SendCirrowAlertEvent::SendCirrowAlertEvent(uint8_t notificationByte, int64_t when, const QString &text)
    : QEvent(eventType()), notification(notificationByte), time(when), message(text)
{
}

QEvent::Type SendCirrowAlertEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

RunCloudTaskEvent::RunCloudTaskEvent(const QUuid &uuid) : QEvent(eventType()), task(uuid) {}

QEvent::Type RunCloudTaskEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TriggerActions::escapeByteForLog(std::string &text, uint8_t byte)
{
    switch (byte) {
    case 0:
        text += "\\0";
        return;
    case '\t':
        text += "\\t";
        return;
    case '\n':
        text += "\\n";
        return;
    case '\r':
        text += "\\r";
        return;
    default:
        break;
    }
    if (byte >= 32 && byte <= 126)
        text += char(byte);
    else
        text += "'\\" + std::to_string(int(int8_t(byte))) + "'";
}

QByteArray TriggerActions::expandTemplate(const SerialString &pattern, const TriggerValueList &variables,
                                          std::string *escaped)
{
    QByteArray out;
    const int size = pattern.bytes.size();
    const int points = pattern.wildcards.size();
    int p = 0;
    int k = 0;
    size_t next = 0;
    // Consumption never runs past the template's end.
    const auto consume = [&](int count) { p = std::min(size, p + std::max(count, 0)); };
    while (p < size) {
        if (k >= points || pattern.wildcards[k].position != p) {
            out += char(pattern.bytes[p]);
            ++p;
            continue;
        }
        const TriggerWildcard &point = pattern.wildcards[k++];
        const size_t index = point.variable != NO_CAPTURED_VARIABLE ? point.variable : next;
        if (index >= variables.size())
            continue;
        next = index + 1;
        const TriggerValue &value = variables[index];
        const uint16_t width = point.length;
        switch (point.kind) {
        case 3: {
            std::string text;
            if (!value.toString(text)) {
                consume(width == 0xFFFF ? 1 : width);
                break;
            }
            if (width == 0xFFFF) {
                out.append(text.data(), int(text.size()));
                consume(1);
            } else {
                const size_t count = std::min<size_t>(text.size(), width);
                out.append(text.data(), int(count));
                consume(int(count));
            }
            break;
        }
        case 0:
        case 1:
        case 2:
        case 4: {
            int32_t number = 0;
            if (!value.toInteger(number)) {
                consume(width);
                break;
            }
            if (point.kind == 0) {
                const int count = std::min<int>(width, 4);
                for (int i = count - 1; i >= 0; --i)
                    out += char((uint32_t(number) >> (8 * i)) & 0xFF);
                consume(count);
            } else {
                const std::string text = triggerMessageNumber(point.kind, number, width);
                out.append(text.data(), int(text.size()));
                consume(width);
            }
            break;
        }
        default:
            break;
        }
    }
    if (escaped)
        for (char c : out)
            escapeByteForLog(*escaped, uint8_t(c));
    return out;
}

bool TriggerActions::actionMessageText(const SerialString &pattern, uint16_t variableIndex,
                                       const TriggerValueList &variables, const char *actionName,
                                       const char *purpose, QString &text)
{
    if (variableIndex == NO_CAPTURED_VARIABLE) {
        text = QString::fromUtf8(expandTemplate(pattern, variables));
        return true;
    }
    return capturedText(variables, variableIndex, actionName, purpose, text);
}

void TriggerActions::runMessageAction(const TriggerActionSpec &spec, const TriggerEvent &event)
{
    switch (spec.type()) {
    case 18:
        triggerMessageTextSlot(spec, event);
        break;
    case 19:
        triggerMessageTimecodeAction(spec);
        break;
    case 50:
        triggerMessageLog(spec, event);
        break;
    case 51:
        triggerMessageNotify(spec, event);
        break;
    case 52:
        triggerMessageTask(spec);
        break;
    default:
        break;
    }
}
