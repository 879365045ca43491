#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

// The report dialog's form: its widgets, their names and texts.
class CrashReportDialog
{
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* infoLabel = nullptr;
    QLabel* label = nullptr;
    QGroupBox* enableReportGroupBox = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* info2Label = nullptr;
    QPlainTextEdit* commentEdit = nullptr;
    QCheckBox* saveProjectCheckBox = nullptr;
    QLabel* fileSizeWarningLabel = nullptr;
    QCheckBox* allowContactCheckBox = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* emailAddressLabel = nullptr;
    QLineEdit* emailAddressEdit = nullptr;
    QFrame* line = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* emailButton = nullptr;
    QPushButton* closeButton = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("CrashReportDialog"));
        dialog->resize(512, 509);
        verticalLayout_2 = new QVBoxLayout(dialog);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        infoLabel = new QLabel(dialog);
        infoLabel->setObjectName(QStringLiteral("infoLabel"));
        infoLabel->setWordWrap(true);
        verticalLayout_2->addWidget(infoLabel);
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        verticalLayout_2->addWidget(label);

        enableReportGroupBox = new QGroupBox(dialog);
        enableReportGroupBox->setObjectName(QStringLiteral("enableReportGroupBox"));
        enableReportGroupBox->setFlat(true);
        enableReportGroupBox->setCheckable(true);
        verticalLayout = new QVBoxLayout(enableReportGroupBox);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 9, 0, 0);
        info2Label = new QLabel(enableReportGroupBox);
        info2Label->setObjectName(QStringLiteral("info2Label"));
        info2Label->setWordWrap(true);
        verticalLayout->addWidget(info2Label);
        commentEdit = new QPlainTextEdit(enableReportGroupBox);
        commentEdit->setObjectName(QStringLiteral("commentEdit"));
        verticalLayout->addWidget(commentEdit);
        saveProjectCheckBox = new QCheckBox(enableReportGroupBox);
        saveProjectCheckBox->setObjectName(QStringLiteral("saveProjectCheckBox"));
        verticalLayout->addWidget(saveProjectCheckBox);
        fileSizeWarningLabel = new QLabel(enableReportGroupBox);
        fileSizeWarningLabel->setObjectName(QStringLiteral("fileSizeWarningLabel"));
        fileSizeWarningLabel->setWordWrap(true);
        verticalLayout->addWidget(fileSizeWarningLabel);
        allowContactCheckBox = new QCheckBox(enableReportGroupBox);
        allowContactCheckBox->setObjectName(QStringLiteral("allowContactCheckBox"));
        verticalLayout->addWidget(allowContactCheckBox);
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        emailAddressLabel = new QLabel(enableReportGroupBox);
        emailAddressLabel->setObjectName(QStringLiteral("emailAddressLabel"));
        horizontalLayout_2->addWidget(emailAddressLabel);
        emailAddressEdit = new QLineEdit(enableReportGroupBox);
        emailAddressEdit->setObjectName(QStringLiteral("emailAddressEdit"));
        horizontalLayout_2->addWidget(emailAddressEdit);
        verticalLayout->addLayout(horizontalLayout_2);
        verticalLayout_2->addWidget(enableReportGroupBox);

        line = new QFrame(dialog);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        verticalLayout_2->addWidget(line);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        saveButton = new QPushButton(dialog);
        saveButton->setObjectName(QStringLiteral("saveButton"));
        horizontalLayout->addWidget(saveButton);
        emailButton = new QPushButton(dialog);
        emailButton->setObjectName(QStringLiteral("emailButton"));
        horizontalLayout->addWidget(emailButton);
        closeButton = new QPushButton(dialog);
        closeButton->setObjectName(QStringLiteral("closeButton"));
        horizontalLayout->addWidget(closeButton);
        verticalLayout_2->addLayout(horizontalLayout);

        retranslateUi(dialog);
        QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        auto tr = [](const char* text) { return QCoreApplication::translate("CrashReportDialog", text); };
        dialog->setWindowTitle(tr("Crash Reporter"));
        infoLabel->setText(tr("The application had a problem and crashed."));
        label->setText(tr("To help us diagnose and fix the problem, you can send us a crash report.\n"
                          "This will contain information on where it went wrong and a copy of the project."));
        enableReportGroupBox->setTitle(tr("Tell us about this crash so we can fix it"));
        info2Label->setText(tr("<html><head/><body><p>Add a comments about what you were doing when the "
                               "applications crashed, and it will be included in the crash report.</p></body></html>"));
        saveProjectCheckBox->setText(tr("Include a copy of the project file in the crash report"));
        fileSizeWarningLabel->setText(tr("<html><head/><body><p>The project file size exceeds 5MB. It may be helpful "
                                         "to share a copy with Support via a file-sharing service to enable us to "
                                         "reproduce your problem.</p></body></html>"));
        allowContactCheckBox->setText(tr("I'd like to be contacted about this report"));
        emailAddressLabel->setText(tr("Email Address"));
        saveButton->setText(tr("Save Report"));
        emailButton->setText(tr("Email Report"));
        closeButton->setText(tr("Close"));
    }
};

} // namespace Ui
