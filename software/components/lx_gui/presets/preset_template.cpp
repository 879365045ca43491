/*
 * Forwards the public template calls to the protected hooks that concrete templates implement.
 */
#include "lx_gui/presets/preset_template.h"

#include "lx_gui/presets/preset_library.h"

namespace PresetTemplates {

AbstractPresetTemplate::~AbstractPresetTemplate() = default;

bool AbstractPresetTemplate::load(const ContentParameters &content)
{
    return doLoad(content);
}

QVariant AbstractPresetTemplate::value(const ContentParameters &content, PropertyKey key) const
{
    return doValue(content, key);
}

void AbstractPresetTemplate::setValue(ContentParameters &content, PropertyKey key, const QVariant &value)
{
    doSetValue(content, key, value);
}

void AbstractPresetTemplate::randomise(ContentParameters &content)
{
    doRandomise(content);
}

QIcon AbstractPresetTemplate::preview(const ContentParameters &content, QSize size) const
{
    return doPreview(content, size);
}

// Accepts any block unread; PresetTemplate::apply() returns this answer, so a template that does
// not override it always applies successfully.
bool AbstractPresetTemplate::doLoad(const ContentParameters &)
{
    return true;
}

// Lets the apply() template in the header ask for an index while Library is merely declared there.
quint16 libraryIndexOf(const Library &library, const QUuid &uuid)
{
    return library.indexOf(uuid);
}

} // namespace PresetTemplates
