/*
 * Keeps an ordered list of template entries, unique by uuid, and makes their preview icons on
 * demand. Adding and removing put a signal before and after the change of the vector, both
 * carrying the row. icon() gives a square entry an engine that calls back into makePreview() by
 * uuid when its pixels are first needed; other entries go through makePreview() at once. Template
 * indices are independent of rows: they are set in bulk, and 0xFFFF stands for none.
 */
#include "lx_gui/presets/preset_library.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace PresetTemplates {

namespace {

// A square preview that is made when first drawn; until then it tells its
// size only. Copies of the icon share what was made.
class LibraryPreviewEngine : public QIconEngine
{
public:
    LibraryPreviewEngine(Library *library, const QUuid &uuid, QSize size)
        : m_made(std::make_shared<Made>(Made{library, uuid, size, QIcon(), false}))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        preview().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return preview().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QSize actual = m_made->size;
        // The size is shrunk to fit but not enlarged: 64x64 asked for 32x48 answers 32x32, and
        // asked for 128x128 stays 64x64.
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QIconEngine *clone() const override { return new LibraryPreviewEngine(*this); }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case AvailableSizesHook: {
            auto *arg = static_cast<AvailableSizesArgument *>(data);
            arg->sizes = preview().availableSizes(arg->mode, arg->state);
            break;
        }
        // Before the preview has been tried the answer is false, without making it; afterwards a
        // preview that came out null is reported as null.
        case IsNullHook:
            // Asked by every layout of a row: a template always draws one.
            *static_cast<bool *>(data) = m_made->done && m_made->icon.isNull();
            break;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    struct Made
    {
        // An icon can outlive the library; the pointer is null by then and preview() returns an
        // empty icon.
        QPointer<Library> library;
        QUuid uuid;
        QSize size;
        QIcon icon;
        bool done;
    };

    const QIcon &preview()
    {
        Made &made = *m_made;
        if (!made.done) {
            // Set before the attempt, so a preview that comes out null is not tried again at every
            // paint.
            made.done = true;
            if (made.library)
                made.icon = made.library->makePreview(made.uuid);
        }
        return made.icon;
    }

    std::shared_ptr<Made> m_made;
};

} // namespace

Library::Library(QObject *parent) : QObject(parent) {}

Library::~Library() = default;

void Library::addTemplate(Entry entry)
{
    if (!entry.factory)
        return;
    const bool present =
        std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.uuid == entry.uuid; });
    if (present)
        return;
    // The new row is the old size: with 3 entries it is row 3. The first signal must precede the
    // change, because LibraryModel calls beginInsertRows() from it.
    const index_t position = index_t(m_entries.size());
    emit aboutToAddPresetTemplate(position);
    m_entries.push_back(std::move(entry));
    emit addedPresetTemplate(position);
}

// The reference points into m_entries, so adding or removing a template can invalidate it; copy
// the icon to keep it.
const QIcon &Library::icon(size_t row)
{
    static const QIcon none;
    if (row >= m_entries.size())
        return none;
    Entry &entry = m_entries[row];
    if (!entry.iconMade) {
        entry.iconMade = true;
        // The engine gets the uuid rather than the row, since rows shift when an earlier entry is
        // removed.
        entry.icon = entry.squarePreview ? QIcon(new LibraryPreviewEngine(this, entry.uuid, iconSize()))
                                         : makePreview(entry.uuid);
    }
    return entry.icon;
}

QIcon Library::makePreview(const QUuid &uuid)
{
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.uuid == uuid; });
    if (it == m_entries.end())
        return QIcon();
    std::unique_ptr<AbstractPresetTemplate> preset = it->factory->create(*this);
    if (!preset)
        return QIcon();
    ContentParameters content;
    preset->apply(content);
    return preset->preview(content, iconSize());
}

void Library::removeTemplate(const QUuid &uuid)
{
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.uuid == uuid; });
    if (it == m_entries.end())
        return;
    const index_t position = index_t(it - m_entries.begin());
    emit aboutToRemovePresetTemplate(position);
    m_entries.erase(it);
    emit removedPresetTemplate(position);
}

quint16 Library::indexOf(const QUuid &uuid) const
{
    for (const Entry &e : m_entries)
        if (e.uuid == uuid)
            return e.index;
    return 0xFFFF;
}

std::unique_ptr<AbstractPresetTemplate> Library::createTemplate(int index)
{
    const quint16 wanted = quint16(index & 0xFFFF);
    for (const Entry &e : m_entries)
        if (e.index == wanted)
            return e.factory->create(*this);
    return nullptr;
}

void Library::clearIndices()
{
    for (Entry &e : m_entries)
        e.index = 0xFFFF;
}

// Entries missing from the map keep the index they had, so clearIndices() has to run first when
// old ones must not survive.
void Library::assignIndices(const QMap<QUuid, quint16> &indexes)
{
    for (Entry &e : m_entries) {
        auto it = indexes.constFind(e.uuid);
        if (it != indexes.constEnd())
            e.index = *it;
    }
}

QStringList Library::allTags() const
{
    QStringList tags;
    for (const Entry &e : m_entries)
        tags += e.factory->tags();
    // unique() drops only neighbouring duplicates, so the sort has to come first: wash, Beam, wash
    // becomes Beam, wash, wash and then Beam, wash.
    tags.sort(Qt::CaseSensitive);
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

} // namespace PresetTemplates
