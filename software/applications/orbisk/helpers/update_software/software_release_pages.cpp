/*
 * Shows which software releases are available and the details of one of them. A release list takes
 * its versions from the notification monitor at once, and its two functions ask the monitor for
 * notes and download address when called. The menu page stores each version as a packed number in
 * its item, and the details page fills itself through setRelease(). Notes are shown without
 * following links, and the download link is built for https addresses alone.
 */
#include "orbisk/helpers/update_software/software_release_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lumek_style/lumek_style.h"

#include "lx_objects/flavour_definition.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

QString releaseProductName(LumekAppEngine *engine)
{
    if (engine && engine->flavour())
        return engine->flavour()->productName();
    return QGuiApplication::applicationDisplayName();
}

quint32 packSoftwareVersion(const SoftwareVersion &version)
{
    return (quint32(version.major) << 24) | (quint32(version.minor) << 16) | (quint32(version.build) << 8) |
           quint32(version.release);
}

SoftwareVersion unpackSoftwareVersion(quint32 packed)
{
    // The casts keep the low byte of each shift: 0x020F0307 shifted by 16 is 0x020F, which leaves
    // 15 as the minor.
    return SoftwareVersion(quint8(packed >> 24), quint8(packed >> 16), quint8(packed >> 8), quint8(packed));
}

SoftwareReleaseList SoftwareReleaseList::fromEngine(LumekAppEngine *engine)
{
    return fromMonitor(engine ? engine->onlineNotificationMonitor() : nullptr);
}

SoftwareReleaseList SoftwareReleaseList::fromMonitor(const OnlineNotificationMonitor *monitor)
{
    SoftwareReleaseList list;
    // Without a monitor the list has no versions and both functions stay unset, so callers must
    // test them before a call.
    if (!monitor)
        return list;
    list.versions = monitor->releases();
    // Both functions hold the bare monitor pointer, so the monitor must outlive each copy of the
    // list, including the one in the details page.
    list.notes = [monitor](const SoftwareVersion &version) { return monitor->releaseNotes(version); };
    list.downloadUrl = [monitor](const SoftwareVersion &version) { return monitor->downloadUrl(version); };
    return list;
}

AvailableSoftwareReleasesPage::AvailableSoftwareReleasesPage(QWidget *wizard, const SoftwareReleaseList &releases,
                                                             const QString &productName)
    : HelperMenuPage(wizard), m_productName(productName)
{
    QList<HelperMenuItem> items;
    for (const SoftwareVersion &version : releases.versions)
        items.append({version.toString(false), QString(), 0, QVariant(packSoftwareVersion(version))});
    // The items carry all this page needs from the list; unpackSoftwareVersion() turns an item's
    // number back into its version.
    setItems(items);
}

void AvailableSoftwareReleasesPage::retranslateUi()
{
    setTitle(QCoreApplication::translate("HelperMenuPage", "There are new releases of %1").arg(m_productName));
    setSubtitle(QCoreApplication::translate("HelperMenuPage", "The following versions are available:"));
}

ReleaseNotesBrowser::ReleaseNotesBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// An invalid QVariant means that nothing was found, so this widget supplies no image or style
// sheet that the notes' HTML may name.
QVariant ReleaseNotesBrowser::loadResource(int, const QUrl &)
{
    return QVariant();
}

SoftwareReleaseDetailsPage::SoftwareReleaseDetailsPage(QWidget *wizard, const SoftwareReleaseList &releases)
    : HelperPage(wizard), m_releases(releases), m_title(new QLabel(this)), m_downloadCaption(new QLabel(this)),
      m_link(new QLabel(this)), m_notesCaption(new QLabel(this)), m_notes(new ReleaseNotesBrowser(this))
{
    m_title->setFont(LumekStyle::titleFont());
    m_title->setAlignment(Qt::AlignCenter);
    m_downloadCaption->setFont(LumekStyle::bodyFont());
    m_notesCaption->setFont(LumekStyle::bodyFont());
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // Followed here rather than by the label, so that only web links open.
    m_link->setOpenExternalLinks(false);
    connect(m_link, &QLabel::linkActivated, this, [](const QString &link) {
        const QUrl url(link);
        // QUrl stores the scheme in lower case, so a link written in capitals passes this
        // comparison too.
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    });
    m_notes->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_notes->palette();
    // The transparent base colour lets the page's background show through behind the notes.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_notes->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_downloadCaption);
    layout->addWidget(m_link);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_notesCaption);
    layout->addWidget(m_notes, 1);
}

QString SoftwareReleaseDetailsPage::downloadLinkHtml(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    // The address is percent-encoded first and then escaped for HTML, so the ampersand in x=1&y=2
    // cannot be read as the start of an entity. One arg() call fills both places; a second call
    // could take an encoded %20 for a placeholder.
    const QString text = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(text);
}

void SoftwareReleaseDetailsPage::setRelease(const SoftwareVersion &version)
{
    // Stored before refresh(), which builds the title from m_version.
    m_version = version;
    refresh();
    m_notes->setHtml(m_releases.notes ? m_releases.notes(version) : QString());
    // An unset function gives an empty QUrl, for which downloadLinkHtml() returns an empty string,
    // so the label shows no link.
    m_link->setText(downloadLinkHtml(m_releases.downloadUrl ? m_releases.downloadUrl(version) : QUrl()));
}

// Renews the captions and the version in the title; notes and link do not depend on the language
// and stay as setRelease() left them.
void SoftwareReleaseDetailsPage::refresh()
{
    m_title->setText(
        QCoreApplication::translate("HelperPage", "%1 is available to download").arg(m_version.toString(false)));
    m_downloadCaption->setText(QCoreApplication::translate("HelperPage", "Download"));
    m_notesCaption->setText(QCoreApplication::translate("HelperPage", "Release notes"));
}
