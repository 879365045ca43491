#pragma once

// The newer releases of the program: a list to choose from and one
// release's notes with its download link.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/util/software_version.h"

#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <vector>

class LumekAppEngine;
class OnlineNotificationMonitor;
class QLabel;

// A version passed as one number: its four bytes, the first highest.
quint32 packSoftwareVersion(const SoftwareVersion &version);
SoftwareVersion unpackSoftwareVersion(quint32 packed);

// The product the releases are of, as their pages name it.
QString releaseProductName(LumekAppEngine *engine);

// The releases the program's notification monitor holds.
struct SoftwareReleaseList
{
    std::vector<SoftwareVersion> versions;
    std::function<QString(const SoftwareVersion &)> notes;
    std::function<QUrl(const SoftwareVersion &)> downloadUrl;

    static SoftwareReleaseList fromEngine(LumekAppEngine *engine);
    static SoftwareReleaseList fromMonitor(const OnlineNotificationMonitor *monitor);
};

class AvailableSoftwareReleasesPage : public HelperMenuPage
{
    Q_OBJECT
public:
    AvailableSoftwareReleasesPage(QWidget *wizard, const SoftwareReleaseList &releases, const QString &productName);

    void retranslateUi() override;

private:
    QString m_productName;
};

// The feed's notes are shown as they come, but nothing they name is fetched
// and no link in them is followed.
class ReleaseNotesBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit ReleaseNotesBrowser(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

class SoftwareReleaseDetailsPage : public HelperPage
{
    Q_OBJECT
public:
    SoftwareReleaseDetailsPage(QWidget *wizard, const SoftwareReleaseList &releases);

    void retranslateUi() override { refresh(); }
    void setRelease(const SoftwareVersion &version);
    void refresh();

    QLabel *titleLabel() const { return m_title; }
    QLabel *linkLabel() const { return m_link; }
    QTextBrowser *notesBrowser() const { return m_notes; }
    SoftwareVersion release() const { return m_version; }

    // Only an https address is offered for download.
    static QString downloadLinkHtml(const QUrl &url);

private:
    SoftwareReleaseList m_releases;
    SoftwareVersion m_version;
    QLabel *m_title;
    QLabel *m_downloadCaption;
    QLabel *m_link;
    QLabel *m_notesCaption;
    ReleaseNotesBrowser *m_notes;
};
