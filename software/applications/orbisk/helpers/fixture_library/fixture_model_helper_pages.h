/*
 * The pages are wired together through objects handed in by pointer, not through each other. The
 * start page, the library lists and the download page each hold a pointer to the selection model,
 * while the online page and the download page both keep a pointer to one kind of download list.
 * The generic and search pages share a base class that holds the library, the selection and the
 * item model.
 */
#pragma once

// The pages on which a wizard's fixture types are chosen: where to look,
// the generic types, a search of the library, and the online library with
// its download.

#include "orbisk/widgets/util/helper/helper_progress_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/fixture_model_key.h"

#include <QList>

class FixtureLibrary;
class FixtureModelHelperModel;
class GuiFeatures;
class OnlineFixtureLibrary;
class OnlineFixtureLibraryModel;
class QLineEdit;
class QStandardItemModel;

using OnlineDownloadList = QList<FixtureModelKey>;

class FixtureModelHelperStartPage : public HelperMenuPage
{
    Q_OBJECT

public:
    // The numbers are written out, so reordering the names does not change their values.
    enum Option { GenericTypes = 0, Search = 1, Online = 2 };

    FixtureModelHelperStartPage(QWidget *wizard, FixtureModelHelperModel *selection);
    void retranslateUi() override;

signals:
    void activated(int choice);

private:
    FixtureModelHelperModel *m_selection;
};

// A checked list of library types; ticking one adds it to the selection.
class FixtureModelHelperListPage : public HelperListPage
{
    Q_OBJECT

public:
    // genericOnly has no default, so each derived constructor has to decide it; the two derived
    // pages do not offer it to their own callers.
    FixtureModelHelperListPage(QWidget *wizard, const FixtureLibrary *library, const GuiFeatures *features,
                               FixtureModelHelperModel *selection, bool genericOnly);

    QStandardItemModel *typesModel() const { return m_types; }
    // The row of a type, -1 when it is not listed.
    int rowOf(const FixtureModelKey &key) const;
    void entered() override;

protected:
    // Protected because the text to filter by can belong to a derived page, as the search field
    // does.
    void fill(const QString &filter);

private:
    // Const, so through this pointer a list page can only read the library; the download page
    // takes a non-const one.
    const FixtureLibrary *m_library;
    FixtureModelHelperModel *m_selection;
    QStandardItemModel *m_types;
    bool m_genericOnly;
};

class FixtureModelHelperGenericTypesPage : public FixtureModelHelperListPage
{
    Q_OBJECT

public:
    FixtureModelHelperGenericTypesPage(QWidget *wizard, const FixtureLibrary *library, const GuiFeatures *features,
                                       FixtureModelHelperModel *selection);
    void retranslateUi() override;
};

class FixtureModelHelperSearchPage : public FixtureModelHelperListPage
{
    Q_OBJECT

public:
    FixtureModelHelperSearchPage(QWidget *wizard, const FixtureLibrary *library, const GuiFeatures *features,
                                 FixtureModelHelperModel *selection);
    void retranslateUi() override;
    QLineEdit *searchField() const { return m_search; }

private:
    QLineEdit *m_search;
};

class FixtureModelHelperOnlinePage : public HelperListPage
{
    Q_OBJECT

public:
    FixtureModelHelperOnlinePage(QWidget *wizard, OnlineFixtureLibraryModel *online, const GuiFeatures *features,
                                 OnlineDownloadList *downloads);
    void retranslateUi() override;

private:
    // Not a copy, so the list must stay alive while the page uses it. A QList sends no change
    // signal: a reader sees new entries only by looking again.
    OnlineDownloadList *m_downloads;
};

class FixtureModelHelperOnlineDownloadPage : public AbstractHelperProgressPage
{
    Q_OBJECT

public:
    FixtureModelHelperOnlineDownloadPage(QWidget *wizard, OnlineFixtureLibraryModel *online,
                                         OnlineDownloadList *downloads, FixtureLibrary *library,
                                         OnlineFixtureLibrary *onlineLibrary, FixtureModelHelperModel *selection);
    void run(ProgressHandler &progress) override;
    void entered() override;

private:
    OnlineDownloadList *m_downloads;
    FixtureModelHelperModel *m_selection;
};
