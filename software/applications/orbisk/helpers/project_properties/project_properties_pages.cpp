/*
 * Implements the menu page and the two edit pages for a project's profile and locale. Profile
 * editors write to their model when an edit ends, and takeEdits() collects whatever is still
 * pending before a commit. The locale page copies the stored locale into its own model on entry,
 * mirrors that model in its controls, and pushes one undoable command from it. Nothing typed or
 * switched on these pages changes the project until a commit.
 */
#include "orbisk/helpers/project_properties/project_properties_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// These strings serve both as the visible entries and as the stored values, so they must stay
// untranslated and match the stored spelling exactly.
const char *const DateFormats[] = {"dd/MM/yyyy", "MM/dd/yyyy"};

// Can yield null, so callers have to test the result before using it.
Archive::ObjectPtr<ProjectProperties> storedProperties()
{
    return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, uint32_t(0));
}

} // namespace

ProjectPropertiesMenuPage::ProjectPropertiesMenuPage(QWidget *wizard) : HelperMenuPage(wizard)
{
    qRegisterMetaType<Option>("ProjectPropertiesMenuPage::Option");
    // The entries begin with empty texts and only their keys. retranslateUi() then addresses them
    // by key, so this must run before it, and both places must use the same keys.
    setItems({{QString(), QString(), 1, QVariant::fromValue(Profile)},
              {QString(), QString(), 1, QVariant::fromValue(Locale)}});
    retranslateUi();
}

void ProjectPropertiesMenuPage::retranslateUi()
{
    setTitle(tr("Edit the project properties"));
    setItem(QVariant::fromValue(Profile), tr("Profile"), tr("Project name, author and notes"));
    setItem(QVariant::fromValue(Locale), tr("Locale"), tr("Time and date settings"));
    setFinishButtonText(tr("Close"));
}

ProjectProfilePropertiesWidget::ProjectProfilePropertiesWidget(ProjectProfilePropertyModel *model, QWidget *parent)
    : TranslatableWidget(parent), m_nameLabel(new QLabel(this)), m_authorLabel(new QLabel(this)),
      m_notesLabel(new QLabel(this)), m_nameEdit(new QLineEdit(this)), m_authorEdit(new QLineEdit(this)),
      m_notesEdit(new QTextEdit(this))
{
    m_nameEdit->setObjectName(QStringLiteral("projectNameEdit"));
    m_authorEdit->setObjectName(QStringLiteral("projectAuthorEdit"));
    m_notesEdit->setObjectName(QStringLiteral("projectNotesEdit"));
    // Pasted formatting is dropped on entry, in keeping with toPlainText(), which is all that
    // reaches the model.
    m_notesEdit->setAcceptRichText(false);
    // editingFinished comes on Return or when the focus leaves, so the model gets whole names
    // rather than one change for each key pressed.
    connect(m_nameEdit, &QLineEdit::editingFinished, this,
            [this] { setModelValue(ProjectProfilePropertyModel::ProjectName, m_nameEdit->text()); });
    connect(m_authorEdit, &QLineEdit::editingFinished, this,
            [this] { setModelValue(ProjectProfilePropertyModel::Author, m_authorEdit->text()); });
    // QTextEdit has no editingFinished signal; eventFilter() watches for the loss of focus in its
    // place.
    m_notesEdit->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_nameEdit);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_authorLabel);
    layout->addWidget(m_authorEdit);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_notesLabel);
    layout->addWidget(m_notesEdit, 1);
    setTabOrder(m_nameEdit, m_authorEdit);
    setTabOrder(m_authorEdit, m_notesEdit);
    setFocusProxy(m_nameEdit);
    // Set once all editors exist, because model values are delivered to them through
    // onValueChanged().
    setModel(model);
    retranslateUi();
}

void ProjectProfilePropertiesWidget::retranslateUi()
{
    m_nameLabel->setText(tr("What is the project called?"));
    m_authorLabel->setText(tr("Who is the author?"));
    m_notesLabel->setText(tr("Add any notes here"));
}

// Writes all three fields whatever has the focus. If someone types a new name and commits without
// leaving the field, editingFinished may not have come yet, and the old name would otherwise be
// committed.
void ProjectProfilePropertiesWidget::takeEdits()
{
    setModelValue(ProjectProfilePropertyModel::ProjectName, m_nameEdit->text());
    setModelValue(ProjectProfilePropertyModel::Author, m_authorEdit->text());
    setModelValue(ProjectProfilePropertyModel::Notes, m_notesEdit->toPlainText());
}

bool ProjectProfilePropertiesWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only looks at the event and then passes it on, so the text edit still handles its own loss
    // of focus.
    if (watched == m_notesEdit && event->type() == QEvent::FocusOut)
        setModelValue(ProjectProfilePropertyModel::Notes, m_notesEdit->toPlainText());
    return TranslatableWidget::eventFilter(watched, event);
}

// Shows model values in the editors, including those a reload puts there after Cancel.
void ProjectProfilePropertiesWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case ProjectProfilePropertyModel::ProjectName:
        updateLineEdit(m_nameEdit, value);
        break;
    case ProjectProfilePropertyModel::Author:
        updateLineEdit(m_authorEdit, value);
        break;
    case ProjectProfilePropertyModel::Notes:
        updateTextEdit(m_notesEdit, value);
        break;
    default:
        break;
    }
}

ProjectProfilePropertiesPage::ProjectProfilePropertiesPage(QWidget *wizard, ProjectProfilePropertyModel *model)
    : HelperPage(wizard), m_title(new LumekTitleLabel(this)), m_widget(new ProjectProfilePropertiesWidget(model, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_widget, 1);
    setFocusProxy(m_widget);
    retranslateUi();
}

void ProjectProfilePropertiesPage::retranslateUi() { m_title->setText(tr("Describe the project")); }

// Key events that an editor leaves unhandled arrive here from the child; QLineEdit passes Return
// on in this way. Accepting stops the event at this page, while ignoring lets other keys, such as
// Escape, go on to the parent.
void ProjectProfilePropertiesPage::keyPressEvent(QKeyEvent *event)
{
    // Return belongs to the editors here, never to the frame's Finish.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
    else
        event->ignore();
}

ProjectLocaleEditPage::ProjectLocaleEditPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperHeaderedPage(nullptr, wizard, true), m_dateFormatLabel(new QLabel(this)), m_dateFormat(new QComboBox(this)),
      m_clockLabel(new QLabel(this)), m_clock(new SwitchControl(this)), m_engine(engine),
      m_model(new LocalePropertyModel(this))
{
    m_dateFormat->setObjectName(QStringLiteral("dateFormatCombo"));
    m_clock->setObjectName(QStringLiteral("twelveHourClockSwitch"));
    // A QAbstractButton that is not checkable ignores setChecked(), so refresh() would have no
    // effect on it.
    m_clock->setCheckable(true);
    // Filled before the signal is connected. Adding the first entry moves the current index from
    // -1 to 0, which would otherwise write "dd/MM/yyyy" into the model.
    for (const char *format : DateFormats)
        m_dateFormat->addItem(QString::fromLatin1(format));
    QVBoxLayout *layout = pageLayout();
    layout->addWidget(m_dateFormatLabel);
    layout->addWidget(m_dateFormat);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_clockLabel);
    layout->addWidget(m_clock);
    layout->addStretch(1);
    setFocusProxy(m_dateFormat);
    connect(m_dateFormat, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // An index of -1 means no selection and has no text worth storing.
        if (index >= 0)
            m_model->setValue(LocalePropertyModel::DateFormat, m_dateFormat->itemText(index));
    });
    connect(m_clock, &QAbstractButton::toggled, this,
            [this](bool on) { m_model->setValue(LocalePropertyModel::Use12HourClock, on); });
    // Whichever property changed, both controls are read anew from the model.
    connect(m_model, &AbstractPropertyModel::valueChanged, this, [this] { refresh(); });
    refresh();
    retranslateUi();
}

// Signals are blocked while the controls are set, so showing a value does not write it back to the
// model. The earlier blocking state is put back rather than plain false, which keeps a block set
// by a caller intact.
void ProjectLocaleEditPage::refresh()
{
    const bool clockBlocked = m_clock->blockSignals(true);
    m_clock->setChecked(m_model->value(LocalePropertyModel::Use12HourClock).toBool());
    m_clock->blockSignals(clockBlocked);
    const bool comboBlocked = m_dateFormat->blockSignals(true);
    // The whole text must match, including case. A format outside the list, say "yyyy-MM-dd",
    // gives -1 and leaves the box without a selection; since signals are blocked, the model is not
    // touched by this.
    m_dateFormat->setCurrentIndex(
        m_dateFormat->findText(m_model->value(LocalePropertyModel::DateFormat).toString(), Qt::MatchFixedString |
                                                                                              Qt::MatchCaseSensitive));
    m_dateFormat->blockSignals(comboBlocked);
}

// Overwrites whatever an earlier, cancelled visit left in the model. With no stored properties the
// model stays as it is.
void ProjectLocaleEditPage::entered()
{
    if (const auto properties = storedProperties())
        m_model->setLocale(properties->locale.twelveHourClock, properties->locale.dateFormat);
}

// Reads the model, not the controls, and puts both settings in one command, so a single undo takes
// back the clock and the date format together. The last lambda tells the command how to read the
// current locale from the project.
bool ProjectLocaleEditPage::commit()
{
    LocaleData locale;
    locale.twelveHourClock = m_model->value(LocalePropertyModel::Use12HourClock).toBool();
    locale.dateFormat = m_model->value(LocalePropertyModel::DateFormat).toString();
    using LocaleCommand = SetPropertyCommand<ProjectProperties, LocaleData>;
    return m_engine->undoManager()->push(std::make_unique<LocaleCommand>(
        tr("Set Locale"), std::vector<Archive::ObjectId>{ProjectProperties::OBJECT_ID}, locale,
        &ProjectProperties::setLocale, [](const ProjectProperties &p) { return p.locale; }));
}

void ProjectLocaleEditPage::retranslateUi()
{
    setTitle(tr("Date and time formats"));
    setSubtitle(tr("Date and time formats affect all connected touch stations."));
    m_dateFormatLabel->setText(tr("Choose the date format"));
    m_clockLabel->setText(tr("Use 12 hour clock?"));
    setFinishButtonText(tr("Commit"));
}
