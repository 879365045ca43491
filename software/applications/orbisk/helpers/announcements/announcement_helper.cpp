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
    ReleaseNotesId = 3
};

} // namespace

AnnouncementInboxItemDelegate::AnnouncementInboxItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
    setSubtitleRole(AnnouncementModel::TextRole);
}

void AnnouncementInboxItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (!index.data(AnnouncementModel::ReadRole).toBool())
        card.titleFont.setWeight(BoldWeight);
}

AnnouncementInboxPage::AnnouncementInboxPage(LumekAppEngine *engine, QWidget *wizard)
    : HelperListPage(wizard), m_proxy(new QSortFilterProxyModel(this))
{
    m_proxy->setSourceModel(engine->announcementDatabase()->model());
    m_proxy->setSortRole(AnnouncementModel::TimestampRole);
    m_proxy->setDynamicSortFilter(true);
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

void AnnouncementHelper::open(const QModelIndex &index)
{
    AnnouncementDatabase *database = m_engine->announcementDatabase();
    const QVariant value = index.data(AnnouncementModel::KeyRole);
    const Announcement::Key key = value.canConvert<Announcement::Key>() ? value.value<Announcement::Key>()
                                                                       : Announcement::Key();
    const Announcement *announcement = database->announcement(key);
    if (!announcement)
        return;
    if (announcement->uuid() == ReleaseNotesAnnouncement::Uuid && m_engine->aboutDocuments()) {
        if (!m_releaseNotes) {
            m_releaseNotes = new HelperDocumentPage(this, m_engine->aboutDocuments()->releaseNotes());
            m_releaseNotes->setButtonMask(HelperButton::Back | HelperButton::Finish);
            addPage(ReleaseNotesId, m_releaseNotes);
        }
        setCurrentPage(ReleaseNotesId);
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
