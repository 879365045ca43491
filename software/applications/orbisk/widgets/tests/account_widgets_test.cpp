// The password and user-name editors over their real validators: keys and
// focus through QTest, a language switch through an installed translator.

#include "orbisk/shell/tests/shell_test_support.h"
#include "widget_shots.h"

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/password_widget.h"

#include "lumek_style/lumek_style.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Marks every text of the two editors' contexts, as a second language would.
class MarkingTranslator : public QTranslator
{
public:
    // Qt asks an installed translator for each text with its context, usually the class name, so
    // the prefix lands on these three contexts alone. The disambiguation and plural arguments are
    // ignored.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // QByteArray compares by content; the bare pointer would compare addresses.
        const QByteArray name(context);
        if (name == "PasswordWidget" || name == "UsernameEditWidget" || name == "PasswordEditWidget")
            return QStringLiteral("[%1]").arg(QString::fromUtf8(source));
        // A null string tells Qt there is no translation here, and it goes on to the next
        // translator and at last to the source text.
        return QString();
    }
    // Without a loaded file the base class reports itself empty, and installing an empty
    // translator sends no LanguageChange, so the editors would never relabel.
    bool isEmpty() const override { return false; }
};

// The validators are declared before the window, so they are destroyed after it and outlive the
// editors, which are its children. The raw pointers own nothing.
class AccountWidgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellTest::app();
        window.resize(420, 300);
        auto *column = new QVBoxLayout(&window);
        passwords = new PasswordEditWidget(passwordValidator, &window);
        names = new UsernameEditWidget(nameValidator, &window);
        other = new QLineEdit(&window);
        column->addWidget(passwords);
        column->addWidget(names);
        column->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        // hasFocus() is true only in the active window, so every focus check below depends on this
        // wait. The ASSERT keeps the test body from running when activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        passwordValidator->reset();
        nameValidator->reset(QStringLiteral("admin"));
        // The editor was built before the validator got its name, so it is refreshed after the
        // reset; a test below reads "admin" from the field.
        names->refresh();
    }
    std::shared_ptr<PasswordEditValidator> passwordValidator = std::make_shared<PasswordEditValidator>();
    std::shared_ptr<UsernameEditValidator> nameValidator = std::make_shared<UsernameEditValidator>(nullptr);
    QWidget window;
    PasswordEditWidget *passwords = nullptr;
    UsernameEditWidget *names = nullptr;
    QLineEdit *other = nullptr;
};

// Walks one password from too short to accepted: silent while typing, judged by validate(), then
// judged again with each key and no second validate().
TEST_F(AccountWidgets, PasswordErrorsAppearAfterValidationAndFollowEveryKey)
{
    QLineEdit *first = passwords->passwordField()->lineEdit();
    QLineEdit *second = passwords->confirmationField()->lineEdit();
    // Five characters, one short of the minimum of six.
    QTest::keyClicks(first, QStringLiteral("abcde"));
    EXPECT_TRUE(passwords->ruleErrorLabel()->isHidden()) << "no verdict before validation";
    EXPECT_TRUE(passwords->matchErrorLabel()->isHidden());

    // The confirmation is still empty, so it differs from "abcde" and both errors show at once.
    passwordValidator->validate();
    EXPECT_FALSE(passwords->ruleErrorLabel()->isHidden());
    EXPECT_EQ(passwords->ruleErrorLabel()->text(), "The password doesn't meet the minimum requirements.");
    EXPECT_FALSE(passwords->matchErrorLabel()->isHidden());
    EXPECT_EQ(passwords->matchErrorLabel()->text(), "The passwords do not match.");
    // Under any other style this stays an invalid colour, so the comparison below fails instead of
    // a null style being dereferenced.
    const QColor negative = qobject_cast<const LumekStyle *>(QApplication::style())
                                ? qobject_cast<const LumekStyle *>(QApplication::style())
                                      ->palette()
                                      .colour(LumekStyle::Negative)
                                : QColor();
    // An inactive window or a disabled label paints from another colour group, so a colour set for
    // one group would be lost there.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(passwords->ruleErrorLabel()->palette().color(group, QPalette::WindowText), negative);
    keepWidgetShot(window, "account_widgets_failed");

    passwords->focusFirstInvalid();
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(first->selectedText(), "abcde");
    // focusFirstInvalid() left the text selected and a key would replace it. Moving to the end
    // without marking drops the selection, so F appends and gives "abcdef".
    first->end(false);
    QTest::keyClick(first, Qt::Key_F);
    EXPECT_TRUE(passwords->ruleErrorLabel()->isHidden()) << "six characters";
    // The first field now passes, so the first invalid one is the empty confirmation.
    passwords->focusFirstInvalid();
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClicks(second, QStringLiteral("abcdef"));
    EXPECT_TRUE(passwords->matchErrorLabel()->isHidden());

    // Clearing the fields forgets the password in the validator too.
    passwords->clear();
    // An empty password is too short as well, yet the error stays hidden: clearing also takes back
    // the verdict until the next validate().
    EXPECT_TRUE(first->text().isEmpty());
    EXPECT_TRUE(passwordValidator->password().isEmpty());
    EXPECT_TRUE(passwords->ruleErrorLabel()->isHidden());
    passwordValidator->validate();
    EXPECT_FALSE(passwordValidator->flags() & PasswordEditValidator::LongEnough);
    EXPECT_EQ(PasswordEditValidator::ruleText(), "The password must be at least 6 characters long.");
}

// Covers two duties of the single field: Return is taken before the line edit can act on it, and
// the plain text shown by the toggle lasts no longer than the focus.
TEST_F(AccountWidgets, ReturnStopsAtThePasswordFieldAndLeavingHidesIt)
{
    PasswordWidget *field = passwords->passwordField();
    QLineEdit *edit = field->lineEdit();
    QSignalSpy returned(field, &PasswordWidget::returnPressed);
    QSignalSpy editReturned(edit, &QLineEdit::returnPressed);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("secret"));
    // Key_Return is the main key and Key_Enter the one on the number pad. Both must come out as
    // the field's own signal, hence a count of two.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 2);
    EXPECT_EQ(editReturned.count(), 0) << "the line edit never sees Return";

    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->toggleAction()->text(), "Show password");
    field->toggleAction()->trigger();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->toggleAction()->text(), "Hide password");
    // Losing the focus has to undo all three together: the checked state, the echo mode and the
    // action's text. One left behind would make the next toggle work the wrong way round.
    other->setFocus();
    EXPECT_FALSE(field->toggleAction()->isChecked());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->toggleAction()->text(), "Show password");
}

TEST_F(AccountWidgets, UsernameTextsByLengthAndLanguage)
{
    QLineEdit *edit = names->lineEdit();
    EXPECT_EQ(edit->text(), "admin");
    struct Case
    {
        const char *name;
        QString text;
        bool shown;
        const char *error;
    };
    // U+00E9 takes two bytes in UTF-8, so 14 of them make 28 bytes. One "x" more gives 29, one
    // more U+00E9 gives 30, and both are too long.
    const QString twoByte(14, QChar(0x00E9));
    // The order counts: the accepted 28 byte name comes last, after two errors, and so shows that
    // an error goes away again.
    const Case cases[] = {
        {"the name it started with", QStringLiteral("admin"), false, ""},
        {"blank", QString(), true, "The username cannot be blank."},
        {"29 bytes", twoByte + QStringLiteral("x"), true, "The username is too long."},
        {"30 bytes", twoByte + QChar(0x00E9), true, "The username is too long."},
        {"28 bytes", twoByte, false, ""},
    };
    // One validation before the loop is enough; after it every setText() must bring its own
    // verdict.
    nameValidator->validate();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edit->setText(c.text);
        EXPECT_EQ(names->errorLabel()->isHidden(), !c.shown);
        EXPECT_EQ(names->errorLabel()->text(), QString::fromLatin1(c.error));
    }
    // The flag table without a controller: a taken name.
    names->updateErrorText(UsernameEditValidator::NotEmpty | UsernameEditValidator::Valid);
    // The flags are handed straight to updateErrorText(), so this text is reached without any
    // lookup of names.
    EXPECT_EQ(names->errorLabel()->text(), "The username is already used.");

    // Replaces the text about the taken name with the blank error, which both the focus check and
    // the language switch below rely on.
    edit->clear();
    names->focusIfInvalid();
    EXPECT_TRUE(edit->hasFocus());

    // A language change takes the texts, with no new validation.
    const quint32 flags = nameValidator->flags();
    // Made after the last edit, so whatever it counts comes from the language switch.
    QSignalSpy verdicts(nameValidator.get(), &UsernameEditValidator::flagsChanged);
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // QApplication posts the LanguageChange to its top-level windows, so the labels change once
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(names->errorLabel()->text(), "[The username cannot be blank.]");
    EXPECT_EQ(passwords->passwordField()->toggleAction()->text(), "[Show password]");
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(names->errorLabel()->text(), "The username cannot be blank.");
    EXPECT_EQ(verdicts.count(), 0);
    EXPECT_EQ(nameValidator->flags(), flags);
}

// A password typed for one account and cleared for the next never comes
// back, neither by the keyboard's undo nor in plain text; the eye clicked
// while another field has the focus takes the focus into its own field, so
// leaving hides the password again.
TEST_F(AccountWidgets, AClearedPasswordStaysGoneAndTheEyeShowsOnlyTheFocusedField)
{
    // Both fields get a password, because each keeps an undo history of its own.
    for (PasswordWidget *field : {passwords->passwordField(), passwords->confirmationField()}) {
        QLineEdit *edit = field->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("hunter22"));
    }
    passwords->clear();
    for (PasswordWidget *field : {passwords->passwordField(), passwords->confirmationField()}) {
        QLineEdit *edit = field->lineEdit();
        edit->setFocus();
        // Shown in plain text on purpose, so that anything the undo brought back would be
        // readable.
        field->toggleAction()->setChecked(true);
        ASSERT_EQ(edit->echoMode(), QLineEdit::Normal);
        // QLineEdit::clear() can itself be undone while setText() drops the history, so an empty
        // field alone does not prove the password gone.
        EXPECT_FALSE(edit->isUndoAvailable());
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
        other->setFocus();
    }
    EXPECT_TRUE(passwordValidator->password().isEmpty());

    // The eye is a button inside the field that takes no focus itself.
    PasswordWidget *field = passwords->passwordField();
    QLineEdit *edit = field->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("secret"));
    // The click below has to start with the focus in another field, or it could not show that the
    // eye moves it.
    other->setFocus();
    QToolButton *eye = nullptr;
    // QLineEdit builds a tool button for each action added to it; comparing the default action
    // picks the eye out of whatever buttons the field holds.
    for (QToolButton *button : edit->findChildren<QToolButton *>())
        if (button->defaultAction() == field->toggleAction())
            eye = button;
    ASSERT_NE(eye, nullptr);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(edit->hasFocus()) << "shown in plain text only where the user is";
    keepWidgetShot(window, "account_widgets_password_shown");
    QTest::mouseClick(other, Qt::LeftButton);
    // Makes sure the focus has left the field, whatever the click did.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(field->toggleAction()->isChecked());
    EXPECT_EQ(field->toggleAction()->text(), "Show password");
}

} // namespace
