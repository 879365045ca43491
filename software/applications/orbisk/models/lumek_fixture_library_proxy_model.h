#pragma once

// The fixture library narrowed to the model classes the application offers
// for new fixtures.

#include "orbisk/fixture_library/fixture_library_sort_filter_model.h"

#include <QList>

class GuiFeatures;

class LumekFixtureLibraryProxyModel : public FixtureLibrarySortFilterModel
{
    Q_OBJECT
public:
    static constexpr int DaliFeature = 5;
    static constexpr int DaliFixtureClass = 9;

    LumekFixtureLibraryProxyModel(QAbstractItemModel *source, const QList<int> &allowedClasses,
                                  QObject *parent = nullptr);
    // Plain, single-cell and multi-cell fixtures, and DALI ones while the
    // project shows DALI.
    LumekFixtureLibraryProxyModel(QAbstractItemModel *source, const GuiFeatures &features, QObject *parent = nullptr);

    static QList<int> classesFor(const GuiFeatures &features);
    const QList<int> &allowedClasses() const { return m_allowed; }

private:
    QList<int> m_allowed;
};
