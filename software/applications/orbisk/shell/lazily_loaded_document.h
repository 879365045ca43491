#pragma once

#include <QCoreApplication>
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
    // Builds the document again, as after a palette change.
    void reload();
    bool isLoaded() const { return !m_document.isEmpty(); }

private:
    QTextDocument m_document;
};

class LazilyLoadedHtmlDocumentFromFile : public LazilyLoadedDocument
{
public:
    LazilyLoadedHtmlDocumentFromFile(const QString &title, const QString &path) : m_title(title), m_path(path) {}
    QString title() const override { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString path() const { return m_path; }
    bool isAvailable() const override;

protected:
    void load(QTextDocument *document) override;

private:
    QString m_title;
    QString m_path;
};

// The licence page of the about dialog: the end-user licence and the
// licences of the sources the program carries, from two text resources, with
// headings in the palette's link colour. The resource paths are settings so
// that a test can point them at files.
class LicenceDocument : public LazilyLoadedDocument
{
    Q_DECLARE_TR_FUNCTIONS(LicenceDocument)

public:
    explicit LicenceDocument(const QString &buildDate, const QString &eulaPath = QStringLiteral(":/eula.txt"),
                             const QString &licencesPath = QStringLiteral(":/source_licenses.txt"));
    QString title() const override { return tr("Licences"); }
    bool isAvailable() const override { return true; }

protected:
    void load(QTextDocument *document) override;

private:
    QString m_buildDate;
    QString m_eulaPath;
    QString m_licencesPath;
};
