#include "tarnix_widgets/proxy_widget.h"
#include "tarnix_widgets/translatable_widget.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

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

} // namespace

TEST(TranslatableWidgetTest, RetranslatesOnPolishAndLanguageChange)
{
    WidgetTestSupport::application();
    TranslatableTestButton button(QStringLiteral("start"));
    int bound = 0;
    button.addTranslation([&] { ++bound; });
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
    EXPECT_EQ(proxy.widget()->parentWidget(), &proxy);
    EXPECT_EQ(proxy.sizeHint(), proxy.widget()->sizeHint());
    EXPECT_EQ(proxy.minimumSizeHint(), proxy.widget()->minimumSizeHint());
    proxy.resize(240, 40);
    proxy.show();
    EXPECT_EQ(proxy.widget()->size(), QSize(240, 40));
    proxy.resize(100, 30);
    EXPECT_EQ(proxy.widget()->size(), QSize(100, 30));
}
