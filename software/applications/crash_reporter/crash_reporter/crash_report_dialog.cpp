#include "crash_reporter/crash_report_dialog.h"

#include "crash_reporter/crash_report_archive.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/crash_client.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

CrashReportDialog::CrashReportDialog(VersionedSettings& settings, QWidget* parent)
    : TranslatableWidget<QDialog, Ui::CrashReportDialog>(parent), m_settings(settings)
{
    ui.setupUi(this);
    ui.emailAddressEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}"),
                           QRegularExpression::CaseInsensitiveOption),
        ui.emailAddressEdit));
    ui.saveProjectCheckBox->hide();
    ui.fileSizeWarningLabel->hide();
    ui.enableReportGroupBox->setChecked(m_settings.value(QStringLiteral("EnableReports"), false, true).toBool());
    ui.allowContactCheckBox->setChecked(false);
    ui.emailAddressEdit->setText(m_settings.value(QStringLiteral("CrashReportEmailAddress"), QString(), true).toString());
    ui.enableReportGroupBox->setFocus();

    updateButtons();
    connect(ui.enableReportGroupBox, &QGroupBox::toggled, this, &CrashReportDialog::updateButtons);
    connect(ui.allowContactCheckBox, &QCheckBox::toggled, this, &CrashReportDialog::updateButtons);
    connect(ui.commentEdit, &QPlainTextEdit::textChanged, this, &CrashReportDialog::updateButtons);
    connect(ui.emailAddressEdit, &QLineEdit::textChanged, this, &CrashReportDialog::updateButtons);
    connect(ui.saveButton, &QPushButton::clicked, this, &CrashReportDialog::saveButtonClicked);
    connect(ui.emailButton, &QPushButton::clicked, this, &CrashReportDialog::emailButtonClicked);

    setTabOrder(ui.enableReportGroupBox, ui.commentEdit);
    setTabOrder(ui.commentEdit, ui.saveProjectCheckBox);
    setTabOrder(ui.saveProjectCheckBox, ui.allowContactCheckBox);
    setTabOrder(ui.allowContactCheckBox, ui.emailAddressEdit);
    setTabOrder(ui.emailAddressEdit, ui.saveButton);
    setTabOrder(ui.saveButton, ui.emailButton);
    setTabOrder(ui.emailButton, ui.closeButton);
}

void CrashReportDialog::retranslateUi()
{
    ui.retranslateUi(this);
    const SharedClientInfo* info = crashInfoSharedMemory();
    // The client attaches a zeroed block before it fills it, so an empty field
    // is as good as no block.
    QString product = info ? crashInfoText(info->productName) : QString();
    QString brand = info ? crashInfoText(info->brandName) : QString();
    if (product.isEmpty())
        product = tr("The application");
    if (brand.isEmpty())
        brand = tr("Tirnel");
    ui.infoLabel->setText(tr("%1 had a problem and crashed.").arg(product));
    ui.enableReportGroupBox->setTitle(tr("Tell %1 about this crash so we can fix it").arg(brand));
    ui.allowContactCheckBox->setText(tr("Request %1 contact me about this report").arg(brand));
    ui.commentEdit->setPlaceholderText(tr("Enter information about the crash here..."));
}

void CrashReportDialog::updateButtons()
{
    bool reporting = ui.enableReportGroupBox->isChecked();
    const bool contact = ui.allowContactCheckBox->isChecked();
    ui.emailAddressEdit->setEnabled(reporting && contact);
    bool addressValid = true;
    bool commentBlank = false;
    if (reporting && contact) {
        QString text = ui.emailAddressEdit->text();
        int position = 0;
        addressValid = ui.emailAddressEdit->validator()->validate(text, position) == QValidator::Acceptable;
        static const QRegularExpression nonSpace(QStringLiteral("\\S"));
        commentBlank = !nonSpace.match(ui.commentEdit->toPlainText()).hasMatch();
        reporting = addressValid && !commentBlank;
    }
    ui.emailAddressEdit->setStyleSheet(addressValid ? QString() : QStringLiteral("QLineEdit { color: red;}"));
    ui.commentEdit->setStyleSheet(commentBlank ? QStringLiteral("QAbstractScrollArea { border: 1px solid red }")
                                               : QString());
    ui.saveButton->setEnabled(reporting);
    ui.emailButton->setEnabled(reporting && !sending);
}

void CrashReportDialog::setProjectFile(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists() && file.size() <= PROJECT_SIZE_LIMIT) {
        ui.saveProjectCheckBox->setChecked(true);
        ui.saveProjectCheckBox->show();
        ui.fileSizeWarningLabel->hide();
    } else if (file.exists()) {
        setProjectTooLarge();
    } else {
        ui.saveProjectCheckBox->hide();
        ui.fileSizeWarningLabel->hide();
    }
}

void CrashReportDialog::setProjectTooLarge()
{
    ui.saveProjectCheckBox->setChecked(false);
    ui.saveProjectCheckBox->hide();
    ui.fileSizeWarningLabel->show();
}

void CrashReportDialog::hideEvent(QHideEvent* event)
{
    m_settings.setValue(QStringLiteral("EnableReports"), ui.enableReportGroupBox->isChecked());
    m_settings.setValue(QStringLiteral("SupportContact"), ui.allowContactCheckBox->isChecked());
    m_settings.setValue(QStringLiteral("CrashReportEmailAddress"), ui.emailAddressEdit->text());
    QDialog::hideEvent(event);
}
