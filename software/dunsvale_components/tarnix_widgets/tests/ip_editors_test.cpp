/*
 * Tests an IPv4 line edit made of four sections, and a configuration form that combines such edits
 * with prefix and netmask boxes. The edit is driven by keys, mouse and clipboard, and each test
 * compares its text, its numeric address and the number of edit signals. For the form, the checks
 * separate values set by code, which stay silent, from user changes, which emit signals. Tests
 * that type or move focus first go through the fixture's focus helper, since sections are selected
 * when the edit gains focus.
 */
#include "tarnix_widgets/input/ip_address_edit.h"
#include "tarnix_widgets/input/ip_configuration_widget.h"
#include "tarnix_widgets/show_more_combo_box.h"

#include "os/socket_address.h"
#include "widget_test_app.h"

#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

quint32 ipTestAddress(const char *text) { return QHostAddress(QLatin1String(text)).toIPv4Address(); }

class IpEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override { WidgetTestSupport::application(); }

    // Shown, active and focused, so that sections are selected as for a user.
    void focus(QWidget &widget, QWidget *target)
    {
        // Order matters: the window has to be shown and active before a child can really hold the
        // focus. A failed ASSERT here ends only this helper, not the test that called it.
        widget.show();
        QApplication::setActiveWindow(&widget);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
    }
};

TEST_F(IpEditorsTest, TypingFillsSectionsAndMovesOn)
{
    // Only digits that change the address count as edits. "1921" gives 1, 19, 192 and then a 1 in
    // the next section, so 4. In "05" the 0 changes nothing and closes its section, so 1. In "256"
    // the 6 would exceed 255 and starts the next section.
    struct Case
    {
        const char *keys;
        const char *text;
        int edits;
    } cases[] = {
        {"1921", "192.1.0.0", 4},
        {"05", "0.5.0.0", 1},
        {"256", "25.6.0.0", 3},
        {"1.2.3.4", "1.2.3.4", 4},
        {"255.255.255.2559", "255.255.255.255", 12},
        {"1..2", "1.0.2.0", 2},
        {"x1y", "1.0.0.0", 1},
    };
    // Each case gets a new edit, so typing starts on the selected 0 of the first section. The stop
    // after a full 255 does not skip a section, a second stop leaves a 0 behind, a digit beyond
    // the last full section is dropped, and letters are ignored.
    for (const Case &c : cases) {
        IPAddressEdit edit;
        focus(edit, &edit);
        EXPECT_EQ(edit.selectedText(), QStringLiteral("0"));
        QSignalSpy edited(&edit, &IPAddressEdit::addressEdited);
        QTest::keyClicks(&edit, QLatin1String(c.keys));
        EXPECT_EQ(edit.text(), QLatin1String(c.text)) << c.keys;
        EXPECT_EQ(edit.address(), ipTestAddress(c.text)) << c.keys;
        EXPECT_EQ(edited.count(), c.edits) << c.keys;
    }

    IPAddressEdit edit;
    edit.setAddress(ipTestAddress("10.20.30.40"));
    focus(edit, &edit);
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    QSignalSpy finished(&edit, &QLineEdit::editingFinished);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right);
    // Two steps right from section 0 select all of section 2; one step left selects section 1.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("30"));
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.currentSection(), 1);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("20"));
}

TEST_F(IpEditorsTest, BackspaceCases)
{
    IPAddressEdit edit;
    edit.setAddress(ipTestAddress("192.168.0.5"));
    focus(edit, &edit);
    QSignalSpy edited(&edit, &IPAddressEdit::addressEdited);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right);
    ASSERT_EQ(edit.selectedText(), QStringLiteral("0"));
    // Backspace on a selected 0 goes back a section and empties that one instead: 168 becomes 0,
    // counted as one edit.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("192.0.0.5"));
    EXPECT_EQ(edit.currentSection(), 1);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("0"));
    EXPECT_EQ(edited.count(), 1);

    // Emptying a section refills it with 0.
    QTest::keyClick(&edit, Qt::Key_Left);
    // The first section holds 192 here, so this empties it in place; there is no section before it
    // to move to.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("0.0.0.5"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("0"));
    EXPECT_EQ(edited.count(), 2);
    // A selected 0 in the first section stays.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("0.0.0.5"));
    EXPECT_EQ(edited.count(), 2);

    // Deleting digits one by one.
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right);
    // The 5 replaces the selected 5 and the 7 makes it 57. Backspace then removes only the 7,
    // because the section is no longer selected as a whole.
    QTest::keyClicks(&edit, QStringLiteral("57"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("0.0.0.5"));
    EXPECT_EQ(edit.address(), 5u);
}

TEST_F(IpEditorsTest, OptionsConstrainTheAddress)
{
    IPAddressEdit multicast;
    multicast.setAddress(ipTestAddress("10.0.0.1"));
    // Turning the option on corrects the address already held: the first octet goes up from 10 to
    // 224 and the rest is kept.
    multicast.setOption(IPAddressEdit::MulticastAddress, true);
    EXPECT_EQ(multicast.text(), QStringLiteral("224.0.0.1"));
    focus(multicast, &multicast);
    QTest::keyClicks(&multicast, QStringLiteral("10"));
    // While the section is being typed a value below 224 is let through, or no number could be
    // entered digit by digit. It is corrected when the section is left.
    EXPECT_EQ(multicast.text(), QStringLiteral("10.0.0.1"));
    QTest::keyClick(&multicast, Qt::Key_Right);
    EXPECT_EQ(multicast.text(), QStringLiteral("224.0.0.1"));
    QTest::keyClick(&multicast, Qt::Key_Left);
    // Emptying the first section gives 224 here, not 0.
    QTest::keyClick(&multicast, Qt::Key_Backspace);
    EXPECT_EQ(multicast.text(), QStringLiteral("224.0.0.1"));
    multicast.setAddress(ipTestAddress("239.1.2.3"));
    EXPECT_EQ(multicast.text(), QStringLiteral("239.1.2.3"));

    IPAddressEdit broadcast;
    // The last two octets are fixed at 255, and a new address only supplies the first two.
    broadcast.setOption(IPAddressEdit::LastTwoOctetsBroadcast, true);
    EXPECT_EQ(broadcast.text(), QStringLiteral("0.0.255.255"));
    broadcast.setAddress(ipTestAddress("10.1.2.3"));
    EXPECT_EQ(broadcast.text(), QStringLiteral("10.1.255.255"));
    focus(broadcast, &broadcast);
    // The first stop leads to section 1. Later stops have nowhere to go, so 2, 3 and 4 all land
    // there and make 234.
    QTest::keyClicks(&broadcast, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(broadcast.text(), QStringLiteral("1.234.255.255")) << "stops never pass the second section";
    EXPECT_EQ(broadcast.currentSection(), 1);
    // A click near the right end would fall in the last section; it is led back to section 1, the
    // last one that can be edited.
    QTest::mouseClick(&broadcast, Qt::LeftButton, Qt::NoModifier, QPoint(broadcast.width() - 8, broadcast.height() / 2));
    EXPECT_EQ(broadcast.currentSection(), 1);
    EXPECT_EQ(broadcast.selectedText(), QStringLiteral("234"));

    QWidget window;
    auto *optional = new IPAddressEdit(&window);
    auto *other = new QLineEdit(&window);
    optional->setOption(IPAddressEdit::EmptyWhenZero, true);
    EXPECT_EQ(optional->text(), QString());
    focus(window, optional);
    EXPECT_EQ(optional->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(optional->selectedText(), QStringLiteral("0"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(optional->text(), QString());
}

TEST_F(IpEditorsTest, PasteTakesOnlyWholeAddresses)
{
    // Refused texts leave the address and the count alone: an octet over 255, three parts only, a
    // blank in front or a line break behind. Leading zeros are read as decimal, so "010" is 10.
    // Pasting the address already held is no edit, and a new one counts once, not once for each
    // section.
    struct Case
    {
        const char *clipboard;
        const char *text;
        int edits;
    } cases[] = {
        {"256.1.1.1", "9.9.9.9", 0},   {"1.2.3", "9.9.9.9", 0},           {" 1.2.3.4", "9.9.9.9", 0},
        {"1.2.3.4\n", "9.9.9.9", 0},   {"010.001.002.003", "10.1.2.3", 1}, {"9.9.9.9", "9.9.9.9", 0},
        {"192.168.1.200", "192.168.1.200", 1},
    };
    for (const Case &c : cases) {
        IPAddressEdit edit;
        edit.setAddress(ipTestAddress("9.9.9.9"));
        QSignalSpy edited(&edit, &IPAddressEdit::addressEdited);
        QApplication::clipboard()->setText(QLatin1String(c.clipboard));
        edit.paste();
        EXPECT_EQ(edit.text(), QLatin1String(c.text)) << c.clipboard;
        EXPECT_EQ(edit.address(), ipTestAddress(c.text)) << c.clipboard;
        EXPECT_EQ(edited.count(), c.edits) << c.clipboard;
    }

    IPAddressEdit multicast;
    multicast.setOption(IPAddressEdit::MulticastAddress, true);
    QApplication::clipboard()->setText(QStringLiteral("10.0.0.1"));
    // A pasted address is corrected like one set by code, so the first octet becomes 224.
    multicast.paste();
    EXPECT_EQ(multicast.text(), QStringLiteral("224.0.0.1"));
    EXPECT_EQ(multicast.address(), ipTestAddress("224.0.0.1"));
}

TEST(IpEditorsDeathTest, SectionBeyondTheLastEndsTheProgram)
{
    // This style runs the test program anew for the dying statement instead of going on from a
    // bare fork, which matters once threads exist. The application is therefore created inside the
    // statement, and the test does without the fixture.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WidgetTestSupport::application();
            IPAddressEdit edit;
            edit.selectSection(4);
        },
        "Assert: 'index < 4' is FALSE");
}

TEST_F(IpEditorsTest, FormLayoutAndSelectors)
{
    IpConfigurationWidget widget;
    const IpConfigurationForm &ui = widget.form();
    EXPECT_EQ(widget.objectName(), QStringLiteral("IpConfigurationWidget"));
    EXPECT_EQ(widget.size(), QSize(331, 140));
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(ui.dhcpEdit->text(), QStringLiteral("Use DHCP to obtain IP address"));
    EXPECT_EQ(ui.staticEdit->text(), QStringLiteral("Use static IP address"));
    EXPECT_TRUE(ui.staticEdit->isChecked());
    EXPECT_EQ(ui.cidrPrefixEdit->toolTip(), QStringLiteral("Routing prefix"));
    EXPECT_EQ(ui.subnetStackedWidget->currentWidget(), ui.subnetMaskEdit);
    // 15 means that the four lowest option bits are set and no others.
    EXPECT_EQ(widget.options(), 15u);
    EXPECT_EQ(widget.focusProxy(), ui.dhcpEdit);
    for (const char *name : {"gridLayout", "horizontalLayout_13"})
        EXPECT_NE(widget.findChild<QLayout *>(QLatin1String(name)), nullptr) << name;
    for (const char *name : {"ipAddressLabel", "slashLabel", "subnetMaskLabel", "subnetMaskDisplay", "defaultGatewayLabel"})
        EXPECT_NE(widget.findChild<QLabel *>(QLatin1String(name)), nullptr) << name;

    // An independent oracle for the masks of every prefix length.
    QProcess python;
    // Prints "prefix mask" for the lengths 0 to 32, 33 lines in all. The test needs python3 on the
    // path and stops at the wait below if it cannot be started.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import ipaddress\nfor n in range(33): print(n, ipaddress.IPv4Network('0.0.0.0/%d' % n).netmask)")});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 33);
    // The boxes offer lengths 1 to 31 only, so an entry's index is its length minus 1.
    ASSERT_EQ(ui.cidrPrefixEdit->count(), 31);
    ASSERT_EQ(ui.subnetMaskEdit->count(), 31);
    for (const QString &line : lines) {
        const int prefix = line.section(QLatin1Char(' '), 0, 0).toInt();
        const QString mask = line.section(QLatin1Char(' '), 1, 1);
        // Both directions are checked for all 33 lengths, for example 20 against 255.255.240.0.
        // Lengths 0 and 32 are then skipped because the boxes have no entry for them.
        EXPECT_EQ(QHostAddress(Tarnix::prefixLengthToNetmask(uint8_t(prefix))).toString(), mask) << prefix;
        EXPECT_EQ(Tarnix::netmaskPrefixLength(QHostAddress(mask).toIPv4Address()), prefix) << prefix;
        if (prefix < 1 || prefix > 31)
            continue;
        EXPECT_EQ(ui.subnetMaskEdit->itemText(prefix - 1), mask);
        EXPECT_EQ(ui.subnetMaskEdit->itemData(prefix - 1, Qt::UserRole).toInt(), prefix);
        EXPECT_EQ(ui.cidrPrefixEdit->itemText(prefix - 1), QString::number(prefix));
        // The filter accepts just the masks that end on an octet boundary: 8, 16 and 24.
        const bool shortList = prefix == 8 || prefix == 16 || prefix == 24;
        EXPECT_EQ(ui.subnetMaskEdit->filterModel()->predicate()(ui.subnetMaskEdit->model()->index(prefix - 1, 0)), shortList);
    }
    // Masks with a gap in their one bits have no prefix length. They give 255, which no real
    // length of 0 to 32 can be mistaken for.
    for (const char *mask : {"255.0.255.0", "0.255.255.255", "255.255.255.1"})
        EXPECT_EQ(Tarnix::netmaskPrefixLength(ipTestAddress(mask)), 255) << mask;
}

TEST_F(IpEditorsTest, SubnetPrefixAndMaskHeldInStep)
{
    IpConfigurationWidget widget;
    const IpConfigurationForm &ui = widget.form();
    QSignalSpy subnets(&widget, &IpConfigurationWidget::subnetChanged);
    // The index is the prefix length minus 1: /24 is 23 and /9 is 8. A mask with a gap clears and
    // disables both boxes and shows "-". The masks for /0 and /32 are valid but not listed, so the
    // index is -1 while the boxes stay enabled.
    struct Case
    {
        const char *mask;
        int index;
        bool enabled;
        const char *label;
    } cases[] = {
        {"255.255.255.0", 23, true, "255.255.255.0"},
        {"255.0.255.0", -1, false, "-"},
        {"0.0.0.0", -1, true, "0.0.0.0"},
        {"255.255.255.255", -1, true, "255.255.255.255"},
        {"255.128.0.0", 8, true, "255.128.0.0"},
    };
    // The same widget takes every mask in turn, so the case after the disabled one also proves
    // that the boxes are enabled again.
    for (const Case &c : cases) {
        widget.setSubnet(QHostAddress(QLatin1String(c.mask)));
        EXPECT_EQ(ui.cidrPrefixEdit->currentIndex(), c.index) << c.mask;
        EXPECT_EQ(ui.subnetMaskEdit->currentIndex(), c.index) << c.mask;
        EXPECT_EQ(ui.subnetMaskEdit->isEnabled(), c.enabled) << c.mask;
        EXPECT_EQ(ui.cidrPrefixEdit->isEnabled(), c.enabled) << c.mask;
        EXPECT_EQ(ui.subnetMaskDisplay->text(), QLatin1String(c.label)) << c.mask;
    }
    EXPECT_EQ(subnets.count(), 0);

    // Index 15 is /16. The mask box follows the prefix box, yet the pair reports the change once.
    ui.cidrPrefixEdit->setCurrentIndex(15);
    ASSERT_EQ(subnets.count(), 1);
    EXPECT_EQ(subnets.at(0).at(0).value<QHostAddress>(), QHostAddress(QStringLiteral("255.255.0.0")));
    EXPECT_EQ(ui.subnetMaskEdit->currentText(), QStringLiteral("255.255.0.0"));
    EXPECT_EQ(widget.subnet(), QHostAddress(QStringLiteral("255.255.0.0")));
    ui.subnetMaskEdit->setCurrentIndex(7);
    EXPECT_EQ(ui.cidrPrefixEdit->currentText(), QStringLiteral("8"));
    EXPECT_EQ(subnets.count(), 2);
}

TEST_F(IpEditorsTest, DhcpChoiceAndUserEdits)
{
    IpConfigurationWidget widget;
    const IpConfigurationForm &ui = widget.form();
    QSignalSpy toggled(&widget, &IpConfigurationWidget::dhcpToggled);
    QSignalSpy addresses(&widget, &IpConfigurationWidget::ipAddressChanged);
    QSignalSpy gateways(&widget, &IpConfigurationWidget::defaultGatewayChanged);

    widget.setIpAddress(QHostAddress(QStringLiteral("10.0.0.2")));
    widget.setDefaultGateway(QHostAddress(QStringLiteral("10.0.0.1")));
    EXPECT_EQ(ui.ipAddressEdit->text(), QStringLiteral("10.0.0.2"));
    widget.setDhcpEnabled(true);
    EXPECT_TRUE(ui.dhcpEdit->isChecked());
    EXPECT_FALSE(ui.ipAddressEdit->isEnabled());
    EXPECT_FALSE(ui.defaultGatewayEdit->isEnabled());
    // Counts cannot be negative, so a sum of 0 means that none of the three signals was sent.
    EXPECT_EQ(toggled.count() + addresses.count() + gateways.count(), 0);

    focus(widget, ui.staticEdit);
    // Space toggles the button as a user would, so this time the signal is sent, and the focus
    // moves on to the address field.
    QTest::keyClick(ui.staticEdit, Qt::Key_Space);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(ui.ipAddressEdit->isEnabled());
    EXPECT_TRUE(ui.ipAddressEdit->hasFocus());

    QTest::keyClicks(ui.ipAddressEdit, QStringLiteral("172"));
    // One signal for each digit: 1, 17 and 172. The other three octets keep their values.
    EXPECT_EQ(addresses.count(), 3);
    EXPECT_EQ(widget.ipAddress(), QHostAddress(QStringLiteral("172.0.0.2")));
    QApplication::clipboard()->setText(QStringLiteral("192.168.7.9"));
    ui.defaultGatewayEdit->paste();
    ASSERT_EQ(gateways.count(), 1);
    EXPECT_EQ(widget.defaultGateway(), QHostAddress(QStringLiteral("192.168.7.9")));

    widget.setIpAddress(QHostAddress());
    EXPECT_EQ(ui.ipAddressEdit->text(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(ui.ipAddressEdit->isEnabled());

    widget.focusField(IpConfigurationWidget::DefaultGateway);
    EXPECT_TRUE(ui.defaultGatewayEdit->hasFocus());
    // 17 names no field, so the focus stays where it was.
    widget.focusField(17);
    EXPECT_TRUE(ui.defaultGatewayEdit->hasFocus());
    widget.setLabelColumnMinimumWidth(150);
    widget.resize(400, 160);
    // Makes the layout apply the new minimum now; the column width read next would otherwise be
    // the old one.
    ui.gridLayout->activate();
    EXPECT_GE(widget.labelColumnWidth(), 150);

    // DHCP is on when its choice is hidden. The form has to go back to static mode, or the fields
    // would stay disabled with no visible way to enable them.
    widget.setDhcpEnabled(true);
    widget.setOptions(IpConfigurationWidget::ShowDhcpChoice | IpConfigurationWidget::ShowDefaultGateway, false);
    EXPECT_FALSE(widget.dhcpEnabled());
    EXPECT_TRUE(ui.staticEdit->isChecked());
    EXPECT_TRUE(ui.dhcpEdit->isHidden());
    EXPECT_TRUE(ui.defaultGatewayEdit->isHidden());
    EXPECT_TRUE(ui.defaultGatewayLabel->isHidden());
    // The DHCP button is hidden and can no longer take the focus, so the address field does.
    EXPECT_EQ(widget.focusProxy(), ui.ipAddressEdit);
    EXPECT_TRUE(ui.cidrPrefixEdit->isEnabled()) << "static mode leaves the fields editable";

    widget.setOptions(IpConfigurationWidget::EditableSubnetMask, false);
    EXPECT_EQ(ui.subnetStackedWidget->currentWidget(), ui.subnetMaskDisplay);
    widget.setOptions(IpConfigurationWidget::OptionalDefaultGateway, true);
    // The form's option is passed on to the gateway edit as its own option for a blank zero.
    EXPECT_TRUE(ui.defaultGatewayEdit->options() & IPAddressEdit::EmptyWhenZero);
    widget.hide();
}

TEST_F(IpEditorsTest, FormPicture)
{
    IpConfigurationWidget widget;
    widget.setIpAddress(QHostAddress(QStringLiteral("192.168.1.20")));
    widget.setSubnet(QHostAddress(QStringLiteral("255.255.255.0")));
    widget.setDefaultGateway(QHostAddress(QStringLiteral("192.168.1.1")));
    widget.resize(331, 140);
    const QImage image = widget.grab().toImage();
    const IpConfigurationForm &ui = widget.form();
    const QColor base = ui.ipAddressEdit->palette().color(QPalette::Active, QPalette::Base);
    const QColor window = widget.palette().color(QPalette::Active, QPalette::Window);
    const QRect ip = ui.ipAddressEdit->geometry();
    // The points lie in flat areas: near the right end of the fields, beyond the short
    // left-aligned addresses, and in the margin of the form. The gateway point uses the width of
    // the address field, so it relies on both fields being equally wide.
    struct Point
    {
        const char *name;
        QPoint at;
        QColor colour;
    } points[] = {
        {"address field, right end", QPoint(ip.right() - 4, ip.center().y()), base},
        {"spacer column", QPoint(widget.width() - 3, ip.center().y()), window},
        {"gateway field, right end", ui.defaultGatewayEdit->geometry().center() + QPoint(ip.width() / 2 - 4, 0), base},
    };
    for (const Point &p : points)
        EXPECT_EQ(image.pixelColor(p.at), p.colour) << p.name;

    const QString stored = QStringLiteral(TIRNEL_TEST_DATA_DIR "/ip_configuration_form.png");
    // With the variable set, the picture is written before it is read back, so the checks below
    // then run on the new file.
    if (qEnvironmentVariableIsSet("TARNIX_WRITE_TEST_PICTURES"))
        image.save(stored);
    const QImage reference(stored);
    ASSERT_FALSE(reference.isNull());
    for (const Point &p : points) {
        // The stored picture may have another size. A reference 662 pixels wide against 331
        // doubles each point, and multiplying before dividing keeps the precision.
        const QColor r = reference.pixelColor(p.at * reference.width() / image.width());
        // The three channel differences are added up and may reach 12 together, for example 4 in
        // each, which allows for small colour shifts in the stored picture.
        EXPECT_LE(std::abs(r.red() - p.colour.red()) + std::abs(r.green() - p.colour.green()) +
                      std::abs(r.blue() - p.colour.blue()),
                  12)
            << p.name;
    }
}

} // namespace
