#pragma once

#include "lx_objects/station_records.h"
#include "lx_objects/touch_types.h"

#include <QList>
#include <QString>

#include <map>

class InStream;
class OutStream;

// The pages a touch station shows: per space, for the whole project, the
// first page and the welcome page.
struct PageSet
{
    static constexpr quint32 TYPE_CODE = 453;

    struct PageEntry
    {
        quint8 type = Touch::Invalid;
        quint32 options = 0;
        bool operator==(const PageEntry &o) const { return type == o.type && options == o.options; }
    };
    using PageList = QList<PageEntry>;

    PageSet();

    std::map<quint32, PageList> spacePages;
    PageList projectPages;
    PageIdentifier defaultPage;
    WelcomePageSettings welcome;

    // A default page that neither the project pages nor its space's pages
    // offer becomes the no-page value.
    void validateDefaultPage();

    // Zone index (0 zone A, 1 zone B) to the path of each zone showing an image.
    std::map<quint8, QString> imageZonePaths() const;

    // The fields inside tag 453, with the repairs of older streams.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const PageSet &o) const
    {
        return spacePages == o.spacePages && projectPages == o.projectPages && defaultPage == o.defaultPage &&
               welcome == o.welcome;
    }

    static QString welcomeText();
};
