#pragma once

// The product's identity (logos, version, revision, build time, copyright,
// social links) and its three documents: release notes, what's new and the
// licences. Nothing in the project changes.

#include "orbisk/shell/lazily_loaded_document.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include <QObject>
#include <QUrl>

class AboutDocuments;
class CardButton;
class LumekAppEngine;
class QAction;
class QLabel;
class QToolButton;
class SvgView;

class AboutHelperActions : public QObject
{
    Q_OBJECT

public:
    explicit AboutHelperActions(AboutDocuments *documents, QObject *parent = nullptr);
    void retranslate();

    QAction *releaseNotes;
    QAction *whatsNew;
    QAction *licences;
};

class AboutPage : public HelperPage
{
    Q_OBJECT

public:
    AboutPage(AboutHelperActions *actions, QWidget *wizard);

    void retranslateUi() override;
    void updatePalette() override;

    // The outside services' pages in the row's order (Facebook, Instagram,
    // LinkedIn, Twitter): product settings, empty when not configured.
    static QList<QUrl> socialPages();

    SvgView *appLogo() const { return m_appLogo; }
    SvgView *vendorLogo() const { return m_vendorLogo; }
    QLabel *copyrightLabel() const { return m_copyright; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *buildLabel() const { return m_build; }
    QList<CardButton *> cards() const { return m_cards; }
    QList<QToolButton *> socialButtons() const { return m_social; }

protected:
    bool event(QEvent *event) override;

private:
    SvgView *m_appLogo;
    SvgView *m_vendorLogo;
    QLabel *m_copyright;
    QLabel *m_version;
    QLabel *m_build;
    QList<CardButton *> m_cards;
    QList<QToolButton *> m_social;
};

class AboutHelper : public HelperWidget
{
    Q_OBJECT

public:
    explicit AboutHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    QString finishButtonText() const override;
    void retranslateUi() override;
    void updatePalette() override;

    AboutHelperActions *actions() const { return m_actions; }
    AboutPage *aboutPage() const { return m_aboutPage; }
    LicenceDocument *licenceDocument() { return &m_licence; }

private:
    AboutDocuments *m_documents;
    AboutHelperActions *m_actions;
    LicenceDocument m_licence;
    AboutPage *m_aboutPage;
};
