/*
 * Declares a flat list model of suggestions and the proxy that sorts it. The model owns the
 * suggestions, refers to the engine and the walkthrough library without owning them, and is filled
 * between loadProject() and unloadProject(). Views see the rows through the roles below, and the
 * proxy needs nothing but StateRole.
 */
#pragma once

#include "lx_engine/appengine/gui_features_manager.h"

#include "lx_objects/onboarding_state.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QUuid>

#include <memory>
#include <vector>

class LumekAppEngine;
class Suggestion;
class WalkthroughLibrary;

// The numbers are the sort order: SuggestionSortModel puts the lower value first.
enum SuggestionState : qint32
{
    SuggestionOpen = 0,
    SuggestionDone = 1,
    SuggestionIgnored = 3,
};
// Lets the state travel in a QVariant, as data() returns it and lessThan() reads it.
Q_DECLARE_METATYPE(SuggestionState)

// The first steps suggested for the open project, each open, done or ignored.
class SuggestionLibrary : public QAbstractListModel, public GuiFeatureListener
{
    Q_OBJECT
public:
    enum Role
    {
        // Above Qt::UserRole, which is 256, so no role collides with Qt's own.
        UuidRole = 257,
        DescriptionRole = 258,
        StateRole = 259,
        IgnoredLocallyRole = 260,
        IgnoredInProjectRole = 261,
        DoneInProjectRole = 262,
        WalkthroughRole = 263,
    };
    static constexpr int TagsFeature = 42;
    static constexpr int SchedulingFeature = 43;

    // Can be moved but not copied, because it owns its suggestion.
    struct Entry
    {
        std::unique_ptr<Suggestion> suggestion;
        // Kept in the versioned settings; the two flags below come from the project's onboarding
        // state.
        bool ignoredLocally = false;
        bool ignoredInProject = false;
        bool doneInProject = false;
    };

    explicit SuggestionLibrary(LumekAppEngine *engine);
    ~SuggestionLibrary() override;

    static QString settingsKey(const QUuid &suggestion);

    void loadProject();
    void unloadProject();
    void reloadOnboardingState();
    void updateIcons();
    void setIgnoredLocally(const QUuid &suggestion, bool ignored);
    bool setSuggestionDone(const QUuid &suggestion, bool done);
    bool setSuggestionIgnored(const QUuid &suggestion, bool ignored);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    SuggestionState suggestionState(const Entry &entry) const;
    // Null outside the rows.
    Suggestion *suggestionAt(int row) const;
    void featuresChanged() override;

private:
    void populate();
    void clearEntries();
    // Defined in the source file, so it can be used only there.
    template <class T, class... Args> void addSuggestion(Args &&...args);
    void onWalkthroughsChanged();
    void takeOnboardingState();

    LumekAppEngine *m_engine;
    // May be null; no walkthrough is then offered.
    WalkthroughLibrary *m_walkthroughs;
    // Null while no project is open.
    Archive::ObjectPtr<OnboardingState> m_onboarding;
    // The position in the vector is the model row.
    std::vector<Entry> m_entries;
    VersionedSettings m_settings;
    QIcon m_doneIcon;
    QIcon m_ignoredIcon;
};

// Open rows first, then done, then ignored; equal states keep their order.
class SuggestionSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SuggestionSortModel(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
