/*
 * Builds rich-text pages on demand and keeps them for later calls. The base class decides when to
 * load and shows the wait cursor, while the derived classes fill the document they are handed,
 * from one HTML file or from two texts merged into a template.
 */
#include "orbisk/shell/lazily_loaded_document.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QUrl>

namespace {

// The wait cursor for the life of a load, also when loading throws.
class LazyDocumentWaitCursor
{
public:
    LazyDocumentWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~LazyDocumentWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore a
    // second time.
    LazyDocumentWaitCursor(const LazyDocumentWaitCursor &) = delete;
    LazyDocumentWaitCursor &operator=(const LazyDocumentWaitCursor &) = delete;
};

} // namespace

QTextDocument *LazilyLoadedDocument::document()
{
    if (m_document.isEmpty()) {
        LazyDocumentWaitCursor waiting;
        m_document.clear();
        load(&m_document);
    }
    return &m_document;
}

void LazilyLoadedDocument::reload()
{
    m_document.clear();
    // Relies on document() finding the page empty and loading it. The QTextDocument object stays
    // the same, so pointers handed out earlier remain valid.
    document();
}

bool LazilyLoadedHtmlDocumentFromFile::isAvailable() const { return QFileInfo::exists(m_path); }

void LazilyLoadedHtmlDocumentFromFile::load(QTextDocument *document)
{
    QFile file(m_path);
    // Returning with the document still empty lets the next document() call try the file again.
    if (!file.open(QIODevice::ReadOnly))
        return;
    document->setHtml(QString::fromUtf8(file.readAll()));
}

LicenceDocument::LicenceDocument(const QString &buildDate, const QString &eulaPath, const QString &licencesPath)
    : m_buildDate(buildDate), m_eulaPath(eulaPath), m_licencesPath(licencesPath)
{
}

void LicenceDocument::load(QTextDocument *document)
{
    QString sheet = QStringLiteral("DIV { margin-bottom: 10px; } PRE { white-space: pre-wrap } H3 { color: $H3_COLOUR }");
    sheet.replace(QLatin1String("$H3_COLOUR"), QApplication::palette().color(QPalette::Link).name());
    // Has to be added before setHtml, which looks up format.css while parsing.
    document->addResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("format.css")), sheet);

    QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"format.css\"/>"
                                  "</head><body><div>$EULA</div><div>$LICENSE</div></body></html>");
    QFile eula(m_eulaPath);
    if (eula.open(QIODevice::ReadOnly)) {
        QByteArray bytes = eula.readAll();
        // The build date must end in the year: "Mar 14 2031" gives "2031".
        bytes.replace("$YEAR", m_buildDate.right(4).toUtf8());
        // HTML folds plain line breaks into spaces, so they become explicit tags.
        bytes.replace("\r\n", "<br/>");
        html.replace(QLatin1String("$EULA"), QString::fromUtf8(bytes));
    }
    QFile licences(m_licencesPath);
    if (licences.open(QIODevice::ReadOnly)) {
        QByteArray bytes = licences.readAll();
        bytes.replace("\r\n", "<br/>");
        html.replace(QLatin1String("$LICENSE"), QString::fromUtf8(bytes));
    }
    document->setHtml(html);
}
