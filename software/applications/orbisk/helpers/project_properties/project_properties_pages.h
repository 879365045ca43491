/*
 * Declares the menu, the profile editor with the page around it, and the locale page. The profile
 * page gets its model from the caller, so the same editors work on whatever storage that model
 * has. The locale page gets the engine instead and tells through the result of commit whether
 * there was anything to store.
 */
#pragma once

// The pages of the project properties wizard; the profile page is shared
// with the new project wizard, which holds the profile in memory.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QMetaType>

class LocalePropertyModel;
class LumekAppEngine;
class LumekTitleLabel;
class ProjectProfilePropertyModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class SwitchControl;

class ProjectPropertiesMenuPage : public HelperMenuPage
{
    Q_OBJECT

public:
    // Q_ENUM makes the enum a metatype, so a choice can travel in a QVariant and still be told
    // apart from a plain int.
    enum Option { Profile = 0, Locale = 1 };
    Q_ENUM(Option)

    explicit ProjectPropertiesMenuPage(QWidget *wizard);
    void retranslateUi() override;
};

class ProjectProfilePropertiesWidget
    : public Tarnix::TranslatableWidget<Tarnix::AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ProjectProfilePropertiesWidget(ProjectProfilePropertyModel *model, QWidget *parent = nullptr);

    void retranslateUi() override;
    // Hands what the editors show to the model, as leaving them would.
    void takeEdits();

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QLineEdit *authorEdit() const { return m_authorEdit; }
    QTextEdit *notesEdit() const { return m_notesEdit; }

protected:
    // QTextEdit, unlike QLineEdit, has no editingFinished signal, so leaving it has to be noticed
    // through its events. Returning true from here would keep the event from the watched editor.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    // Flag changes are dropped here, so the editors do not react to them.
    void onFlagsChanged(int32_t, AbstractPropertyModel::Flags) override {}

private:
    QLabel *m_nameLabel;
    QLabel *m_authorLabel;
    QLabel *m_notesLabel;
    QLineEdit *m_nameEdit;
    QLineEdit *m_authorEdit;
    QTextEdit *m_notesEdit;
};

class ProjectProfilePropertiesPage : public HelperPage
{
    Q_OBJECT

public:
    ProjectProfilePropertiesPage(QWidget *wizard, ProjectProfilePropertyModel *model);

    void retranslateUi() override;
    // Gives callers access to takeEdits, for when an edit must reach the model while its editor
    // still has the focus.
    ProjectProfilePropertiesWidget *propertyWidget() const { return m_widget; }
    LumekTitleLabel *titleLabel() const { return m_title; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    LumekTitleLabel *m_title;
    ProjectProfilePropertiesWidget *m_widget;
};

class ProjectLocaleEditPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    ProjectLocaleEditPage(QWidget *wizard, LumekAppEngine *engine);

    void retranslateUi() override;
    void entered() override;
    // False when the stored locale already is the page's.
    bool commit();

    LocalePropertyModel *localeModel() const { return m_model; }
    QComboBox *dateFormatCombo() const { return m_dateFormat; }
    SwitchControl *clockSwitch() const { return m_clock; }

private:
    void refresh();

    QLabel *m_dateFormatLabel;
    QComboBox *m_dateFormat;
    QLabel *m_clockLabel;
    SwitchControl *m_clock;
    LumekAppEngine *m_engine;
    LocalePropertyModel *m_model;
};

