#pragma once

// The two notes pages installed beside the program: what is new in this
// version, and the release notes. The about and notification wizards share
// them; the release notes are announced once when they are installed.

#include "orbisk/shell/lazily_loaded_document.h"

class AnnouncementDatabase;

class AboutDocuments
{
    Q_DECLARE_TR_FUNCTIONS(AboutDocuments)

public:
    explicit AboutDocuments(AnnouncementDatabase *announcements);

    void retranslate();

    // An empty file, or a folder of that name, is no page to read.
    static bool hasContent(const QString &path);
    // "M.m" of the running version.
    static QString shortVersion();

    LazilyLoadedHtmlDocumentFromFile *whatsNew() { return &m_whatsNew; }
    LazilyLoadedHtmlDocumentFromFile *releaseNotes() { return &m_releaseNotes; }
    bool hasWhatsNew() const { return hasContent(m_whatsNew.path()); }
    bool hasReleaseNotes() const { return hasContent(m_releaseNotes.path()); }
    QString readMePath() const { return m_releaseNotes.path(); }
    QString newFeaturesPath() const { return m_whatsNew.path(); }

private:
    LazilyLoadedHtmlDocumentFromFile m_whatsNew;
    LazilyLoadedHtmlDocumentFromFile m_releaseNotes;
};
