/*
 * Builds a single page of three editors and binds them to the property model of the engine's
 * preferences. An edit travels from the widget's signal through setModelValue() to the model;
 * values and flags come back through onValueChanged() and onFlagsChanged(). Visible texts are set
 * apart from construction, in retranslateUi(), so they can be replaced when the language changes.
 */
#include "orbisk/helpers/preferences/preferences_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

PreferencesHelper::PreferencesHelper(LumekAppEngine *engine, QWidget *parent) : HelperWidget(parent)
{
    auto *page = new PreferencesPage(this, engine);
    addPage(0, page);
    page->setButtonMask(4);
}

void PreferencesHelper::retranslateUi()
{
    setHeaderText(tr("Preferences"));
    HelperWidget::retranslateUi();
}

// Looks the word up in the "HelperWidget" translation context; tr() would search under this
// class's own name and miss a translation kept there.
QString PreferencesHelper::finishButtonText() const
{
    return QCoreApplication::translate("HelperWidget", "Close");
}

PreferencesPage::PreferencesPage(HelperWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_title(new LumekTitleLabel(this)), m_widget(new PreferencesPropertyWidget(engine, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_widget, 1);
    // Focus is passed on twice: from the page to the property widget, and from there to the theme
    // box.
    setFocusProxy(m_widget);
}

void PreferencesPage::retranslateUi()
{
    m_title->setText(tr("Preferences"));
}

PreferencesPropertyWidget::PreferencesPropertyWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent), m_fadeLabel(new QLabel(this)),
      m_betaLabel(new QLabel(this)), m_themeLabel(new QLabel(this)), m_fade(new Tarnix::NaturalTimeEditWidget(this)),
      m_beta(new SwitchControl(this)), m_theme(new QComboBox(this))
{
    // The texts stay empty until retranslateUi() fills them. The data strings are what the model
    // receives, so they must not be translated.
    m_theme->addItem(QString(), QStringLiteral("light"));
    m_theme->addItem(QString(), QStringLiteral("dark"));
    // activated is emitted for a user's choice only, so selecting an entry from code does not
    // write back to the model.
    connect(m_theme, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { setModelValue(LumekPreferences::Theme, m_theme->itemData(index, Qt::UserRole)); });
    // The signal delivers an int; the cast makes the QVariant carry a uint instead.
    connect(m_fade, &Tarnix::NaturalTimeEditWidget::timeChanged, this,
            [this](int milliseconds) { setModelValue(LumekPreferences::DefaultFadeTime, uint(milliseconds)); });
    // toggled is also emitted when code changes the switch, unlike activated above.
    connect(m_beta, &QAbstractButton::toggled, this,
            [this](bool on) { setModelValue(LumekPreferences::NotifyBetaReleases, on); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_themeLabel);
    layout->addWidget(m_theme);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_fadeLabel);
    layout->addWidget(m_fade);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_betaLabel);
    layout->addWidget(m_beta, 0, Qt::AlignLeft);
    layout->addStretch(1);
    setTabOrder(m_theme, m_beta);
    setFocusProxy(m_theme);

    // Without an engine or preferences the widget is still built and labelled, but has no model
    // behind it.
    if (engine && engine->preferences())
        setModel(&engine->preferences()->propertyModel());
    // Needed here because the labels and theme entries have no text yet. Inside the constructor
    // the call reaches this class's version, not one of a subclass.
    retranslateUi();
}

void PreferencesPropertyWidget::retranslateUi()
{
    m_themeLabel->setText(tr("Theme"));
    m_fadeLabel->setText(tr("Default fade time for scenes"));
    m_betaLabel->setText(tr("Do you want to be notified about beta releases?"));
    // Finds the entry by its data, not its position, so the entries can be reordered freely. A
    // missing entry gives -1 and is skipped.
    const int light = m_theme->findData(QStringLiteral("light"), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (light >= 0)
        m_theme->setItemText(light, tr("Light"));
    const int dark = m_theme->findData(QStringLiteral("dark"), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (dark >= 0)
        m_theme->setItemText(dark, tr("Dark"));
}

// The way back from model to editors; a property without an editor here is ignored.
void PreferencesPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case LumekPreferences::Theme: updateComboBox(m_theme, value, Qt::UserRole); break;
    case LumekPreferences::NotifyBetaReleases: updateButton(m_beta, value); break;
    case LumekPreferences::DefaultFadeTime: updateTimeEdit(m_fade, value); break;
    default: break;
    }
}

// Only the beta notice can be hidden. Label and switch follow the Visible flag together, so no
// question is left without its control.
void PreferencesPropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId != LumekPreferences::NotifyBetaReleases)
        return;
    const bool shown = flags.testFlag(AbstractPropertyModel::Visible);
    m_betaLabel->setVisible(shown);
    m_beta->setVisible(shown);
}
