/*
 * Shows the announcements as an inbox and opens the chosen one inside the same wizard. A click
 * travels from the list page to open, which finds the announcement by its key, picks a page by its
 * kind and marks it read. Only the inbox exists from the start; the pages for release notes and
 * software releases are made on first use and kept for later opens. Releases come either from the
 * constructor or, on first need, from the engine.
 */
#include "orbisk/helpers/announcements/announcement_helper.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/about_documents.h"

#include <QCoreApplication>
#include <QListView>
#include <QSortFilterProxyModel>

namespace {

enum InboxPageId : HelperPageId
{
    InboxId = 0,
    ReleasesId = 1,
    ReleaseDetailsId = 2,
    ReleaseNotesId = 3
};

} // namespace

AnnouncementInboxItemDelegate::AnnouncementInboxItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
    setSubtitleRole(AnnouncementModel::TextRole);
}

// Changes only the weight, and only for unread entries. An index without read data converts to
// false and is therefore shown in bold too.
void AnnouncementInboxItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (!index.data(AnnouncementModel::ReadRole).toBool())
        card.titleFont.setWeight(BoldWeight);
}

// Sorting is done in a proxy, so the shared announcement model keeps its own order.
AnnouncementInboxPage::AnnouncementInboxPage(LumekAppEngine *engine, QWidget *wizard)
    : HelperListPage(wizard), m_proxy(new QSortFilterProxyModel(this))
{
    m_proxy->setSourceModel(engine->announcementDatabase()->model());
    m_proxy->setSortRole(AnnouncementModel::TimestampRole);
    m_proxy->setDynamicSortFilter(true);
    // The proxy keeps the source order until sort is called; from then on the dynamic setting
    // places new announcements by timestamp.
    m_proxy->sort(0, Qt::DescendingOrder);
    setModel(m_proxy);
    setItemDelegate(new AnnouncementInboxItemDelegate(this));
}

void AnnouncementInboxPage::retranslateUi() { setTitle(QCoreApplication::translate("HelperListPage", "Inbox")); }

AnnouncementHelper::AnnouncementHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_inbox(new AnnouncementInboxPage(engine, this))
{
    addPage(InboxId, m_inbox);
    m_inbox->setButtonMask(HelperButton::Finish);
    connect(m_inbox, &HelperItemViewPage::clicked, this, &AnnouncementHelper::open);
}

// The flag is needed as well as the list: it lets an empty list count as given, so that
// openReleases does not ask the engine instead.
AnnouncementHelper::AnnouncementHelper(LumekAppEngine *engine, const SoftwareReleaseList &releases, QWidget *parent)
    : AnnouncementHelper(engine, parent)
{
    m_releases = releases;
    m_releasesGiven = true;
}

// Returns the page to show and leaves the switch to the caller. One release goes straight to its
// details; with none or several, such as 0 or 3, the list page is made and shown first.
HelperPageId AnnouncementHelper::openReleases()
{
    using namespace HelperButton;
    if (!m_releaseDetails) {
        // The list as it stands when first opened; later opens reuse the pages.
        if (!m_releasesGiven)
            m_releases = SoftwareReleaseList::fromEngine(m_engine);
        m_releaseDetails = new SoftwareReleaseDetailsPage(this, m_releases);
        m_releaseDetails->setButtonMask(Back | Finish);
        addPage(ReleaseDetailsId, m_releaseDetails);
        if (m_releases.versions.size() == 1) {
            m_releaseDetails->setRelease(m_releases.versions.front());
        } else {
            m_releasesPage = new AvailableSoftwareReleasesPage(this, m_releases, releaseProductName(m_engine));
            m_releasesPage->setButtonMask(Back | Finish);
            addPage(ReleasesId, m_releasesPage);
            // The menu's key is a version packed into an unsigned integer. It is unpacked and set
            // on the details page before that page is shown.
            connect(m_releasesPage, &HelperMenuPage::activated, this, [this](const QVariant &key) {
                m_releaseDetails->setRelease(unpackSoftwareVersion(key.toUInt()));
                setCurrentPage(ReleaseDetailsId);
            });
        }
    }
    // The list page exists only when there was not exactly one release, so its pointer also
    // records which way was chosen on the first open.
    return m_releasesPage ? ReleasesId : ReleaseDetailsId;
}

// Depends on the key alone to find the entry. An index with no usable key falls back to a default
// key, and if the database finds nothing for it, no page changes and nothing is marked read.
void AnnouncementHelper::open(const QModelIndex &index)
{
    AnnouncementDatabase *database = m_engine->announcementDatabase();
    const QVariant value = index.data(AnnouncementModel::KeyRole);
    const Announcement::Key key = value.canConvert<Announcement::Key>() ? value.value<Announcement::Key>()
                                                                       : Announcement::Key();
    const Announcement *announcement = database->announcement(key);
    if (!announcement)
        return;
    // Release notes need the engine's documents. Without them this announcement matches neither
    // branch and is only marked read.
    if (announcement->uuid() == ReleaseNotesAnnouncement::Uuid && m_engine->aboutDocuments()) {
        if (!m_releaseNotes) {
            m_releaseNotes = new HelperDocumentPage(this, m_engine->aboutDocuments()->releaseNotes());
            m_releaseNotes->setButtonMask(HelperButton::Back | HelperButton::Finish);
            addPage(ReleaseNotesId, m_releaseNotes);
        }
        setCurrentPage(ReleaseNotesId);
    } else if (announcement->uuid() == SoftwareReleaseAnnouncement::Uuid) {
        setCurrentPage(openReleases());
    }
    // Other kinds only turn read; the inbox stays.
    database->markRead(key);
}

QString AnnouncementHelper::finishButtonText() const { return QCoreApplication::translate("HelperWidget", "Close"); }

void AnnouncementHelper::retranslateUi()
{
    setHeaderText(QCoreApplication::translate("HelperWidget", "Notifications"));
    HelperWidget::retranslateUi();
}
