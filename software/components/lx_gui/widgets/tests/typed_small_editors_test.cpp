// The small editors as a person uses them: keys typed one by one through the
// validators, arrow keys, the mouse wheel, Enter and leaving the field.

#include "lx_gui/widgets/temperature_edit_widget.h"
#include "lx_gui/widgets/universe_range_edit.h"
#include "lx_gui/widgets/user_number_spin_box.h"

#include "lx_gui/tests/command_round_trip.h"
#include "lx_gui/tests/operations_project_support.h"

#include "lx_engine/appengine/usage_user_numbers.h"

#include "tarnix_widgets/colour_slider.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Sends the focus away as a Tab to another widget would.
void leave(QWidget *widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

void wheel(QWidget *widget, int notches)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

std::vector<quint32> typedUniverses(UniverseRangeEdit &edit, quint16 kind, const char *typed, QString *shown)
{
    edit.setProtocol(kind);
    edit.clear();
    edit.setFocus();
    QTest::keyClicks(&edit, QString::fromLatin1(typed));
    *shown = edit.text();
    std::vector<quint32> numbers;
    for (const UniverseKey &key : edit.universes()) {
        EXPECT_EQ(key.kind, kind) << typed;
        numbers.push_back(key.number);
    }
    return numbers;
}

std::vector<quint32> run(quint32 first, quint32 last)
{
    std::vector<quint32> numbers;
    for (quint32 n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

TEST(TypedUniverseRanges, EachProtocolTakesItsOwnNumbersAndNothingElse)
{
    QApplication &app = OperationsTestSupport::widgetApplication();
    (void)app;
    UniverseRangeEdit edit;
    edit.show();
    struct Case
    {
        quint16 kind;
        const char *typed;
        const char *shown;
        std::vector<quint32> stored;
    };
    const std::vector<Case> cases = {
        // Art-Net port addresses are typed and stored from 0 to 32767.
        {UniverseKey::ArtNet, "0", "0", {0}},
        {UniverseKey::ArtNet, "32767", "32767", {32767}},
        {UniverseKey::ArtNet, "32768", "3276", {3276}},
        {UniverseKey::ArtNet, "32766-32767", "32766-32767", {32766, 32767}},
        {UniverseKey::ArtNet, "15-0", "15-0", run(0, 15)},
        // sACN: typed from 1 to 63999, stored one lower.
        {UniverseKey::Sacn, "0", "", {}},
        {UniverseKey::Sacn, "1", "1", {0}},
        {UniverseKey::Sacn, "63999", "63999", {63998}},
        {UniverseKey::Sacn, "64000", "6400", {6399}},
        {UniverseKey::Sacn, "3-1, 2-4", "3-1, 2-4", {0, 1, 2, 1, 2, 3}},
        {UniverseKey::Sacn, "1 - 2 ,5", "1 - 2,5", {0, 1, 4}},
        // KiNET and DMX ports are typed against the sACN numbers.
        {UniverseKey::Kinet, "1-3", "1-3", {0, 1, 2}},
        {UniverseKey::Kinet, "65536", "6553", {6552}},
        {UniverseKey::Kinet, "0", "", {}},
        {UniverseKey::Pathport, "64", "64", {63}},
        {UniverseKey::Pathport, "65", "6", {5}},
        // Garbage, doubled separators and open ends.
        {UniverseKey::Sacn, "a1b", "1", {0}},
        {UniverseKey::Sacn, "1,,2", "1,2", {0, 1}},
        {UniverseKey::Sacn, "-3", "3", {2}},
        {UniverseKey::Sacn, "4-", "4-", {}},
        {UniverseKey::Sacn, "1, ", "1, ", {0}},
        {UniverseKey::ArtNet, " 7", "7", {7}},
        {UniverseKey::ArtNet, "1--2", "1-2", {1, 2}},
    };
    for (const Case &c : cases) {
        QString shown;
        const std::vector<quint32> stored = typedUniverses(edit, c.kind, c.typed, &shown);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.kind << " " << c.typed;
        EXPECT_EQ(stored, c.stored) << c.kind << " " << c.typed;
    }
}

TEST(TypedUniverseRanges, ChangingTheProtocolKeepsOnlyTextThatStillFits)
{
    QApplication &app = OperationsTestSupport::widgetApplication();
    (void)app;
    UniverseRangeEdit edit;
    edit.show();
    struct Case
    {
        quint16 from, to;
        const char *typed;
        const char *kept;
    };
    const std::vector<Case> cases = {
        {UniverseKey::ArtNet, UniverseKey::Sacn, "1-4", "1-4"},
        {UniverseKey::ArtNet, UniverseKey::Pathport, "100", ""},
        {UniverseKey::Sacn, UniverseKey::ArtNet, "40000", ""},
        {UniverseKey::Sacn, UniverseKey::ArtNet, "2-", "2-"},
        {UniverseKey::Sacn, UniverseKey::Kinet, "9", "9"},
        {UniverseKey::Sacn, UniverseKey::Dmx, "9", ""},
    };
    for (const Case &c : cases) {
        edit.setProtocol(c.from);
        edit.clear();
        edit.setFocus();
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        edit.setProtocol(c.to);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.kept)) << c.from << " to " << c.to << " " << c.typed;
        EXPECT_EQ(edit.selectedText(), edit.text()) << "the text is selected for typing over";
    }
}

class TypedTemperature : public ::testing::Test
{
protected:
    TypedTemperature() : changed(&widget, &TemperatureEditWidget::valueChanged)
    {
        widget.resize(300, widget.sizeHint().height());
        widget.show();
    }
    std::vector<int> values() const
    {
        std::vector<int> seen;
        for (const QList<QVariant> &call : changed)
            seen.push_back(call.at(0).value<quint16>());
        return seen;
    }
    QApplication &app = OperationsTestSupport::widgetApplication();
    TemperatureEditWidget widget;
    QSignalSpy changed;
};

TEST_F(TypedTemperature, TypedValuesStopAtTheLimits)
{
    widget.setValue(10);
    QSpinBox *box = widget.spinBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("300"));
    EXPECT_EQ(box->text(), QStringLiteral("30")) << "the 0 that would make 300 is refused";
    EXPECT_EQ(widget.value(), 30);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("-5"));
    EXPECT_EQ(widget.value(), 5);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("255"));
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(widget.value(), 255);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(widget.value(), 254);
    EXPECT_FLOAT_EQ(widget.slider()->level(), 254.0f / 255.0f);
    EXPECT_EQ(values(), (std::vector<int>{3, 30, 5, 2, 25, 255, 254}));
}

TEST_F(TypedTemperature, WheelOnTheSliderStepsOneLevelAtATime)
{
    for (const int start : {3, 128, 254}) {
        widget.setValue(quint16(start));
        changed.clear();
        wheel(widget.slider(), -1);
        wheel(widget.slider(), 1);
        wheel(widget.slider(), 1);
        EXPECT_EQ(values(), (std::vector<int>{start - 1, start, start + 1})) << start;
        EXPECT_EQ(widget.spinBox()->value(), start + 1);
    }
    widget.setValue(255);
    changed.clear();
    wheel(widget.slider(), 1);
    EXPECT_TRUE(values().empty()) << "already at the cool end";

    // Dragged from the warm end over the middle and out past the cool end.
    ColourSlider *slider = widget.slider();
    slider->setFixedWidth(257);
    QCoreApplication::processEvents();
    widget.setValue(40);
    changed.clear();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, y));
    for (const int x : {128, 400}) {
        QMouseEvent drag(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &drag);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(400, y));
    EXPECT_EQ(values(), (std::vector<int>{0, 127, 255}));
    EXPECT_EQ(widget.spinBox()->value(), 255);

    const QString folder = qEnvironmentVariable("TIRNEL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + QStringLiteral("/temperature_dragged.png"));
}

TEST_F(TypedTemperature, NoValueTakesATypedZeroAndStaysEmptyWhenLeftAlone)
{
    QSpinBox *box = widget.spinBox();
    widget.setValue(300);
    box->setFocus();
    leave(box);
    EXPECT_TRUE(box->text().isEmpty()) << "leaving shows no level that none of the values has";
    EXPECT_EQ(widget.value(), 300);
    EXPECT_TRUE(values().empty());

    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("0"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(values(), std::vector<int>{0}) << "the warm end is a level like any other";
    EXPECT_EQ(widget.value(), 0);
    EXPECT_FLOAT_EQ(widget.slider()->level(), 0.0f);

    widget.setValue(256);
    changed.clear();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("7"));
    EXPECT_EQ(values(), std::vector<int>{7});

    // A press at the warm end of the empty slider shows and sends 0.
    widget.setValue(256);
    changed.clear();
    QTest::mouseClick(widget.slider(), Qt::LeftButton, Qt::NoModifier, QPoint(0, widget.slider()->height() / 2));
    EXPECT_EQ(values(), std::vector<int>{0});
    EXPECT_EQ(box->text(), QStringLiteral("0"));
}

constexpr int numberedKind = 45;

class TypedUserNumbers : public OperationsTestSupport::ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        buildIndex();
        box.kind = numberedKind;
        box.show();
        QApplication::setActiveWindow(&box);
    }
    void take(std::initializer_list<quint32> numbers)
    {
        committed([&] {
            for (const quint32 n : numbers)
                UsageTracker::claimUserNumber(numberedKind, n, false, Archive::INVALID_OBJECT, db);
        });
    }
    void own(int number)
    {
        box.ownNumber = number;
        box.setValue(number);
        box.setFocus();
        box.selectAll();
    }
    QApplication &app = OperationsTestSupport::widgetApplication();
    UserNumberSpinBox box;
};

TEST_F(TypedUserNumbers, ArrowsWheelAndPagesJumpOverTakenNumbers)
{
    take({2, 3, 4, 9, 10});
    own(1);
    QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 5);
    wheel(&box, 1);
    EXPECT_EQ(box.value(), 6);
    QTest::keyClick(&box, Qt::Key_PageUp);
    EXPECT_EQ(box.value(), 7) << "a page is one step to the next free number";
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 11);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 7);
    wheel(&box, -1);
    wheel(&box, -1);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 1) << "back to the own number across the taken ones";
    EXPECT_EQ(finished.count(), 10);
}

TEST_F(TypedUserNumbers, TypedClashesAndOverflowsFallBack)
{
    take({5, 65535});
    struct Case
    {
        const char *typed;
        int shownBeforeLeaving, kept;
    };
    const std::vector<Case> cases = {
        {"5", 5, 8},         {"6", 6, 6},           {"65535", 65535, 8}, {"65536", 6553, 6553},
        {"0", 8, 8},         {"99999", 9999, 9999}, {"-3", 3, 3},        {"x", 8, 8},
    };
    for (const Case &c : cases) {
        own(8);
        QTest::keyClicks(&box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box.value(), c.shownBeforeLeaving) << c.typed;
        leave(&box);
        EXPECT_EQ(box.value(), c.kept) << c.typed;
        EXPECT_EQ(box.text(), QString::number(c.kept)) << c.typed;
    }

    // Enter hands the taken number to the owner, whose command refuses it;
    // leaving then puts the own number back.
    own(8);
    QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
    QTest::keyClicks(&box, QStringLiteral("5"));
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(box.value(), 5);
    leave(&box);
    EXPECT_EQ(box.value(), 8);
}

TEST_F(TypedUserNumbers, TheTopOfTheRangeNeitherWrapsNorOverflows)
{
    take({1, 2});
    own(65534);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 65535);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 65535) << "the free 3 below is no step up";
    own(3);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), 3) << "1 and 2 are taken, and 65535 is no step down";
}

} // namespace
