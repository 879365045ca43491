#include "orbisk/widgets/support_widget.h"

#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/action_helpers.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QKeySequence>
#include <QRegularExpression>

const QString SupportWidget::HelpHostKey = QStringLiteral("Support/HelpHost");
const QString SupportWidget::WebHostKey = QStringLiteral("Support/WebHost");
const QString SupportWidget::FeedbackAddressKey = QStringLiteral("Support/FeedbackAddress");

namespace {

QString supportSetting(const QString &key, const char *builtIn)
{
    return VersionedSettings::instance().value(key, QString::fromLatin1(builtIn)).toString();
}

// A bare host name or address: anything that would carry a user, a port,
// a path or a query is refused.
bool isPlainHost(const QString &host)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?"
                                                           "(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return host.size() <= 253 && pattern.match(host).hasMatch();
}

QUrl httpsUrl(const QString &host, const QString &path)
{
    if (!isPlainHost(host))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host, QUrl::StrictMode);
    url.setPath(path);
    return url.isValid() ? url : QUrl();
}

} // namespace

QUrl SupportWidget::manualUrl(const QString &host)
{
    return httpsUrl(host, QStringLiteral("/software_help/orbisk/Content/Home.htm"));
}

QUrl SupportWidget::supportPageUrl(const QString &host) { return httpsUrl(host, QStringLiteral("/support/orbisk/")); }

QUrl SupportWidget::feedbackUrl(const QString &address)
{
    static const QRegularExpression local(QStringLiteral("^[A-Za-z0-9!#$%'*+/=^_`{|}~-]+(\\.[A-Za-z0-9!#$%'*+/=^_`{|}~-]+)*$"));
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || address.size() > 254 || !local.match(address.left(at)).hasMatch() || !isPlainHost(address.mid(at + 1)))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString SupportWidget::feedbackAddress() { return supportSetting(FeedbackAddressKey, "feedback@tirnelcontrols.com"); }

SupportWidget::UrlButton::UrlButton(const QUrl &url, TextFunction text, TextFunction description, QWidget *parent)
    : TranslatableWidget<QPushButton, Ui::NoForm>(parent), m_url(url), m_text(std::move(text)),
      m_description(std::move(description))
{
    setFlat(true);
    connect(this, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(m_url); });
    retranslateUi();
}

void SupportWidget::UrlButton::retranslateUi()
{
    const QString text = m_text ? m_text() : QString();
    setText(text);
    setToolTip(actionToolTip(text, QKeySequence(), m_description ? m_description() : QString()));
}

SupportWidget::SupportWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_engine(engine), m_grid(new QGridLayout(this)),
      m_walkthroughs(new QPushButton(this))
{
    setObjectName(QStringLiteral("SupportWidget"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_walkthroughs->setObjectName(QStringLiteral("walkthroughsButton"));
    m_walkthroughs->setFlat(true);
    place(m_walkthroughs);
    connect(m_walkthroughs, &QPushButton::clicked, this,
            [this] { WizardLauncher::exec(m_engine, QStringLiteral("WalkthroughsHelper")); });

    addUrlButton(manualUrl(supportSetting(HelpHostKey, "downloads.tirnelcontrols.com")),
                 [] { return tr("Online Manual"); },
                 [] { return tr("Open the online Help for more information about the software"); });
    addUrlButton(feedbackUrl(feedbackAddress()),
                 [] { return tr("Send Feedback"); },
                 [] { return tr("Email us if you have feedback, questions or comments"); });
    addUrlButton(supportPageUrl(supportSetting(WebHostKey, "www.tirnelcontrols.com")),
                 [] { return tr("Online Support"); },
                 [] { return tr("Find downloads, documentation and technical support"); });
    updatePalette();
    retranslateUi();
}

void SupportWidget::place(QWidget *button)
{
    m_grid->addWidget(button, m_placed / 2, m_placed % 2);
    ++m_placed;
}

void SupportWidget::addUrlButton(const QUrl &url, TextFunction text, TextFunction description)
{
    if (url.isEmpty())
        return;
    auto *button = new UrlButton(url, std::move(text), std::move(description), this);
    place(button);
    m_buttons.push_back(button);
    updatePalette();
}

void SupportWidget::updatePalette()
{
    // Flat buttons in the text colour on the base colour.
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Button, palette.brush(group, QPalette::Base));
        palette.setBrush(group, QPalette::ButtonText, palette.brush(group, QPalette::Text));
    }
    m_walkthroughs->setPalette(palette);
    for (UrlButton *button : m_buttons)
        button->setPalette(palette);
}

void SupportWidget::retranslateUi()
{
    m_walkthroughs->setText(tr("Walkthroughs"));
    m_walkthroughs->setToolTip(
        actionToolTip(tr("Walkthroughs"), QKeySequence(),
                      tr("Let %1 guide you through a task with step-by-step instructions").arg(QStringLiteral("Orbisk"))));
}

bool SupportWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        updatePalette();
    return TranslatableWidget<QWidget, Ui::NoForm>::event(event);
}
