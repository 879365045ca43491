// The wizards' small widgets: the information button and its popover, the
// image view, the propped-up tool bar, the painter library's press rule, the
// object view, the one-time code field and the coordinate field, the last
// against Python's decimal arithmetic.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/widgets/cloud_two_factor_authentication_widget.h"
#include "orbisk/widgets/geo_coord_edit_widget.h"
#include "orbisk/widgets/image_view.h"
#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/painter_library_view.h"
#include "orbisk/widgets/propped_up_tool_bar.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/popover_widget.h"

#include <QAction>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// SetUp calls ShellTest::app() before the body of a test runs, since Qt needs the application
// object to exist before the first widget is constructed.
class SmallDisplayWidgets : public ::testing::Test
{
protected:
    void SetUp() override { ShellTest::app(); }
};

// Records what the view asks for instead of acting on it: activateIndex and startDragIndex append
// their index to a list. The two using-declarations make inherited members public, so a test can
// call startDrag() itself and need not simulate the mouse travel that begins a drag.
class Library : public PainterLibraryView
{
public:
    using PainterLibraryView::PainterLibraryView;
    QModelIndexList activated;
    QModelIndexList dragged;
    using PainterLibraryView::selectedIndexes;
    using PainterLibraryView::startDrag;

protected:
    void activateIndex(const QModelIndex &index) override { activated << index; }
    void startDragIndex(const QModelIndex &index) override { dragged << index; }
};

// Gives the four actions wording that differs from the default texts, so a test can tell that the
// widget took its texts from this interface. The widget receives a plain pointer to it, so the
// object has to outlive the widget.
class NamedActions : public ObjectViewActionInterface
{
public:
    void retranslateAddAction(QAction *action) override { action->setText(QStringLiteral("New Tag Set")); }
    void retranslateEditAction(QAction *action) override { action->setText(QStringLiteral("Rename Tag Set")); }
    void retranslateDeleteAction(QAction *action) override { action->setText(QStringLiteral("Remove Tag Set")); }
    void retranslateSettingsAction(QAction *action) override { action->setText(QStringLiteral("Tag Options")); }
};

QString shot(const char *name) { return ShellTest::shotPath(name); }

} // namespace

TEST_F(SmallDisplayWidgets, InformationButtonPopsItsTextAndStaysCheckedWhileShown)
{
    QWidget window;
    window.resize(300, 200);
    auto *button = new InformationPopupButton(&window);
    button->move(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(button->isEnabled()) << "nothing to explain yet";
    // The label tells whether a popover opened: it has no parent widget until a popover holds it.
    // A null parent after this click therefore means that nothing was shown.
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    EXPECT_EQ(button->label()->parentWidget(), nullptr) << "an empty text pops nothing";
    // The expected side goes through dpiScaled and qRound, so the check follows the screen's
    // scaling instead of assuming 16 pixels.
    const int side = qRound(dpiScaled(16));
    EXPECT_EQ(button->widget()->iconSize(), QSize(side, side));
    EXPECT_FALSE(button->widget()->icon().isNull()) << "the information picture resolves";
    EXPECT_TRUE(button->widget()->autoRaise());

    button->setText(QStringLiteral("Why this matters."));
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    ASSERT_NE(button->label()->parentWidget(), nullptr) << "the popover holds the text";
    EXPECT_TRUE(button->label()->isVisible());
    EXPECT_TRUE(button->widget()->isChecked());
    EXPECT_TRUE(button->label()->wordWrap());
    window.grab().save(shot("information_popup_button.png"));
    PopoverWidget::closePopovers();
    // The button may be unchecked later than closePopovers() returns, so the state is polled with
    // the event loop running, for at most ten seconds. The text is emptied after that, when the
    // popover has let go of the button.
    QTRY_VERIFY_WITH_TIMEOUT(!button->widget()->isChecked(), 10000);
    button->setText(QString());
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(SmallDisplayWidgets, ImageViewCentresTheScaledPictureWithItsAspect)
{
    QPixmap picture(40, 20);
    picture.fill(Qt::red);
    ImageView view;
    EXPECT_EQ(view.minimumSizeHint(), QSize(50, 50));
    view.resize(100, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPixmap(picture);
    // The view is 100 by 200 and the picture 40 by 20, so the width allows a factor of 100 / 40 =
    // 2.5 and the height 200 / 20 = 10. The smaller factor wins, which gives 100 by 50.
    EXPECT_EQ(view.scaledPixmap().size(), QSize(100, 50)) << "fits the width, keeps 2:1";
    QImage drawn(100, 200, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first; otherwise a stray red could pass
    // for the picture.
    drawn.fill(Qt::white);
    view.render(&drawn);
    // The 50 picture rows run from 75 to 75 + 50 - 1 = 124, and the probes at 74 and 125 catch a
    // shift by a single row. Those two are compared with "not red" rather than with white, because
    // render() also paints the widget's own background.
    EXPECT_NE(QColor(drawn.pixel(50, 74)), QColor(Qt::red)) << "above the centred picture";
    EXPECT_EQ(QColor(drawn.pixel(50, 75)), QColor(Qt::red)) << "(200 - 50) / 2 = 75";
    EXPECT_EQ(QColor(drawn.pixel(50, 124)), QColor(Qt::red));
    EXPECT_NE(QColor(drawn.pixel(50, 125)), QColor(Qt::red));
    view.grab().save(shot("image_view_centred.png"));
    // Now 60 / 40 = 1.5 is the limiting factor and 20 * 1.5 = 30 the height. The picture is not
    // set again, so the view has to scale anew from the picture it was given, in answer to the
    // resize.
    view.resize(60, 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.scaledPixmap().size(), QSize(60, 30)) << "scaled again on resize";
}

TEST_F(SmallDisplayWidgets, ProppedUpToolBarKeepsRoomForTwoButtons)
{
    ProppedUpToolBar bar;
    bar.setIconSize(QSize(24, 24));
    // The expected button size is asked from the bar's own style with an icon-only option, so the
    // test holds under whichever style is active and needs no fixed pixel numbers.
    QStyleOptionToolButton option;
    option.initFrom(&bar);
    option.iconSize = bar.iconSize();
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    const QSize button = bar.style()->sizeFromContents(QStyle::CT_ToolButton, &option, bar.iconSize(), &bar);
    const QMargins margins = bar.layout()->contentsMargins();
    // Two buttons side by side and one in height, plus the layout's margins. With a 30 by 30
    // button and margins of 2 that would be 2 * 30 + 4 = 64 by 30 + 4 = 34.
    EXPECT_EQ(bar.minimumSizeHint(), QSize(2 * button.width() + margins.left() + margins.right(),
                                           button.height() + margins.top() + margins.bottom()));
    // The variable button still holds the size worked out for 24-pixel icons. A larger hint now
    // shows that the bar computes it from the current icon size and does not keep the first
    // result.
    bar.setIconSize(QSize(48, 48));
    EXPECT_GT(bar.minimumSizeHint().height(), button.height()) << "follows the icon size";
}

TEST_F(SmallDisplayWidgets, PainterLibraryActsOnThePressedItemOnly)
{
    QStandardItemModel model;
    for (const char *name : {"Wash", "Beam"}) {
        auto *item = new QStandardItem(QString::fromLatin1(name));
        // The items lack ItemIsSelectable and the view is in NoSelection mode, so the selection
        // model has nothing to report. What selectedIndexes() returns below is the pressed item.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        model.appendRow(item);
    }
    // Beam stays enabled, so it can be pressed, but loses ItemIsDragEnabled. It is the counterpart
    // to Wash in the drag checks.
    model.item(1)->setFlags(Qt::ItemIsEnabled);
    Library view;
    view.setModel(&model);
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(view.dragEnabled());

    const QPoint empty(100, 280);
    // The point has to lie below both rows. If a style made the rows tall enough to reach it, the
    // test stops here instead of checking the wrong thing.
    ASSERT_FALSE(view.indexAt(empty).isValid());
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_TRUE(view.selectedIndexes().isEmpty());
    view.startDrag(Qt::CopyAction);
    EXPECT_TRUE(view.dragged.isEmpty()) << "no drag from empty space";
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, empty);

    const QPoint wash = view.visualRect(model.index(0, 0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, wash);
    EXPECT_EQ(view.selectedIndexes(), QModelIndexList{model.index(0, 0)});
    // The drag is started while the button is still down, because the release clears the pressed
    // item and a later call would find nothing to drag.
    view.startDrag(Qt::CopyAction);
    EXPECT_EQ(view.dragged, QModelIndexList{model.index(0, 0)});
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, wash);
    EXPECT_TRUE(view.selectedIndexes().isEmpty()) << "cleared on release";
    // The list is compared as a whole, so it also shows that the earlier press and release on
    // empty space activated nothing.
    EXPECT_EQ(view.activated, QModelIndexList{model.index(0, 0)});

    const QPoint beam = view.visualRect(model.index(1, 0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, beam);
    view.startDrag(Qt::CopyAction);
    // The one entry is Wash from the drag before; had Beam been dragged, the size would be 2.
    EXPECT_EQ(view.dragged.size(), 1) << "an item that cannot be dragged starts nothing";
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, beam);
}

TEST_F(SmallDisplayWidgets, ObjectViewShowsThePlaceholderUntilTheRootHasRows)
{
    QStandardItemModel model;
    auto *group = new QStandardItem(QStringLiteral("Group"));
    model.appendRow(group);
    ObjectViewWidget *widget = createObjectViewWidget();
    // The widget has no parent to delete it, so the pointer owns it. It is declared after the
    // model and is therefore destroyed first, while the model it shows still exists.
    std::unique_ptr<ObjectViewWidget> owner(widget);
    widget->setTitle(QStringLiteral("Tag sets"));
    widget->setPlaceholderText(QStringLiteral("There are no tag sets"));
    // The root is the group, not the top of the model. The model has a row at its top level while
    // the group has none, so the placeholder check below tells the two levels apart.
    widget->setModel(&model, model.indexFromItem(group));
    widget->resize(360, 240);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    EXPECT_TRUE(widget->showsPlaceholder()) << "the group has no children";
    EXPECT_EQ(widget->placeholderHeader()->subtitle(), QStringLiteral("There are no tag sets"));
    widget->grab().save(shot("object_view_placeholder.png"));

    // The state of a new widget: Add is visible and enabled, while Delete, Edit and Settings exist
    // with text and icon but start hidden and disabled. The index is the number passed to
    // action(), so changing that order would break callers that use numbers.
    const struct
    {
        int index;
        const char *text;
        bool visible;
        bool enabled;
    } actions[] = {{0, "Add", true, true}, {1, "Delete", false, false}, {2, "Edit", false, false},
                   {3, "Settings", false, false}};
    for (const auto &a : actions) {
        SCOPED_TRACE(a.text);
        QAction *action = widget->action(a.index);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(a.text));
        EXPECT_EQ(action->isVisible(), a.visible);
        EXPECT_EQ(action->isEnabled(), a.enabled);
        EXPECT_FALSE(action->icon().isNull());
    }
    // The valid indexes are 0 to 3. The two values just outside them give null, so a caller that
    // computes an index has to check the result.
    EXPECT_EQ(widget->action(4), nullptr);
    EXPECT_EQ(widget->action(-1), nullptr);

    // The test changes the model alone and tells the widget nothing, so the widget has to follow
    // the model's row signals. Later both rows are removed in one call, which must bring the
    // placeholder back.
    group->appendRow(new QStandardItem(QStringLiteral("Zones")));
    EXPECT_FALSE(widget->showsPlaceholder()) << "a row inserted under the root";
    group->appendRow(new QStandardItem(QStringLiteral("Moods")));
    widget->grab().save(shot("object_view_with_rows.png"));
    group->removeRows(0, 2);
    EXPECT_TRUE(widget->showsPlaceholder());

    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("Elsewhere")));
    // An index is valid for the model that made it, so the widget falls back to QModelIndex(). At
    // that level the model has the row "Group", and the placeholder goes away although the group
    // itself is empty again.
    widget->setModel(&model, other.index(0, 0));
    EXPECT_EQ(widget->rootIndex(), QModelIndex()) << "a root of another model gives the invisible root";
    EXPECT_FALSE(widget->showsPlaceholder()) << "the model's top row shows";
}

TEST_F(SmallDisplayWidgets, ObjectViewSeparatorAndSelectionSignals)
{
    QStandardItemModel model;
    for (const char *name : {"A", "B", "C"})
        model.appendRow(new QStandardItem(QString::fromLatin1(name)));
    NamedActions names;
    // Both names and model are declared before the widget, so they are destroyed after it and the
    // pointers it was given hold for its whole life.
    ObjectViewWidget widget(new QListView, &names);
    widget.setModel(&model);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(widget.action(ObjectViewWidget::AddAction)->text(), QStringLiteral("New Tag Set"));
    EXPECT_EQ(widget.action(ObjectViewWidget::SettingsAction)->text(), QStringLiteral("Tag Options"));

    // A separator is expected when Settings stands together with another visible action; Settings
    // alone or Add alone has nothing to divide. The rows run on one widget, so the separator has
    // to disappear again in the last row, not just appear.
    const struct
    {
        const char *what;
        bool add, edit, remove, settings;
        bool separator;
    } cases[] = {
        {"only Settings", false, false, false, true, false},
        {"Add and Settings", true, false, false, true, true},
        {"Edit and Settings", false, true, false, true, true},
        {"Add alone", true, false, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        widget.action(ObjectViewWidget::AddAction)->setVisible(c.add);
        widget.action(ObjectViewWidget::EditAction)->setVisible(c.edit);
        widget.action(ObjectViewWidget::DeleteAction)->setVisible(c.remove);
        widget.action(ObjectViewWidget::SettingsAction)->setVisible(c.settings);
        EXPECT_EQ(widget.separator()->isVisible(), c.separator);
    }

    QSignalSpy deleted(&widget, &ObjectViewWidget::deleteItems);
    QSignalSpy edited(&widget, &ObjectViewWidget::editItems);
    QSignalSpy added(&widget, &ObjectViewWidget::addNewItem);
    QItemSelectionModel *selection = widget.view()->selectionModel();
    // Two rows are selected through the selection model, so the view's selection mode does not
    // limit them. C is picked before A and the expected list is read back from the model, which
    // keeps the test from assuming a sorted order.
    selection->select(model.index(2, 0), QItemSelectionModel::Select);
    selection->select(model.index(0, 0), QItemSelectionModel::Select);
    const QModelIndexList expected = selection->selectedIndexes();
    // QAction::trigger() does nothing on a disabled action, so Delete and Edit are enabled before
    // they are triggered. Neither removes or renames a row itself: they report the selection in a
    // signal, which is why the same list serves for both.
    widget.action(ObjectViewWidget::DeleteAction)->setEnabled(true);
    widget.action(ObjectViewWidget::DeleteAction)->trigger();
    widget.action(ObjectViewWidget::EditAction)->setEnabled(true);
    widget.action(ObjectViewWidget::EditAction)->trigger();
    widget.action(ObjectViewWidget::AddAction)->trigger();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.at(0).at(0).value<QModelIndexList>(), expected) << "the whole selection, in its order";
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(0).value<QModelIndexList>(), expected);
    EXPECT_EQ(added.size(), 1);
}

TEST_F(SmallDisplayWidgets, TwoFactorFieldTakesSixDigitsAndClearsItsErrorOnTyping)
{
    CloudTwoFactorAuthenticationWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QLineEdit *code = widget.codeField();
    EXPECT_NE(qobject_cast<const QIntValidator *>(code->validator()), nullptr);
    EXPECT_EQ(code->maxLength(), 6);
    EXPECT_EQ(code->font().pointSize(), 18);
    EXPECT_EQ(code->font().weight(), int(QFont::Light));
    EXPECT_EQ(widget.promptLabel()->text(), QStringLiteral("Enter a 6-digit code"));
    EXPECT_EQ(widget.helpLabel()->text(), QStringLiteral("I can't enter a code"));
    EXPECT_TRUE(widget.informationButton()->isEnabled());
    EXPECT_TRUE(widget.errorLabel()->isHidden());

    QSignalSpy changed(&widget, &CloudTwoFactorAuthenticationWidget::pinChanged);
    QSignalSpy activated(&widget, &CloudTwoFactorAuthenticationWidget::activated);
    widget.setError(QStringLiteral("Invalid code"));
    EXPECT_FALSE(widget.errorLabel()->isHidden());
    widget.grab().save(shot("two_factor_field_error.png"));
    code->setFocus();
    // Six keys are typed but the letter is rejected, so the field holds five digits and pinChanged
    // has been counted five times.
    QTest::keyClicks(code, QStringLiteral("12a345"));
    EXPECT_EQ(widget.pin(), QStringLiteral("12345")) << "letters are refused";
    EXPECT_FALSE(widget.isComplete()) << "five digits";
    EXPECT_TRUE(widget.errorLabel()->isHidden()) << "typing hides the error";
    EXPECT_EQ(changed.size(), 5);
    // The 6 completes the code and the 7 is dropped by the maximum length of 6, so this adds a
    // single change and the count stands at six. Emptying the field at the end makes it seven.
    QTest::keyClicks(code, QStringLiteral("67"));
    EXPECT_EQ(widget.pin(), QStringLiteral("123456"));
    EXPECT_TRUE(widget.isComplete());
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(activated.size(), 1);
    // Typing hides the error, but clear() must not: a caller can show why a code was refused and
    // empty the field for the next try without losing the message.
    widget.setError(QStringLiteral("Invalid code"));
    widget.clear();
    EXPECT_FALSE(widget.errorLabel()->isHidden()) << "emptying the field keeps the error";
    EXPECT_EQ(changed.size(), 7) << "every change, the emptying one too";
}

namespace {

// The field's rules in Python's exact decimal arithmetic: the reference the
// widget's texts are compared with.
const char *const CoordinateReference = R"PY(
import re, sys
from decimal import Decimal, ROUND_FLOOR
kind, texts = sys.argv[1], sys.argv[2:]
letters = "NS" if kind == "lat" else "EW"
limit = 90 if kind == "lat" else 180
pattern = re.compile(r"^(?P<di>[+-]?\d+)?[\s\u00b0]\s*(?P<m>\d+)?[\s'\u2032]\s*(?P<s>\d+)?[\"\u2033]?\s*(?P<h>[" + letters + r"])?|(?P<df>[+-]?\d+(?:\.\d+)?)$")
for text in texts:
    m = pattern.search(text)
    g = (lambda name: (m.group(name) if m else None))
    if g("df"):
        v = Decimal(g("df"))
        v = max(-Decimal(limit), min(Decimal(limit), v))
        a = abs(v)
        d = int(a.to_integral_value(ROUND_FLOOR))
        r = (a - d) * 60
        mi = int(r.to_integral_value(ROUND_FLOOR))
        s = int(((r - mi) * 60).to_integral_value(ROUND_FLOOR))
        neg = v < 0
    else:
        di = int(g("di")) if g("di") else 0
        d = min(abs(di), limit)
        mi = min(int(g("m")), 59) if g("m") and d < limit else 0
        s = min(int(g("s")), 59) if g("s") and d < limit else 0
        neg = di < 0 or (di >= 0 and g("h") in ("S", "W"))
    letter = letters[1] if neg else letters[0]
    print("%d\u00b0 %d\u2032 %d\u2033 %s" % (d, mi, s, letter))
)PY";

// Runs the reference once for the whole list and returns one text per input. If Python fails or
// takes longer than a minute, the result is its error output as a single entry; the caller's size
// check then fails and prints it. A printed line is never blank, so skipping empty parts drops
// just the end of the output.
QStringList pythonTexts(const char *kind, const QStringList &inputs)
{
    QProcess python;
    QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(CoordinateReference), QString::fromLatin1(kind)};
    arguments << inputs;
    python.start(QStringLiteral(TIRNEL_PYTHON), arguments);
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Acts as a finished edit. setText() is not held back by a validator, so texts such as "junk" get
// in, and it does not emit editingFinished, so the signal is emitted by hand. The text is then
// read back as the widget has rewritten it.
QString typedInto(GeoCoordEditWidget &widget, const QString &text)
{
    widget.widget()->setText(text);
    emit widget.widget()->editingFinished();
    return widget.widget()->text();
}

} // namespace

TEST_F(SmallDisplayWidgets, CoordinateFieldAgreesWithDecimalArithmetic)
{
    // Among the cases: "95 10 10 N" is cut to 90 degrees, where minutes and seconds become 0; "-12
    // 70 5" gives 12, 59, 5 and S; in "-12 30 0 N" the minus sign wins over the letter; "junk"
    // gives zero. "-0.0001" shows 0, 0, 0 but still S, while "-0" is N.
    const QStringList latitudes{
        "51.5",      "95 10 10 N", "-12 70 5", "12 0 0 S", "-12 30 0 N", "12.345",   "0.000277777",
        "-0.0001",   "89.9999999", "90.0001",  "200",      "-200",        "junk",     "+",
        "",          "45\u00b0 30\u2032 15\u2033 S",       "7 8 9",       "1 2 3 X",  "33.3333333333333333333",
        "-0",        "00012.5",    "5 5",      "99999999999999999999", "-90 59 59 N",
    };
    // In "abc 12" the decimal part of the pattern is tied to the end of the text but not to its
    // start, so the 12 is found and gives 12 degrees E.
    const QStringList longitudes{"-0.25", "180", "181 5 5 E", "-179.99999", "12 59 59 W", "0.5", "abc 12"};
    for (const auto &[kind, inputs] : {std::make_pair("lat", latitudes), std::make_pair("lon", longitudes)}) {
        const QStringList expected = pythonTexts(kind, inputs);
        ASSERT_EQ(expected.size(), inputs.size()) << expected.join('\n').toStdString();
        // One widget takes the whole list, so a text must not inherit anything from the one
        // before: "junk" has to give zero right after "-200".
        GeoCoordEditWidget widget(kind == std::string("lat") ? GeoCoordEditWidget::Latitude : 0);
        QSignalSpy changed(&widget, &GeoCoordEditWidget::coordinateChanged);
        for (int i = 0; i < inputs.size(); ++i) {
            SCOPED_TRACE((QString::fromLatin1(kind) + QStringLiteral(" \"") + inputs[i] + '"').toStdString());
            EXPECT_EQ(typedInto(widget, inputs[i]).toStdString(), expected[i].toStdString());
        }
        // "90.0001" and "200" follow each other and both become 90 degrees N, yet the second one
        // is reported as well.
        EXPECT_EQ(changed.size(), inputs.size()) << "each finished edit reports, changed or not";
    }
}

TEST_F(SmallDisplayWidgets, CoordinateFieldStartsAtZeroAndReportsSetValues)
{
    GeoCoordEditWidget latitude(GeoCoordEditWidget::Latitude);
    EXPECT_EQ(latitude.widget()->text(), QStringLiteral("0\u00b0 0\u2032 0\u2033 N"));
    // The hemisphere is still unset although the text already shows N, so the letter on display
    // does not prove that a hemisphere was chosen.
    EXPECT_EQ(latitude.coordinate().hemisphere, GeoCoord::UNSET);
    GeoCoordEditWidget longitude(0);
    EXPECT_EQ(longitude.widget()->text(), QStringLiteral("0\u00b0 0\u2032 0\u2033 E"));
    EXPECT_EQ(latitude.expression().pattern(), GeoCoordEditWidget::pattern(GeoCoordEditWidget::Latitude));
    EXPECT_TRUE(latitude.expression().isValid());
    // 0.345 * 60 = 20.7 gives 20 minutes, and 0.7 * 60 = 42 gives the seconds. The parts are
    // rounded down, so a binary product that fell just under 42 would lose a whole second.
    EXPECT_EQ(typedInto(latitude, QStringLiteral("12.345")), QStringLiteral("12\u00b0 20\u2032 42\u2033 N"))
        << "exact, not 41 seconds";

    QSignalSpy changed(&latitude, &GeoCoordEditWidget::coordinateChanged);
    GeoCoord south;
    south.hemisphere = 1;
    south.degrees = 33;
    south.minutes = 51;
    south.seconds = 54;
    latitude.setCoordinate(south);
    EXPECT_EQ(latitude.widget()->text(), QStringLiteral("33\u00b0 51\u2032 54\u2033 S"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<GeoCoord>(), south);
    // Setting a value differs from finishing an edit: setCoordinate() emits when the value
    // changes, whereas an edit is reported even if it ends in the same coordinate.
    latitude.setCoordinate(south);
    EXPECT_EQ(changed.size(), 1) << "the same value is no change";
}
