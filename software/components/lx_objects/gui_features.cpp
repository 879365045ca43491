/*
 * Keeps a state for each numbered interface feature and supplies translated names and descriptions
 * for them. An id is also the index into TEXTS, and texts that mention a device get its name
 * inserted when they are asked for. A new object takes its states from defaultState(), which
 * relies on hasAuto(), and read() then lays the stream's pairs over them. Reading can add ids that
 * the constructor did not create, whereas setFeature() changes existing entries only.
 */
#include "lx_objects/gui_features.h"

#include "lx_objects/device_model_tables.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Must equal the context given in the QT_TRANSLATE_NOOP entries, or the lookups would not find
// their translations.
const char *const CONTEXT = "GuiFeatures";

// Name and description of each feature; an empty description has none.
struct FeatureText
{
    // Source text in its untranslated form; translated() looks it up on each request, so the table
    // can be built before a translator is installed.
    const char *name;
    const char *description;
};

// The position in the table is the feature id, which streams store and the switches below name.
// Inserting or moving an entry would therefore shift the meaning of later ids. The macro just
// marks the text for extraction, and placeholders such as %1 are filled by featureName() and
// featureDescription().
const FeatureText TEXTS[GuiFeatures::FEATURE_COUNT] = {
    {QT_TRANSLATE_NOOP("GuiFeatures", "Pathport"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Patch fixtures to Pathport nodes")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Art-Net"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Patch fixtures to Art-Net nodes")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "KiNET"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Patch fixtures to KiNET power supplies")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "sACN"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Patch fixtures to Streaming ACN")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "TEM DMX"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Patch fixtures to a TEM's serial port")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "DALI"),
     QT_TRANSLATE_NOOP("GuiFeatures",
                       "Configure DALI interfaces and ballasts, program and recall scenes, receive DALI "
                       "triggers, and schedule ballast tests")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Scene"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Create scenes and control their playback from triggers")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Media"), ""},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Touch devices"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable interface editor and triggers for touch devices")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Digital/Analog IO"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Receive digital and analog triggers, and send digital actions")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Serial"),
     QT_TRANSLATE_NOOP(
         "GuiFeatures",
         "Configure a controller's multi-protocol serial port, and send and receive serial messages")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "MIDI"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Send and receive MIDI messages")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Timecode"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Use timecode to control playback time")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Audio"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Use audio to control playback time")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Ethernet"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Send and receive Ethernet messages")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "DMX in"), QT_TRANSLATE_NOOP("GuiFeatures", "Receive DMX triggers")},
    {"", QT_TRANSLATE_NOOP("GuiFeatures", "Configure %1 button station triggers")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "TEM"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Configure remote device triggers")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Trigger variables"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Use values captured by triggers in actions")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Lua script"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Create custom scripts for complex behaviours")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Custom presets"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Create custom presets")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "eDMX pass-through"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Receive eDMX and send it out of the DMX port")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "DMX proxy"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Use the second DMX port of an %1 to send DMX for a %2")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "ETC Unison Paradigm"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Communicate with ETC Unison Paradigm systems")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "DVI"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Patch a pixel matrix to DVI")},
    {"", QT_TRANSLATE_NOOP("GuiFeatures", "Enable Composition editor and triggers for %1 controllers")},
    {"", QT_TRANSLATE_NOOP("GuiFeatures", "Enable Composition editor and triggers for %1 controllers")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "IO modules"),
     QT_TRANSLATE_NOOP(
         "GuiFeatures",
         "Use IO Modules in Trigger for plugin integration with third-party devices and Internet services")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "IO module creator"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Create custom IO modules")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Live video"),
     QT_TRANSLATE_NOOP(
         "GuiFeatures",
         "Use the video input on the %1, %2 or %3 controllers to playback live video on lighting fixtures")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Install replications"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Create multiple identical installations of the same project")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Trigger controller edit"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Modify which controller a trigger, condition or action will use")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Timeline audio"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable audio playback on timelines")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Layouts"), ""},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Tridonic custom DALI commands"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enabled light and motion sensor commands")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Additional %1 targets"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Program up to 8 clips simultaneously on a single timeline on %1")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "WVK"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable configuration and patching of WVK")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Remote Site integration"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable communicating with a Remote Site Portal")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Unknown"), ""},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Unknown"), ""},
    {QT_TRANSLATE_NOOP("GuiFeatures", "60Hz Refresh (beta)"), ""},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Stations"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable configuration of stations")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Tags"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable programming of scene changes via tags")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Scheduling"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Enable scheduling of active tags")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Dynamic scene"),
     QT_TRANSLATE_NOOP("GuiFeatures", "Create dynamic scenes for displaying effects")},
    {QT_TRANSLATE_NOOP("GuiFeatures", "Timeline scene"),
     QT_TRANSLATE_NOOP("GuiFeatures",
                       "Create scenes which can display a range of effects according to a timeline")},
};

QString deviceName(quint8 type, int edition)
{
    // The edition is narrowed to a byte, so values must lie in 0 to 255 to arrive unchanged.
    return deviceModelName(type, quint8(edition), false);
}

QString translated(const char *text)
{
    // An empty text skips the lookup and gives a null string, as for the description of feature 7.
    return *text ? QCoreApplication::translate(CONTEXT, text) : QString();
}

} // namespace

GuiFeatures::GuiFeatures()
{
    // Creating an entry for each id here is what lets setFeature() reach them later.
    for (int id = 0; id < FEATURE_COUNT; ++id)
        m_features[id] = defaultState(id);
}

bool GuiFeatures::hasAuto(int id)
{
    // Only ids from 14 to 45 depend on this list; those outside that range have the automatic
    // state without being listed. So 20 has none, while 21 and 46 do.
    static const int autoIds[] = {16, 17, 21, 22, 25, 26, 29, 32, 33, 36, 37, 38, 39};
    return id < 14 || id > 45 || std::find(std::begin(autoIds), std::end(autoIds), id) != std::end(autoIds);
}

int GuiFeatures::defaultState(int id)
{
    static const int enabledIds[] = {14, 15, 19, 24, 27};
    // This list is tested first, and none of its ids is in the automatic list. As examples, 19
    // starts Enabled, 16 starts Auto and 18 starts Disabled.
    if (std::find(std::begin(enabledIds), std::end(enabledIds), id) != std::end(enabledIds))
        return Enabled;
    return hasAuto(id) ? Auto : Disabled;
}

QString GuiFeatures::featureName(int id, int edition)
{
    // Features 16, 25 and 26 have empty names in the table because the device name is their whole
    // name, so they must be handled before the table lookup.
    switch (id) {
    case 16:
        return deviceName(104, edition);
    case 25:
        return deviceName(4, edition);
    case 26:
        return deviceName(5, edition);
    case 35:
        // The device name is inserted after translation, so a translation can place %1 wherever
        // its grammar needs it.
        return translated(TEXTS[id].name).arg(deviceName(5, edition));
    default:
        break;
    }
    // Guards the table index below. Negative and too large ids get the same word that entries 38
    // and 39 carry.
    if (id < 0 || id >= FEATURE_COUNT)
        return QCoreApplication::translate(CONTEXT, "Unknown");
    return translated(TEXTS[id].name);
}

QString GuiFeatures::featureDescription(int id, int edition)
{
    // An id outside the table gives a null string here, unlike featureName(), which answers a word
    // for it.
    if (id < 0 || id >= FEATURE_COUNT)
        return QString();
    const QString text = translated(TEXTS[id].description);
    // The cases match the entries whose description has placeholders; a new entry with a %1 needs
    // a case here, or the marker would be shown as it is.
    switch (id) {
    case 16:
        return text.arg(deviceName(104, edition));
    case 22:
        // The two-argument form fills both places in one pass, so a device name containing a
        // percent marker is not itself expanded.
        return text.arg(deviceName(1, edition), deviceName(3, edition));
    case 25:
        return text.arg(deviceName(4, edition));
    // Both features name device type 5, the same type featureName() uses for them.
    case 26:
    case 35:
        return text.arg(deviceName(5, edition));
    case 29:
        // The arguments follow the placeholders, not the type numbers: %1 is type 4, %2 type 5 and
        // %3 type 2.
        return text.arg(deviceName(4, edition), deviceName(5, edition), deviceName(2, edition));
    default:
        return text;
    }
}

int GuiFeatures::getFeature(int id) const
{
    // Uses find() so that asking for an unknown id adds no entry. The answer is then Disabled,
    // which a caller cannot tell from a stored Disabled.
    const auto it = m_features.find(id);
    return it == m_features.end() ? Disabled : it->second;
}

void GuiFeatures::setFeature(int id, int state)
{
    // An unknown id is ignored and adds no entry. The state is stored as given, without a range
    // check.
    const auto it = m_features.find(id);
    if (it != m_features.end())
        it->second = state;
}

void GuiFeatures::read(InStream &in)
{
    // The object starts from its defaults; the stream replaces what it names.
    quint8 count = 0;
    in >> count;
    // The byte counter cannot wrap: count is at most 255, and the loop ends as soon as i reaches
    // it.
    for (quint8 i = 0; i < count; ++i) {
        quint8 id = 0;
        quint8 state = 0;
        in >> id >> state;
        int value = state;
        // An automatic state is accepted only where the feature has one; id 18 stored as Auto
        // becomes Disabled. The range test agrees with hasAuto(), which is true for ids outside 14
        // to 45.
        if (value == Auto && id >= 14 && id <= 45 && !hasAuto(id))
            value = Disabled;
        // Indexing adds ids that had no entry, so they are kept and can be written out again. When
        // an id occurs twice, the later pair wins.
        m_features[id] = value;
    }
}

void GuiFeatures::write(OutStream &out) const
{
    // A count byte says at most 255 pairs; writing more would break the stream.
    const size_t count = std::min<size_t>(m_features.size(), 255);
    // Must be the number of pairs that follow, since read() has no other way to find the end of
    // the list.
    out << quint8(count);
    auto it = m_features.begin();
    // Id and state are narrowed to one byte each, so a state has to lie in 0 to 255 to be read
    // back unchanged.
    for (size_t i = 0; i < count; ++i, ++it)
        out << quint8(it->first) << quint8(it->second);
}
