#pragma once

#include <QString>
#include <QTextDocument>

// A read-only rich-text page that is built when first shown.
class AbstractDocumentProvider
{
public:
    virtual ~AbstractDocumentProvider() = default;
    virtual QString title() const = 0;
    virtual QTextDocument *document() = 0;
    virtual bool isAvailable() const = 0;

protected:
    virtual void load(QTextDocument *document) = 0;
};

// Loads under the wait cursor while the document is empty, so a page that
// loads empty is tried again next time.
class LazilyLoadedDocument : public AbstractDocumentProvider
{
public:
    QTextDocument *document() override;

private:
    QTextDocument m_document;
};

class LazilyLoadedHtmlDocumentFromFile : public LazilyLoadedDocument
{
public:
    LazilyLoadedHtmlDocumentFromFile(const QString &title, const QString &path) : m_title(title), m_path(path) {}
    QString title() const override { return m_title; }
    bool isAvailable() const override;

protected:
    void load(QTextDocument *document) override;

private:
    QString m_title;
    QString m_path;
};
