#pragma once

#include "crash_reporter/crash_report_dialog_form.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QDialog>

class VersionedSettings;

// The one dialog of the reporter: whether and what to report, then save or e-mail.
class CrashReportDialog : public TranslatableWidget<QDialog, Ui::CrashReportDialog>
{
    Q_OBJECT
public:
    static constexpr qint64 PROJECT_SIZE_LIMIT = 5242880;

    explicit CrashReportDialog(VersionedSettings& settings, QWidget* parent = nullptr);

    // The packed project's file: offered when it exists and is small enough.
    void setProjectFile(const QString& path);
    // Packing stopped at the size limit: no project is offered, the warning shows.
    void setProjectTooLarge();
    void updateButtons();

    bool includeProject() const { return ui.saveProjectCheckBox->isChecked(); }
    bool allowContact() const { return ui.allowContactCheckBox->isChecked(); }
    QString emailAddress() const { return ui.emailAddressEdit->text(); }
    QString comments() const { return ui.commentEdit->toPlainText(); }
    Ui::CrashReportDialog& form() { return ui; }

    // True while an e-mail is under way.
    bool sending = false;

signals:
    void saveButtonClicked();
    void emailButtonClicked();

protected:
    void hideEvent(QHideEvent* event) override;
    void retranslateUi() override;

private:
    VersionedSettings& m_settings;
};
