/*
 * Builds the about wizard: a front page with logos, version texts, social links and cards, and a
 * document page behind each available card. AboutHelperActions is the link between them: the front
 * page shows its actions as cards, and AboutHelper connects the same actions to page switches.
 * Whether a document exists is asked twice, once to show its action and once to add its page, and
 * the two answers must agree. Language changes run from AboutHelper to the documents, then the
 * actions, then the base class.
 */
#include "orbisk/helpers/about/about_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/shell/about_documents.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/svg_view.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/running_version.h"
#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These ids join addPage to setCurrentPage, so a card's handler and its page must use the same
// one.
enum AboutPageId : HelperPageId
{
    AboutPageNumber = 0,
    ReleaseNotesPage = 1,
    WhatsNewPage = 2,
    LicencesPage = 3
};

// The first entry is both the service's name and the end of its settings key, as in
// About/Facebook; the second is its icon. Row order matters, because AboutPage looks up icons by
// the position of the address in socialPages.
const char *const socialServices[][2] = {
    {"Facebook", "tnrl:/icons/third_party/facebook.png"},
    {"Instagram", "tnrl:/icons/third_party/instagram.png"},
    {"LinkedIn", "tnrl:/icons/third_party/linked_in.png"},
    {"Twitter", "tnrl:/icons/third_party/twitter.png"},
};

QLabel *centredLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignHCenter);
    // Lets the user select and copy the version and build texts with the mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Null documents are allowed and hide the first two actions. The licences action stays visible, as
// its document belongs to AboutHelper itself.
AboutHelperActions::AboutHelperActions(AboutDocuments *documents, QObject *parent)
    : QObject(parent), releaseNotes(new QAction(this)), whatsNew(new QAction(this)), licences(new QAction(this))
{
    // A card never leads to a page whose file is missing.
    releaseNotes->setVisible(documents && documents->hasReleaseNotes());
    whatsNew->setVisible(documents && documents->hasWhatsNew());
    // Gives the actions their texts at once, so they are not blank before the first language
    // update.
    retranslate();
}

void AboutHelperActions::retranslate()
{
    releaseNotes->setText(tr("Read the release notes"));
    whatsNew->setText(tr("What's new in %1").arg(AboutDocuments::shortVersion()));
    licences->setText(tr("View licences"));
}

AboutPage::AboutPage(AboutHelperActions *actions, QWidget *wizard)
    : HelperPage(wizard), m_appLogo(new SvgView(this)), m_vendorLogo(new SvgView(this)), m_copyright(centredLabel(this)),
      m_version(centredLabel(this)), m_build(centredLabel(this))
{
    m_appLogo->setObjectName(QStringLiteral("appLogo"));
    m_vendorLogo->setObjectName(QStringLiteral("vendorLogo"));
    m_appLogo->setFixedHeight(int(dpiScaled(100)));
    m_vendorLogo->setFixedHeight(int(dpiScaled(30)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_appLogo);
    layout->addSpacing(int(dpiScaled(10)));
    layout->addWidget(m_vendorLogo);
    layout->addStretch(1);
    layout->addWidget(m_copyright);
    layout->addWidget(m_version);
    layout->addWidget(m_build);

    const QList<QUrl> pages = socialPages();
    QHBoxLayout *social = nullptr;
    for (int i = 0; i < pages.size(); ++i) {
        const QUrl page = pages.at(i);
        // An unconfigured service yields an empty address and gets no button. The index still
        // advances, so the remaining icons match their services; m_social, however, holds only the
        // buttons made, and its positions can differ from the table's.
        if (!page.isValid() || page.isEmpty())
            continue;
        // The row is made on the first usable address, so a product with no social pages gets no
        // empty row. The stretches before and after the buttons centre them.
        if (!social) {
            social = new QHBoxLayout;
            social->setContentsMargins(0, 0, 0, 0);
            social->addStretch(1);
        }
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(QIcon(QLatin1String(socialServices[i][1])));
        const int extent = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
        button->setIconSize(QSize(extent, extent));
        // The address is captured by value because the loop's variable is gone by the time of a
        // click.
        connect(button, &QToolButton::clicked, this, [page] { QDesktopServices::openUrl(page); });
        social->addWidget(button);
        m_social << button;
    }
    if (social) {
        social->addStretch(1);
        layout->addLayout(social);
    }

    // This order is the order of the cards on the page and of the list that cards() returns.
    for (QAction *action : {actions->releaseNotes, actions->whatsNew, actions->licences}) {
        auto *card = new CardButton(this);
        card->cardStyle.flags |= CardStyle::ShowChevron;
        card->setDefaultAction(action);
        layout->addWidget(card);
        m_cards << card;
    }
    // Called from a constructor, this resolves to AboutPage's own version, which gives the logo
    // views their first files.
    updatePalette();
}

// Returns one entry for each row of socialServices, in table order, including empty ones. Dropping
// the empty ones here would shift the icons in the constructor.
QList<QUrl> AboutPage::socialPages()
{
    QSettings settings;
    QList<QUrl> pages;
    for (const auto &service : socialServices)
        pages << QUrl(settings.value(QStringLiteral("About/") + QLatin1String(service[0])).toString());
    return pages;
}

// Sets the same two paths on every call; a style change sets the files again rather than choosing
// others.
void AboutPage::updatePalette()
{
    m_appLogo->setFile(QStringLiteral("tnrl:/images/app_logo.svg"));
    m_vendorLogo->setFile(QStringLiteral("tnrl:/images/vendor_logo.svg"));
}

bool AboutPage::event(QEvent *event)
{
    // The logos follow the theme before the texts are redone.
    if (event->type() == QEvent::StyleChange)
        updatePalette();
    return HelperPage::event(event);
}

void AboutPage::retranslateUi()
{
    m_copyright->setText(tr("Copyright © %1 %2").arg(buildDate().right(4), OrganisationName));
    m_version->setText(runningSoftwareVersion().toString(true) + tr(" (Revision %1)").arg(buildRevision()));
    m_build->setText(tr("Built on %1 %2").arg(buildTime(), buildDate()));
}

// The initialisers depend on the order of the members: the actions need the documents, and the
// front page needs the actions.
AboutHelper::AboutHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_documents(engine->aboutDocuments()),
      m_actions(new AboutHelperActions(m_documents, this)), m_licence(buildDate()),
      m_aboutPage(new AboutPage(m_actions, this))
{
    addPage(AboutPageNumber, m_aboutPage);
    m_aboutPage->setButtonMask(HelperButton::Finish);
    const auto addDocument = [this](HelperPageId id, AbstractDocumentProvider *document) {
        auto *page = new HelperDocumentPage(this, document);
        page->setButtonMask(HelperButton::Back | HelperButton::Finish);
        addPage(id, page);
    };
    // Same test as for the action's visibility, so a page id is left unregistered only when its
    // card is hidden.
    if (m_documents && m_documents->hasReleaseNotes())
        addDocument(ReleaseNotesPage, m_documents->releaseNotes());
    if (m_documents && m_documents->hasWhatsNew())
        addDocument(WhatsNewPage, m_documents->whatsNew());
    addDocument(LicencesPage, &m_licence);
    connect(m_actions->releaseNotes, &QAction::triggered, this, [this] { setCurrentPage(ReleaseNotesPage); });
    connect(m_actions->whatsNew, &QAction::triggered, this, [this] { setCurrentPage(WhatsNewPage); });
    connect(m_actions->licences, &QAction::triggered, this, [this] { setCurrentPage(LicencesPage); });
}

QString AboutHelper::finishButtonText() const { return tr("Close"); }

// The documents and actions are redone before the base class runs its own retranslation.
void AboutHelper::retranslateUi()
{
    setHeaderText(tr("About %1").arg(ProductFullName));
    if (m_documents)
        m_documents->retranslate();
    m_actions->retranslate();
    HelperWidget::retranslateUi();
}

void AboutHelper::updatePalette()
{
    // The licences' headings take the palette's link colour.
    if (m_licence.isLoaded())
        m_licence.reload();
    HelperWidget::updatePalette();
}
