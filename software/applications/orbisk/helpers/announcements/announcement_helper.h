#pragma once

// The notifications inbox: every announcement of this run, newest first,
// unread ones in bold; opening one shows its content in the same wizard and
// marks it read. Nothing in the project changes.

#include "orbisk/helpers/update_software/software_release_pages.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

class LumekAppEngine;
class QSortFilterProxyModel;

class AnnouncementInboxItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    static constexpr int BoldWeight = 75;

    explicit AnnouncementInboxItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class AnnouncementInboxPage : public HelperListPage
{
    Q_OBJECT

public:
    AnnouncementInboxPage(LumekAppEngine *engine, QWidget *wizard);
    void retranslateUi() override;

    QSortFilterProxyModel *proxy() const { return m_proxy; }

private:
    QSortFilterProxyModel *m_proxy;
};

class AnnouncementHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit AnnouncementHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    // For tests: the releases given instead of the monitor's.
    AnnouncementHelper(LumekAppEngine *engine, const SoftwareReleaseList &releases, QWidget *parent = nullptr);

    QString finishButtonText() const override;
    void retranslateUi() override;

    AnnouncementInboxPage *inboxPage() const { return m_inbox; }
    HelperDocumentPage *releaseNotesPage() const { return m_releaseNotes; }
    AvailableSoftwareReleasesPage *releasesPage() const { return m_releasesPage; }
    SoftwareReleaseDetailsPage *releaseDetailsPage() const { return m_releaseDetails; }

private:
    void open(const QModelIndex &index);
    HelperPageId openReleases();

    LumekAppEngine *m_engine;
    AnnouncementInboxPage *m_inbox;
    HelperDocumentPage *m_releaseNotes = nullptr;
    SoftwareReleaseList m_releases;
    bool m_releasesGiven = false;
    AvailableSoftwareReleasesPage *m_releasesPage = nullptr;
    SoftwareReleaseDetailsPage *m_releaseDetails = nullptr;
};
