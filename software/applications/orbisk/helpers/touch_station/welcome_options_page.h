/*
 * Each zone widget converts between its controls and a kind with a value, and announces edits
 * through a signal. The page answers by updating that zone in the coordinator's edited page set,
 * so the settings live there and the page keeps no copy of its own.
 */
#pragma once

// The touch station wizard's Welcome page options: what each of the two
// zones shows, handed to the page coordinator at once.

#include "orbisk/helpers/touch_station/touch_page_types.h"
#include "orbisk/widgets/util/helper/helper_page.h"

#include "tarnix_widgets/translatable_widget.h"

#include <map>

class FilePathWidget;
class LumekAppEngine;
class LumekHeaderLabel;
class PageModelCoordinator;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
namespace Tarnix {
}

class WelcomeZoneEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    WelcomeZoneEditWidget(PageModelCoordinator *coordinator, QWidget *parent = nullptr);

    WelcomePageZoneSettings zoneSettings() const;
    void setZoneSettings(const WelcomePageZoneSettings &settings);
    void retranslateUi() override;

    QComboBox *kindCombo() const { return m_kind; }
    QLineEdit *textEdit() const { return m_text; }
    FilePathWidget *fileEdit() const { return m_file; }

signals:
    // Carries no value: the receiver calls zoneSettings() to read the new state.
    void zoneSettingsChanged();

private:
    void showEditorOf(int kind);

    PageModelCoordinator *m_coordinator;
    QComboBox *m_kind;
    QStackedWidget *m_editors;
    // Keyed by editorKey() and not by kind, as Text and TextAndTime share key 1. For the two combo
    // boxes the entry is the row around them, not the box itself.
    std::map<int, QWidget *> m_editorByKey;
    QLineEdit *m_text;
    FilePathWidget *m_file;
    QComboBox *m_tagSets;
    QComboBox *m_spaces;
    QLabel *m_forSpace;
};

class WelcomeOptionsPage : public HelperPage
{
    Q_OBJECT
public:
    WelcomeOptionsPage(QWidget *wizard, PageModelCoordinator *coordinator, LumekAppEngine *engine);

    void retranslateUi() override;
    WelcomeZoneEditWidget *zone(int index) const { return index == 0 ? m_zoneA : m_zoneB; }

private:
    void onZoneChanged(int index);

    PageModelCoordinator *m_coordinator;
    LumekAppEngine *m_engine;
    LumekHeaderLabel *m_header;
    QLabel *m_questionA;
    QLabel *m_questionB;
    WelcomeZoneEditWidget *m_zoneA;
    WelcomeZoneEditWidget *m_zoneB;
};
