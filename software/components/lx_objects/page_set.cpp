/*
 * Streams the page lists of a touch station, repairs what older stream versions lack, and answers
 * questions about the default page and the welcome images. read works in two stages: it first
 * consumes the fields its stream version contains, then applies the repairs, whose order matters.
 * write emits just the newest layout, so the two match field by field only for current versions.
 */
#include "lx_objects/page_set.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::MAP_TAG;

void readPageList(InStream &in, PageSet::PageList &pages)
{
    pages.clear();
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, "page entries");
    for (quint32 i = 0; i < count; ++i) {
        PageSet::PageEntry entry;
        in >> entry.type;
        // Streams before version 371 hold only the type, so options stays 0 for them.
        if (in.version() >= 371)
            in >> entry.options;
        pages.append(entry);
    }
    in.endTag(VECTOR_TAG);
}

void writePageList(OutStream &out, const PageSet::PageList &pages)
{
    out.beginTag(VECTOR_TAG, true);
    out << quint32(pages.size());
    for (const PageSet::PageEntry &entry : pages)
        out << entry.type << entry.options;
    out.endTag(VECTOR_TAG);
}

} // namespace

QString PageSet::welcomeText()
{
    // Translated at the moment of the call. Callers store the result as zone text, so a later
    // language change does not alter it.
    return QCoreApplication::translate("Touch", "Welcome");
}

PageSet::PageSet()
{
    // A new set already offers the welcome page, the same state read restores for old streams.
    projectPages.append({Touch::Welcome, 0});
    welcome.zoneA = {Touch::TextAndTime, welcomeText()};
}

// Project pages are searched first, whatever space the default page names; the space's own list
// counts only if they lack the type.
void PageSet::validateDefaultPage()
{
    if (defaultPage.isNoPage())
        return;
    const auto offers = [this](const PageList &pages) {
        for (const PageEntry &entry : pages)
            if (entry.type == defaultPage.pageType)
                return true;
        return false;
    };
    if (offers(projectPages))
        return;
    // find is used because operator[] would add an empty page list for an unknown space.
    const auto space = spacePages.find(defaultPage.spaceId);
    if (space != spacePages.end() && offers(space->second))
        return;
    defaultPage = PageIdentifier();
}

std::map<quint8, QString> PageSet::imageZonePaths() const
{
    std::map<quint8, QString> paths;
    if (welcome.zoneA.mode == Touch::Image)
        paths[0] = welcome.zoneA.data.toString();
    if (welcome.zoneB.mode == Touch::Image)
        paths[1] = welcome.zoneB.data.toString();
    return paths;
}

void PageSet::read(InStream &in)
{
    const quint16 v = in.version();
    spacePages.clear();
    in.beginTag(MAP_TAG);
    const quint32 spaces = StreamCount::read(in, "space pages");
    for (quint32 i = 0; i < spaces; ++i) {
        const quint32 spaceId = readStreamValue<quint32>(in);
        // readPageList clears its target, so if a space id occurs twice the later list replaces
        // the earlier one.
        readPageList(in, spacePages[spaceId]);
    }
    in.endTag(MAP_TAG);
    readPageList(in, projectPages);

    // The values are dropped, but they must be consumed to reach the next field. A version 432
    // stream has this list and the default page, but no welcome settings.
    if (v < 433) {
        in.beginTag(VECTOR_TAG);
        const quint32 count = StreamCount::read(in, "obsolete page list");
        for (quint32 i = 0; i < count; ++i)
            readStreamValue<quint32>(in);
        in.endTag(VECTOR_TAG);
    }
    if (v >= 431) {
        in.beginTag(PageIdentifier::TYPE_CODE);
        defaultPage.read(in);
        in.endTag(PageIdentifier::TYPE_CODE);
    }
    if (v >= 443) {
        in.beginTag(WelcomePageSettings::TYPE_CODE);
        welcome.read(in);
        in.endTag(WelcomePageSettings::TYPE_CODE);
    }

    // Lists without options are discarded after reading. This must precede the welcome check
    // below, so that a version 370 stream ends up with exactly one project page, Welcome.
    if (v < 371) {
        spacePages.clear();
        projectPages.clear();
    }
    if (v < 442) {
        const bool hasWelcome = std::any_of(projectPages.cbegin(), projectPages.cend(),
                                            [](const PageEntry &e) { return e.type == Touch::Welcome; });
        if (!hasWelcome)
            projectPages.append({Touch::Welcome, 0});
    }
    // Only an unused zone A gets the greeting; a zone with any other mode keeps its content.
    if (v < 464 && welcome.zoneA.mode == Touch::Nothing)
        welcome.zoneA = {Touch::TextAndTime, welcomeText()};
}

void PageSet::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(spacePages.size());
    for (const auto &space : spacePages) {
        out << space.first;
        writePageList(out, space.second);
    }
    out.endTag(MAP_TAG);
    writePageList(out, projectPages);
    out.beginTag(PageIdentifier::TYPE_CODE, false);
    defaultPage.write(out);
    out.endTag(PageIdentifier::TYPE_CODE);
    out.beginTag(WelcomePageSettings::TYPE_CODE, true);
    welcome.write(out);
    out.endTag(WelcomePageSettings::TYPE_CODE);
}
