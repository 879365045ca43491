/*
 * Holds the project-wide settings as one archive object with open fields, and offers the name,
 * author and notes together as a ProjectProfile value. The member initialisers double as the
 * values for files written before a field existed, because read leaves such fields alone.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/layout_properties.h"
#include "lx_objects/location_data.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

// The project-wide settings: profile, site and time zone, formats, units,
// plan canvas and cloud site.
// The project's name, author and notes, as one value of the project.
struct ProjectProfile
{
    QString name;
    QString author;
    QString notes;

    bool operator==(const ProjectProfile &o) const
    {
        return name == o.name && author == o.author && notes == o.notes;
    }
    bool operator!=(const ProjectProfile &o) const { return !(*this == o); }
};

class ProjectProperties : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 101;
    static constexpr quint32 OBJECT_ID = 0;

    // The numbers are stored in files through lengthUnit and also index the table in
    // lengthUnitName, so new units belong at the end, in both places.
    enum LengthUnit : quint16
    {
        None,
        Millimeters,
        Centimeters,
        Meters,
        Feet,
        Inches
    };

    QString fileName;
    QString projectName;
    QString author;
    QString notes;
    // A fresh object reading a version 79 file keeps this 2, as the field is read from version 80
    // on.
    quint32 resourceFlags = 2;
    quint32 secondaryFlags = 0;
    LocationData location;
    LocaleData locale;
    quint32 networkPrimaryController = 0xFFFFFFFF;
    quint32 auxiliaryValue = 0;
    bool timelineAudioEnabled = false;
    qint32 playbackSetting = 0;
    QString textTimeFormat = QStringLiteral("%X");
    QString textDateFormat = QStringLiteral("%x");
    quint32 colourA = 0xFFFF0000;
    quint32 colourB = 0xFF0000FF;
    // Files before version 300 carry no unit and so come up in centimetres on a fresh object.
    quint16 lengthUnit = Centimeters;
    quint16 scriptApiLevel = 0;
    QString cloudOriginDomain;
    QString cloudApiHost;
    QString cloudSiteName;
    QString cloudSiteId;
    LayoutProperties canvas;

    // Name and author stay on one line; notes keep their line breaks.
    void setProfile(const QString &name, const QString &author, const QString &notes);
    // Goes through the three-string overload so that the line folding applies here too.
    void setProfile(const ProjectProfile &profile) { setProfile(profile.name, profile.author, profile.notes); }
    // Returns the stored text, which can differ from what was set: a name given as "A\r\nB" no
    // longer compares equal.
    ProjectProfile profile() const { return {projectName, author, notes}; }
    // The site id alone decides; a site name or host without an id does not count as a link.
    bool isLinkedToCloudSite() const { return !cloudSiteId.isEmpty(); }
    void setLengthUnit(quint16 unit) { lengthUnit = unit; }
    void setLocation(const LocationData &site) { location = site; }
    void setLocale(const LocaleData &formats) { locale = formats; }

    static QString lengthUnitName(quint16 unit);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    ProjectProperties *clone() const override { return cloneWithoutId(*this); }
};

template <> struct Archive::ArrayOf<ProjectProperties>
{
    static constexpr ArrayId value = 0;
};
