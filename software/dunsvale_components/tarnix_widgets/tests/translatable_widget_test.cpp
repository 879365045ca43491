/*
 * Checks that texts are refreshed on polish and on a language change without signals going out,
 * and that a proxy keeps its inner widget at its own size. Objects and callbacks handed to
 * addTranslation() are run by the widget that holds them, so the tests send LanguageChange to that
 * widget and look at the results. The combo test watches for silence from outside with signal
 * spies, while the button test samples the blocked state from inside the refresh.
 */
#include "tarnix_widgets/enum_combo.h"
#include "tarnix_widgets/proxy_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTranslator>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Puts its refresh count into its text and samples signalsBlocked() during the call, because the
// block is lifted again before a test could look.
class TranslatableTestButton : public TranslatableWidget<QPushButton, Ui::NoForm>
{
public:
    using TranslatableWidget::TranslatableWidget;
    int retranslations = 0;
    bool signalsBlockedDuringRetranslation = false;
    void retranslateUi() override
    {
        ++retranslations;
        signalsBlockedDuringRetranslation = signalsBlocked();
        setText(QStringLiteral("text %1").arg(retranslations));
    }
};

class TranslatableTestProxy : public ProxyWidget<QLineEdit>
{
public:
    TranslatableTestProxy() { setWidget(new QLineEdit); }
};

// End is one past the last shade and serves as the exclusive bound of a fill: Dark to End gives
// three entries.
enum class Shade { Dark, Mid, Light, End };

// Every text of the context "Shades" comes back with a prefix, as a loaded
// translation would.
class PrefixTranslator : public QTranslator
{
public:
    explicit PrefixTranslator(QString prefix) : m_prefix(std::move(prefix)) {}
    // No file is loaded, so the base class would call this translator empty, and
    // installTranslator() treats an empty one as having nothing to announce.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string, unlike an empty one, means "not translated here", so texts of other
        // contexts keep their usual lookup.
        return qstrcmp(context, "Shades") == 0 ? m_prefix + QLatin1String(source) : QString();
    }

private:
    QString m_prefix;
};

QString shadeName(Shade shade)
{
    static const char *const names[] = {"Dark", "Mid", "Light"};
    // Values outside the table, End (3) among them, give "?" and never index past the three names.
    return int(shade) >= 0 && int(shade) < 3 ? QCoreApplication::translate("Shades", names[int(shade)])
                                             : QStringLiteral("?");
}

} // namespace

// Lets a Shade travel in a QVariant, as the item data does. The macro has to stand at global
// scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Shade)

TEST(EnumComboTest, FillsInOrderAndFollowsTheLanguageSilently)
{
    WidgetTestSupport::application();
    TranslatableWidget<QWidget, Ui::NoForm> page;
    auto *combo = new QComboBox(&page);
    auto *empty = new QComboBox(&page);
    page.addTranslation(std::make_unique<Tarnix::EnumCombo<Shade>>(combo, Shade::Dark, Shade::End, &shadeName));
    // First and end are the same, so the range holds no shade and the combo must stay empty, now
    // and after the language change.
    page.addTranslation(std::make_unique<Tarnix::EnumCombo<Shade>>(empty, Shade::Mid, Shade::Mid, &shadeName));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(empty->count(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(combo->itemData(i, Qt::UserRole).userType(), qMetaTypeId<Shade>());
        EXPECT_EQ(combo->itemData(i, Qt::UserRole).value<Shade>(), Shade(i));
        EXPECT_TRUE(combo->itemIcon(i).isNull());
    }
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Light"));

    combo->setCurrentIndex(2);
    // Data that no longer reads as a shade names the first value; a plain
    // number still names its own.
    combo->setItemData(0, QStringLiteral("no shade"), Qt::UserRole);
    combo->setItemData(1, 2, Qt::UserRole);
    QSignalSpy indexChanges(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    QSignalSpy textChanges(combo, &QComboBox::currentTextChanged);
    PrefixTranslator translator(QStringLiteral("fr-"));
    QCoreApplication::installTranslator(&translator);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() returns only after the page has handled the event, so the translator can be
    // taken out on the next line with the new texts already in place.
    QCoreApplication::sendEvent(&page, &change);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("fr-Dark"));
    // Row 1 now carries the number 2, which is Light: the text follows the stored data, not the
    // row.
    EXPECT_EQ(combo->itemText(1), QStringLiteral("fr-Light"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("fr-Light"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(indexChanges.count(), 0);
    EXPECT_EQ(textChanges.count(), 0);
    EXPECT_FALSE(combo->signalsBlocked());
    EXPECT_EQ(empty->count(), 0);
}

TEST(TranslatableWidgetTest, RetranslatesOnPolishAndLanguageChange)
{
    WidgetTestSupport::application();
    TranslatableTestButton button(QStringLiteral("start"));
    int bound = 0;
    button.addTranslation([&] { ++bound; });
    // addTranslation() runs its callback at once, whereas retranslateUi() waits for the polish;
    // from then on both counts rise together.
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(button.retranslations, 0);
    button.show(); // polishes
    EXPECT_EQ(button.retranslations, 1);
    EXPECT_EQ(bound, 2);
    EXPECT_TRUE(button.signalsBlockedDuringRetranslation);
    EXPECT_FALSE(button.signalsBlocked());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&button, &change);
    EXPECT_EQ(button.retranslations, 2);
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(button.text(), QStringLiteral("text 2"));
    // A blocked widget stays blocked afterwards.
    button.blockSignals(true);
    QCoreApplication::sendEvent(&button, &change);
    EXPECT_TRUE(button.signalsBlocked());
}

TEST(ProxyWidgetTest, InnerWidgetFillsTheProxy)
{
    WidgetTestSupport::application();
    TranslatableTestProxy proxy;
    ASSERT_NE(proxy.widget(), nullptr);
    // As the parent, the proxy also deletes the inner widget, so the test frees nothing itself.
    EXPECT_EQ(proxy.widget()->parentWidget(), &proxy);
    EXPECT_EQ(proxy.sizeHint(), proxy.widget()->sizeHint());
    EXPECT_EQ(proxy.minimumSizeHint(), proxy.widget()->minimumSizeHint());
    proxy.resize(240, 40);
    proxy.show();
    // The inner widget gets the full size with no margin, both when shown and on a later resize.
    EXPECT_EQ(proxy.widget()->size(), QSize(240, 40));
    proxy.resize(100, 30);
    EXPECT_EQ(proxy.widget()->size(), QSize(100, 30));
}
