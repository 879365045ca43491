/*
 * Declares the wizard that owns the pending fixture selection and the pages that edit it. The
 * selection model and the download list are held by value and passed to pages by pointer, so
 * changes made on one page are there for the next. Page ids drive the navigation, while finish()
 * and cancel() decide what becomes of the selection.
 */
#pragma once

// Chooses the fixture types the project offers (generic, from the local
// library, or downloaded) and commits the choice as one undo step.

#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/fixture_model_key.h"

#include <QList>

class FixtureModelHelperGenericTypesPage;
class FixtureModelHelperOnlineDownloadPage;
class FixtureModelHelperOnlinePage;
class FixtureModelHelperSearchPage;
class FixtureModelHelperStartPage;
class LumekAppEngine;
class OnlineFixtureLibraryModel;

class FixtureModelHelper : public HelperWidget
{
    Q_OBJECT

public:
    // The constructor and currentPageId() use these values as array indexes, and the start page's
    // choice is added to GenericTypesPage. Renumbering or inserting a page means changing those
    // places too.
    enum Page : HelperPageId
    {
        StartPage = 0,
        GenericTypesPage = 1,
        SearchPage = 2,
        OnlinePage = 3,
        DownloadPage = 4
    };

    explicit FixtureModelHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~FixtureModelHelper() override;

    void retranslateUi() override;
    QString finishButtonText() const override;
    void nextPage(HelperPageId current) override;
    bool cancel() override;
    bool finish() override;

    // Stays owned by the wizard, and changes made through it count as pending choices that
    // finish() will commit.
    FixtureModelHelperModel *model() { return &m_model; }
    OnlineFixtureLibraryModel *onlineModel() const { return m_onlineModel; }
    const QList<FixtureModelKey> &downloadList() const { return m_downloadList; }
    FixtureModelHelperStartPage *startPage() const { return m_startPage; }
    FixtureModelHelperGenericTypesPage *genericTypesPage() const { return m_genericPage; }
    FixtureModelHelperSearchPage *searchPage() const { return m_searchPage; }
    FixtureModelHelperOnlinePage *onlinePage() const { return m_onlinePage; }
    FixtureModelHelperOnlineDownloadPage *downloadPage() const { return m_downloadPage; }

private:
    void onStartPageActivated(const QVariant &option);
    HelperPageId currentPageId() const;

    LumekAppEngine *m_engine;
    FixtureModelHelperModel m_model;
    OnlineFixtureLibraryModel *m_onlineModel;
    // Shared by address with the online page and the download page, so it must live as long as
    // they use it.
    QList<FixtureModelKey> m_downloadList;
    FixtureModelHelperStartPage *m_startPage = nullptr;
    FixtureModelHelperGenericTypesPage *m_genericPage = nullptr;
    FixtureModelHelperSearchPage *m_searchPage = nullptr;
    FixtureModelHelperOnlinePage *m_onlinePage = nullptr;
    FixtureModelHelperOnlineDownloadPage *m_downloadPage = nullptr;
};
