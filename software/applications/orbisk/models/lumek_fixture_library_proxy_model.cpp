/*
 * Limits the fixture library to a list of allowed classes, set as a filter on the base model at
 * construction together with the one-channel-group flag. The list is worked out from the features
 * once, so a later change of feature does not alter an existing model.
 */
#include "orbisk/models/lumek_fixture_library_proxy_model.h"

#include "lx_objects/gui_features.h"

LumekFixtureLibraryProxyModel::LumekFixtureLibraryProxyModel(QAbstractItemModel *source,
                                                             const QList<int> &allowedClasses, QObject *parent)
    : FixtureLibrarySortFilterModel(source, parent), m_allowed(allowedClasses)
{
    setClasses(m_allowed);
    setFilterFlags(OneChannelGroupOnly, true);
}

LumekFixtureLibraryProxyModel::LumekFixtureLibraryProxyModel(QAbstractItemModel *source, const GuiFeatures &features,
                                                             QObject *parent)
    : LumekFixtureLibraryProxyModel(source, classesFor(features), parent)
{
}

// Static because the delegating constructor calls it before the object exists. With the DALI
// feature on, the result is 1, 4, 3, 9.
QList<int> LumekFixtureLibraryProxyModel::classesFor(const GuiFeatures &features)
{
    QList<int> classes{1, 4, 3};
    if (features.getFeature(DaliFeature) != 0)
        classes.append(DaliFixtureClass);
    return classes;
}
