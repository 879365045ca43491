#include "crash_reporter/crash_report_dialog.h"
#include "crash_reporter/crash_reporter.h"
#include "lumek_style/lumek_style.h"
#include "reporter_test_support.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/crash_client.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstring>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QValidator>

namespace {

// Settings of the reporter's version in a group of their own, cleared for every test.
VersionedSettings& dialogTestSettings()
{
    ReporterTest::application();
    static VersionedSettings settings(CrashReporter::REPORTER_VERSION);
    return settings;
}

void clearDialogTestSettings()
{
    dialogTestSettings().settings().clear();
}

} // namespace

TEST(CrashReportDialog, FirstUseStartsUntickedWithBothButtonsDisabled)
{
    clearDialogTestSettings();
    CrashReportDialog dialog(dialogTestSettings());
    const auto& ui = dialog.form();
    EXPECT_EQ(dialog.size(), QSize(512, 509));
    EXPECT_FALSE(ui.enableReportGroupBox->isChecked());
    EXPECT_FALSE(ui.saveButton->isEnabled());
    EXPECT_FALSE(ui.emailButton->isEnabled());
    EXPECT_FALSE(ui.emailAddressEdit->isEnabled());
    ui.enableReportGroupBox->setChecked(true);
    EXPECT_TRUE(ui.saveButton->isEnabled());
    EXPECT_TRUE(ui.emailButton->isEnabled());
}

TEST(CrashReportDialog, TextsNameTheProductAndBrandOrTheirDefaults)
{
    clearDialogTestSettings();
    CrashReportDialog dialog(dialogTestSettings());
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(&dialog, &polish);
    const auto& ui = dialog.form();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Crash Reporter"));
    EXPECT_EQ(ui.infoLabel->text(), QStringLiteral("The application had a problem and crashed."));
    EXPECT_EQ(ui.enableReportGroupBox->title(), QStringLiteral("Tell Tirnel about this crash so we can fix it"));
    EXPECT_EQ(ui.allowContactCheckBox->text(), QStringLiteral("Request Tirnel contact me about this report"));
    EXPECT_EQ(ui.commentEdit->placeholderText(), QStringLiteral("Enter information about the crash here..."));
    EXPECT_EQ(ui.saveButton->text(), QStringLiteral("Save Report"));
    EXPECT_EQ(ui.emailButton->text(), QStringLiteral("Email Report"));
}

// The crash client attaches its block zeroed and fills it later: a crash
// before the fields are written leaves them empty.
TEST(CrashReportDialog, EmptyFieldsOfTheSharedBlockGiveTheDefaults)
{
    clearDialogTestSettings();
    setCrashInfoKey(QCoreApplication::applicationPid() + 4100000, CrashClient::KEEP_CONTENTS);
    SharedClientInfo* info = crashInfoSharedMemory();
    ASSERT_NE(info, nullptr);
    const SharedClientInfo kept = *info;
    std::memset(info, 0, sizeof *info);
    struct Case
    {
        const char* product;
        const char* brand;
        const char* info;
        const char* title;
    };
    const Case cases[] = {
        {"", "", "The application had a problem and crashed.", "Tell Tirnel about this crash so we can fix it"},
        {"Tirnel Orbisk", "", "Tirnel Orbisk had a problem and crashed.", "Tell Tirnel about this crash so we can fix it"},
        {"", "Acme", "The application had a problem and crashed.", "Tell Acme about this crash so we can fix it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        writeCrashInfoText(info->productName, sizeof info->productName, QString::fromUtf8(c.product));
        writeCrashInfoText(info->brandName, sizeof info->brandName, QString::fromUtf8(c.brand));
        CrashReportDialog dialog(dialogTestSettings());
        QEvent polish(QEvent::Polish);
        QCoreApplication::sendEvent(&dialog, &polish);
        const auto& ui = dialog.form();
        EXPECT_EQ(ui.infoLabel->text(), QString::fromUtf8(c.info));
        EXPECT_EQ(ui.enableReportGroupBox->title(), QString::fromUtf8(c.title));
        if (!*c.product && !*c.brand) {
            EXPECT_EQ(ui.allowContactCheckBox->text(), QStringLiteral("Request Tirnel contact me about this report"));
            dialog.grab().save(QDir::tempPath() + QStringLiteral("/crash_report_dialog_empty_block.png"));
        }
    }
    *info = kept;
}

TEST(CrashReportDialog, ContactNeedsAValidAddressAndAComment)
{
    clearDialogTestSettings();
    CrashReportDialog dialog(dialogTestSettings());
    auto& ui = dialog.form();
    ui.enableReportGroupBox->setChecked(true);
    ui.allowContactCheckBox->setChecked(true);
    EXPECT_TRUE(ui.emailAddressEdit->isEnabled());
    ui.emailAddressEdit->setText(QStringLiteral("someone@example.com"));
    EXPECT_EQ(ui.commentEdit->styleSheet(), QStringLiteral("QAbstractScrollArea { border: 1px solid red }"));
    EXPECT_FALSE(ui.saveButton->isEnabled());
    ui.commentEdit->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_FALSE(ui.saveButton->isEnabled());
    QTest::keyClicks(ui.commentEdit, QStringLiteral("x"));
    EXPECT_TRUE(ui.commentEdit->styleSheet().isEmpty());
    EXPECT_TRUE(ui.saveButton->isEnabled());
    EXPECT_TRUE(ui.emailButton->isEnabled());

    const struct
    {
        const char* address;
        bool valid;
    } addresses[] = {
        {"a@b.co", true},        {"A.B@EXAMPLE.COM", true}, {"x_y%z+w-v@sub.domain.info", true},
        {"a@b.c", false},        {"a@b.abcde", false},      {"a@b", false},
        {"@b.com", false},       {"a b@c.com", false},      {"", false},
    };
    for (const auto& c : addresses) {
        SCOPED_TRACE(c.address);
        ui.emailAddressEdit->setText(QString::fromLatin1(c.address));
        // The validator refuses characters as they are typed, so set the text and check the verdict.
        QString text = QString::fromLatin1(c.address);
        int position = 0;
        const bool acceptable = ui.emailAddressEdit->validator()->validate(text, position) == QValidator::Acceptable;
        EXPECT_EQ(acceptable, c.valid);
        EXPECT_EQ(ui.saveButton->isEnabled(), c.valid);
        EXPECT_EQ(ui.emailAddressEdit->styleSheet().isEmpty(), c.valid);
    }
}

TEST(CrashReportDialog, WhileSendingOnlyTheEmailButtonWaits)
{
    clearDialogTestSettings();
    CrashReportDialog dialog(dialogTestSettings());
    auto& ui = dialog.form();
    ui.enableReportGroupBox->setChecked(true);
    dialog.sending = true;
    dialog.updateButtons();
    EXPECT_TRUE(ui.saveButton->isEnabled());
    EXPECT_FALSE(ui.emailButton->isEnabled());
    dialog.sending = false;
    dialog.updateButtons();
    EXPECT_TRUE(ui.emailButton->isEnabled());
}

TEST(CrashReportDialog, OffersAProjectUpToTheSizeLimit)
{
    clearDialogTestSettings();
    QTemporaryDir dir;
    const QString atLimit = dir.path() + QStringLiteral("/at");
    const QString over = dir.path() + QStringLiteral("/over");
    ReporterTest::writeFileBytes(atLimit, QByteArray(int(CrashReportDialog::PROJECT_SIZE_LIMIT), 'x'));
    ReporterTest::writeFileBytes(over, QByteArray(int(CrashReportDialog::PROJECT_SIZE_LIMIT) + 1, 'x'));
    CrashReportDialog dialog(dialogTestSettings());
    auto& ui = dialog.form();
    dialog.show();
    EXPECT_FALSE(ui.saveProjectCheckBox->isVisible());
    dialog.setProjectFile(atLimit);
    EXPECT_TRUE(ui.saveProjectCheckBox->isVisible());
    EXPECT_TRUE(ui.saveProjectCheckBox->isChecked());
    EXPECT_FALSE(ui.fileSizeWarningLabel->isVisible());
    dialog.setProjectFile(over);
    EXPECT_FALSE(ui.saveProjectCheckBox->isVisible());
    EXPECT_FALSE(dialog.includeProject());
    EXPECT_TRUE(ui.fileSizeWarningLabel->isVisible());
    dialog.setProjectFile(dir.path() + QStringLiteral("/missing"));
    EXPECT_FALSE(ui.saveProjectCheckBox->isVisible());
    EXPECT_FALSE(ui.fileSizeWarningLabel->isVisible());
}

TEST(CrashReportDialog, HidingStoresTheChoicesUnderTheReportersVersion)
{
    clearDialogTestSettings();
    {
        CrashReportDialog dialog(dialogTestSettings());
        auto& ui = dialog.form();
        dialog.show();
        ui.enableReportGroupBox->setChecked(true);
        ui.allowContactCheckBox->setChecked(true);
        ui.emailAddressEdit->setText(QStringLiteral("me@example.org"));
        dialog.hide();
    }
    QSettings& raw = dialogTestSettings().settings();
    EXPECT_EQ(raw.value(QStringLiteral("1.0.1/EnableReports")).toBool(), true);
    EXPECT_EQ(raw.value(QStringLiteral("1.0.1/SupportContact")).toBool(), true);
    EXPECT_EQ(raw.value(QStringLiteral("1.0.1/CrashReportEmailAddress")).toString(), QStringLiteral("me@example.org"));
    CrashReportDialog again(dialogTestSettings());
    EXPECT_TRUE(again.form().enableReportGroupBox->isChecked());
    EXPECT_FALSE(again.form().allowContactCheckBox->isChecked()); // never read back
    EXPECT_EQ(again.emailAddress(), QStringLiteral("me@example.org"));
}

namespace {

// Share of pixels that differ by more than a little in any channel.
double reportImageDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p(a.pixel(x, y));
            const QColor q(b.pixel(x, y));
            if (qAbs(p.red() - q.red()) > 16 || qAbs(p.green() - q.green()) > 16 || qAbs(p.blue() - q.blue()) > 16)
                ++differing;
        }
    }
    return double(differing) / double(a.width() * a.height());
}

} // namespace

TEST(CrashReportDialog, LooksAsRecordedInTheLightPalette)
{
    clearDialogTestSettings();
    ReporterTest::application();
    QFile font(QStringLiteral(TIRNEL_BINARY_DIR "/software/applications/crash_reporter/fonts/noto_sans_regular.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    QFontDatabase::addApplicationFontFromData(font.readAll());
    QDir::setSearchPaths(QStringLiteral("tnrl"), {QStringLiteral(TIRNEL_SOURCE_DIR "/software/applications/crash_reporter/crash_reporter/light")});
    auto* style = new LumekStyle;
    ASSERT_EQ(style->palette().colour(QPalette::Button), QColor(0x00, 0x80, 0xff));
    QApplication::setStyle(style);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans"), 10));
    QApplication::setPalette(style->standardPalette());

    struct Point
    {
        const char* name;
        std::function<void(CrashReportDialog&)> step;
    };
    const Point points[] = {
        {"first_use", [](CrashReportDialog&) {}},
        {"contact_without_comment",
         [](CrashReportDialog& d) {
             d.form().enableReportGroupBox->setChecked(true);
             d.form().allowContactCheckBox->setChecked(true);
             QTest::keyClicks(d.form().emailAddressEdit, QStringLiteral("bad@address"));
         }},
    };
    const bool record = qEnvironmentVariableIsSet("TIRNEL_RECORD_IMAGES");
    for (const Point& point : points) {
        SCOPED_TRACE(point.name);
        CrashReportDialog dialog(dialogTestSettings());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        point.step(dialog);
        QCoreApplication::processEvents();
        const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString reference = QStringLiteral(TIRNEL_TEST_DATA_DIR "/dialog_%1.png").arg(QString::fromLatin1(point.name));
        if (record) {
            shot.save(reference);
            continue;
        }
        shot.save(QDir::tempPath() + QStringLiteral("/crash_report_dialog_%1.png").arg(QString::fromLatin1(point.name)));
        const QImage expected(reference);
        ASSERT_FALSE(expected.isNull()) << reference.toStdString();
        EXPECT_LT(reportImageDifference(shot, expected.convertToFormat(QImage::Format_RGB32)), 0.01);
        dialog.hide();
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
}
