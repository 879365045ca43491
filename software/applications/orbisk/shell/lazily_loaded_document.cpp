#include "orbisk/shell/lazily_loaded_document.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// The wait cursor for the life of a load, also when loading throws.
class LazyDocumentWaitCursor
{
public:
    LazyDocumentWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~LazyDocumentWaitCursor() { QApplication::restoreOverrideCursor(); }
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

bool LazilyLoadedHtmlDocumentFromFile::isAvailable() const { return QFileInfo::exists(m_path); }

void LazilyLoadedHtmlDocumentFromFile::load(QTextDocument *document)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    document->setHtml(QString::fromUtf8(file.readAll()));
}
