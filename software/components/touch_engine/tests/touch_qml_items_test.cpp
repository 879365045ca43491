/*
 * Drives the touch items directly from C++ and again through a QML engine, and compares them with
 * figures worked out elsewhere. The wheel's colours come from a Python process, the label column's
 * width from the application font, and the grid's drawing from pixels of a grabbed frame. Most
 * checks follow one path: write a property or call a method, read the result back, then count
 * signals on a spy to see that a change is announced once and a repeat not at all. The QML cases
 * need registerQmlTypes() to succeed before a component imports the module.
 */
#include "touch_engine/appengine/qml_registration.h"
#include "touch_engine/qml/colour_picker_object.h"
#include "touch_engine/qml/grid_line_canvas.h"
#include "touch_engine/qml/ip_address_edit.h"

#include "test_support.h"
#include "theme_maker.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One touch together with the flag handed to calculateColour. In the table below only the points
// farther than 100 from the centre carry false, since true makes the wheel refuse them.
struct Wheel
{
    QPoint point;
    bool mustBeInWheel;
};

// Python's hue and saturation for each point of a 200 x 200 wheel, pulled
// onto the rim when outside: [h, s, r, g, b, x, y].
QJsonArray pythonColours(const std::vector<Wheel> &points)
{
    // Hue is 0 at the top and grows clockwise. For 300,100 the distance is 200, so the point is
    // pulled to 200,100 and gives hue 0.25 and saturation 1. For 30,170 atan2 gives -0.375 of a
    // turn, which Python's % turns into 0.625.
    QStringList arguments{"-c", QStringLiteral(
        "import colorsys, json, math, sys\n"
        "w = h = 200.0\n"
        "r = min(w, h) / 2\n"
        "out = []\n"
        "for a in sys.argv[1:]:\n"
        "    x, y = map(float, a.split(','))\n"
        "    dx, dy = x - w / 2, y - h / 2\n"
        "    d = math.hypot(dx, dy)\n"
        "    if d > r:\n"
        "        x, y = dx * r / d + w / 2, dy * r / d + h / 2\n"
        "        dx, dy = x - w / 2, y - h / 2\n"
        "        d = math.hypot(dx, dy)\n"
        "    hue = math.atan2(dx, -dy) / (2 * math.pi) % 1.0\n"
        "    sat = min(d / r, 1.0)\n"
        "    out.append([hue, sat] + list(colorsys.hsv_to_rgb(hue, sat, 1.0)) + [x, y])\n"
        "print(json.dumps(out))\n")};
    // Whatever follows the -c script goes to the script itself, so "-50,-80" is not read as an
    // interpreter option.
    for (const Wheel &point : points)
        arguments << QStringLiteral("%1,%2").arg(point.point.x()).arg(point.point.y());
    QProcess python;
    python.start(TouchTest::python(), arguments);
    // An interpreter that doesn't start or runs too long gives an empty array, as does a script
    // that prints nothing. The caller's size check turns each of these into a test failure.
    if (!python.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

TEST(ColourPickerObject, TouchesGiveTheWheelsColour)
{
    Touch::ColourPickerObject wheel;
    EXPECT_EQ(wheel.colour(), QColor(Qt::white));
    EXPECT_EQ(wheel.wheelSize(), QSizeF());
    // Written by property name, so the name QML uses is checked along with the setter.
    wheel.setProperty("wheelSize", QSizeF(200, 200));
    const std::vector<Wheel> points = {{{100, 0}, true},   {{200, 100}, true}, {{100, 100}, true},
                                       {{30, 170}, true},  {{160, 40}, true},  {{300, 100}, false},
                                       {{-50, -80}, false}, {{100, 199}, true}};
    const QJsonArray expected = pythonColours(points);
    // Has to be an ASSERT, because the loop indexes both lists together.
    ASSERT_EQ(expected.size(), int(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const QJsonArray want = expected[int(i)].toArray();
        ASSERT_TRUE(wheel.calculateColour(points[i].point, points[i].mustBeInWheel)) << i;
        const QColor colour = wheel.colour();
        EXPECT_EQ(colour.spec(), QColor::Hsv);
        // 2e-3 is about half of one 8-bit colour step (1/255 = 0.0039).
        EXPECT_NEAR(colour.redF(), want[2].toDouble(), 2e-3) << i;
        EXPECT_NEAR(colour.greenF(), want[3].toDouble(), 2e-3) << i;
        EXPECT_NEAR(colour.blueF(), want[4].toDouble(), 2e-3) << i;
        EXPECT_NEAR(colour.hsvSaturationF(), want[1].toDouble(), 1e-4) << i;
        // The centre has no meaningful hue. Python still prints 0.5 there, from atan2(0.0, -0.0),
        // so hue is compared only where there is some saturation.
        if (want[1].toDouble() > 0) {
            EXPECT_NEAR(colour.hsvHueF(), want[0].toDouble(), 1e-4) << i;
        }
        EXPECT_NEAR(wheel.colourPoint().x(), want[5].toDouble(), 1e-4) << i;
        EXPECT_NEAR(wheel.colourPoint().y(), want[6].toDouble(), 1e-4) << i;
    }
    // The Part's own figures.
    wheel.calculateColour(QPoint(200, 100), true);
    EXPECT_NEAR(wheel.colour().hsvHueF(), 0.25, 1e-4);
    wheel.calculateColour(QPoint(100, 0), true);
    EXPECT_NEAR(wheel.colour().hsvHueF(), 0.0, 1e-4);
    EXPECT_NEAR(wheel.colour().hsvSaturationF(), 1.0, 1e-6);

    // The centre twice: no change the second time.
    ASSERT_TRUE(wheel.calculateColour(QPointF(100.4, 99.6), true)) << "to the nearest whole point";
    EXPECT_EQ(wheel.colourPoint(), QPointF(100, 100));
    // Compared through rgb() because QColor's == also compares the spec, and an HSV white is not
    // equal to an RGB one.
    EXPECT_EQ(wheel.colour().rgb(), QColor(Qt::white).rgb());
    // The spies are made after the marker has moved to the centre from 100,0, so they count only
    // what the repeated touch emits.
    QSignalSpy colour(&wheel, &Touch::ColourPickerObject::colourChanged);
    QSignalSpy point(&wheel, &Touch::ColourPickerObject::colourPointChanged);
    ASSERT_TRUE(wheel.calculateColour(QPoint(100, 100), true));
    EXPECT_EQ(colour.count() + point.count(), 0);

    // Outside, refused when it must be inside.
    EXPECT_FALSE(wheel.calculateColour(QPoint(300, 100), true));
    EXPECT_EQ(wheel.colourPoint(), QPointF(100, 100));
    EXPECT_EQ(colour.count() + point.count(), 0);

    wheel.setColour(Qt::blue);
    EXPECT_EQ(wheel.colourPoint(), QPointF(100, 100)) << "a colour written leaves the marker";
    EXPECT_EQ(colour.count(), 1);
    wheel.setColourPoint(QPointF(3, 4));
    EXPECT_EQ(wheel.colour(), QColor(Qt::blue));

    // A wheel of no size still gives a colour.
    wheel.setWheelSize(QSizeF(0, 0));
    // With a radius of zero, scaling a point onto the rim would divide by zero. A NaN from that
    // would show up in the marker's position.
    EXPECT_TRUE(wheel.calculateColour(QPoint(5, 5), false));
    EXPECT_TRUE(wheel.colour().isValid());
    EXPECT_FALSE(std::isnan(wheel.colourPoint().x()));
}

TEST(IpAddressEdit, OctetsMakeTheAddress)
{
    TouchTest::gui();
    Touch::IpAddressEdit edit;
    EXPECT_TRUE(edit.isValid());
    EXPECT_EQ(edit.getIpAddress(), 0u);
    const QList<QObject *> octets = edit.getOctets();
    ASSERT_EQ(octets.size(), 4);
    QSignalSpy address(&edit, &Touch::IpAddressEdit::ipAddressChanged);
    QSignalSpy validity(&edit, &Touch::IpAddressEdit::validityChanged);
    const int values[] = {192, 168, 1, 20};
    for (int i = 0; i < 4; ++i)
        octets[i]->setProperty("octet", values[i]);
    EXPECT_EQ(edit.getIpAddress(), 192u | 168u << 8 | 1u << 16 | 20u << 24);
    EXPECT_EQ(address.count(), 4);
    // The signal carries the address as an int, so an address whose last octet is 128 or more
    // arrives negative. Comparisons need a cast on one side.
    EXPECT_EQ(address.back()[0].toInt(), int(edit.getIpAddress()));

    // A value written to the third octet, whether it counts as valid, and the byte it leaves in
    // the address. An out-of-range value still contributes its low eight bits: 300 & 0xFF is 44
    // and -1 gives 255.
    struct Case
    {
        int value;
        bool octetValid;
        uint bits;
    };
    // Invalid and valid values alternate, so each write flips the edit's validity. The count of
    // six below depends on that order.
    const Case cases[] = {{300, false, 44}, {1, true, 1}, {-1, false, 255}, {255, true, 255}, {256, false, 0}, {0, true, 0}};
    for (const Case &c : cases) {
        octets[2]->setProperty("octet", c.value);
        EXPECT_EQ(octets[2]->property("valid").toBool(), c.octetValid) << c.value;
        EXPECT_EQ(edit.property("valid").toBool(), c.octetValid) << c.value;
        EXPECT_EQ((edit.getIpAddress() >> 16) & 0xFF, c.bits) << c.value;
        // Going from -1 to 255, or from 256 to 0, leaves the byte as it was. The last address
        // announced must match even then.
        EXPECT_EQ(uint(address.back()[0].toInt()), edit.getIpAddress());
    }
    EXPECT_EQ(validity.count(), 6);
    QSignalSpy octet(octets[0], SIGNAL(valueChanged(int)));
    const int before = address.count();
    octets[0]->setProperty("octet", 192);
    EXPECT_EQ(octet.count() + address.count() - before, 0) << "its value again";
    // Two octets go out of range and only one is put right, which shows that validity is taken
    // over all octets and not from the last one written.
    octets[0]->setProperty("octet", -5);
    octets[1]->setProperty("octet", 999);
    octets[0]->setProperty("octet", 7);
    EXPECT_FALSE(edit.isValid()) << "octet 1 is still out of range";
}

namespace {

// The window a test item is drawn in, offscreen with the software back end.
struct Drawn
{
    QImage grab() { return TouchTest::grabFrame(window); }
    QQuickWindow window;
};

// Thresholds leave room for blended pixels. White fails on green and blue, and the blue of the
// labels fails on red.
bool isLine(const QColor &colour)
{
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
}

} // namespace

// R = 40, W = 300: hour lines on every 40th row, dashes from the label
// column at every half hour, the column as wide as the widest label + 12.
TEST(GridLineCanvas, TheDayIsDrawnWhereItsLayoutSays)
{
    TouchTest::gui();
    // Must come before the component is compiled, or the import below can't be resolved.
    ASSERT_TRUE(Touch::registerQmlTypes());
    QQmlEngine qml;
    QQmlComponent component(&qml);
    // 960 / 40 gives 24 rows, one an hour. Lines are pure red and labels pure blue, so the pixel
    // checks can tell them apart by channel.
    component.setData(R"(import QtQuick 2.12
import DovuvEzir 1.0
GridLineCanvas {
    implicitWidth: 300; implicitHeight: 960; width: 300; height: 960
    rowHeight: 40; lineColour: "#ff0000"; timeLabelColour: "#0000ff"
    fillColor: "white"
})",
                      QUrl());
    // Declared before the item, so the item is destroyed first, while the window it is shown in
    // still exists.
    Drawn drawn;
    drawn.window.resize(300, 960);
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *canvas = qobject_cast<Touch::V1::QmlGridLineCanvas *>(object.get());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->columnWidth(), 0) << "no format: the column of a format never set";
    EXPECT_EQ(canvas->layout().labels().front(), "00:00");
    EXPECT_EQ(canvas->layout().labels().back(), "23:00");

    QSignalSpy column(canvas, &Touch::V1::QmlGridLineCanvas::columnWidthChanged);
    canvas->setProperty("timeFormat", "h:mm ap");
    ASSERT_EQ(column.count(), 1);
    const QFontMetricsF metrics(QGuiApplication::font());
    double widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        widest = std::max(widest, metrics.horizontalAdvance(QTime(hour, 0).toString("h:mm ap")));
    EXPECT_DOUBLE_EQ(canvas->columnWidth(), widest + 12);
    // "h" gives shorter labels, yet the width stays and no signal is sent: the column keeps the
    // widest size reached so far.
    canvas->setProperty("timeFormat", "h");
    EXPECT_DOUBLE_EQ(canvas->columnWidth(), widest + 12) << "never narrower";
    EXPECT_EQ(column.count(), 1);
    canvas->setProperty("timeFormat", "hh:mm");

    canvas->initialiseGridLineCanvas();
    const GridLineLayout &layout = canvas->layout();
    // Read after the last change of format, since the lines below start from this width.
    const double c = canvas->columnWidth();
    ASSERT_EQ(layout.dashedLines().size(), 24u);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(layout.dashedLines()[size_t(k)], QLineF(c, (k + 0.5) * 40, 300, (k + 0.5) * 40)) << k;
    ASSERT_EQ(layout.solidLines().size(), 25u);
    EXPECT_EQ(layout.solidLines()[23], QLineF(0, 920, 300, 920));
    // The closing line would fall on y = 960, one past the last pixel row, so it is expected at
    // 959.
    EXPECT_EQ(layout.solidLines()[24], QLineF(0, 959, 300, 959));
    EXPECT_EQ(layout.verticalLine(), QLineF(c, 0, c, 960));
    // layOut() reports whether anything changed. The cast is needed because layout() hands out a
    // const reference.
    EXPECT_FALSE(const_cast<GridLineLayout &>(layout).layOut(300, 960, c, 40)) << "unchanged sizes";

    canvas->setParentItem(drawn.window.contentItem());
    const QImage picture = drawn.grab();
    ASSERT_FALSE(picture.isNull());
    // QImage::save does not create folders. The picture is there to be looked at, and no check
    // depends on it.
    QDir().mkpath(QStringLiteral(TIRNEL_BINARY_DIR) + "/test_screenshots/touch_engine");
    picture.save(QStringLiteral(TIRNEL_BINARY_DIR) + "/test_screenshots/touch_engine/grid_line_canvas.png");
    const int column0 = int(c);
    // x = 5 lies in the label column, which hour lines cross and dashes don't. For i = 1 the rows
    // sampled are 40 for the line, 50 for the gap and 60 for the dashes.
    for (int i = 1; i < 24; ++i) {
        EXPECT_TRUE(isLine(picture.pixelColor(5, i * 40))) << "hour line " << i;
        EXPECT_FALSE(isLine(picture.pixelColor(5, i * 40 + 10))) << "between lines " << i;
        // Dashes: some of the half-hour row is drawn, right of the column only.
        int lit = 0;
        // Starts two pixels past the column so its vertical line isn't counted as a dash.
        for (int x = column0 + 2; x < 300; ++x)
            lit += isLine(picture.pixelColor(x, i * 40 + 20));
        EXPECT_GT(lit, 50) << "dash " << i;
        EXPECT_LT(lit, 300 - column0 - 10) << "dashed, not solid " << i;
        EXPECT_FALSE(isLine(picture.pixelColor(column0 / 2, i * 40 + 20))) << "no dash in the label column";
    }
    // Row 30 lies between the dashes at 20 and the hour line at 40, so only the vertical line can
    // be red here.
    EXPECT_TRUE(isLine(picture.pixelColor(column0, 30))) << "the column's line";
    // The labels, in blue, in the column and nowhere else.
    const auto blueIn = [&](int x0, int x1, int y0, int y1) {
        int blue = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QColor p = picture.pixelColor(x, y);
                // A low red rules out the white background, and a high blue rules out the red
                // lines. The limits are loose because the edges of letters are blended.
                blue += p.blue() > 150 && p.red() < 120;
            }
        return blue;
    };
    // Hour 10 starts at 10 * 40 = 400, so rows 401 to 438 hold its label without either hour line.
    EXPECT_GT(blueIn(0, column0, 401, 439), 10) << "10:00";
    EXPECT_EQ(blueIn(column0 + 2, 300, 0, 960), 0);
}

// What a theme sees of the module: the creatable types, and the octet only
// through its edit.
TEST(QmlRegistration, ThemesCreateTheModulesTypes)
{
    TouchTest::gui();
    ASSERT_TRUE(Touch::registerQmlTypes());
    QQmlEngine qml;
    QQmlComponent good(&qml);
    // The touch happens in onCompleted, after the bindings exist, so hue reaches 0.25 only if the
    // wheel's change signal makes QML read the colour again.
    good.setData(R"(import QtQuick 2.12
import DovuvEzir 1.0
Item {
    property var pages: PaginatingModel { pageSize: 3 }
    property var calendar: CalendarData {}
    property var wheel: ColourPickerObject { wheelSize: Qt.size(200, 200) }
    property var dates: DateListModel {}
    property var visibility: ObjectVisibilityModel {}
    property var tags: TagFilterModel {}
    property int octetCount: address.getOctets().length
    property int calendarColumns: calendar.columns
    IpAddressEdit { id: address }
    GridLineCanvas { id: grid }
    Component.onCompleted: {
        address.getOctets()[3].octet = 10
        wheel.calculateColour(Qt.point(200, 100), true)
    }
    property real hue: wheel.colour.hsvHue
    property var addressValue: address.getIpAddress()
})",
                 QUrl());
    std::unique_ptr<QObject> item(good.create());
    ASSERT_TRUE(item) << good.errorString().toStdString();
    EXPECT_EQ(item->property("octetCount").toInt(), 4);
    EXPECT_EQ(item->property("calendarColumns").toInt(), 7);
    EXPECT_NEAR(item->property("hue").toDouble(), 0.25, 1e-4);
    EXPECT_EQ(item->property("pages").value<QObject *>()->property("pageSize").toInt(), 3);

    QQmlComponent octet(&qml);
    octet.setData("import DovuvEzir 1.0\nIpOctet {}\n", QUrl());
    // The module knows the name, so the error must be the refusal to create the type. The text is
    // checked to tell it from an unknown type or a failed import.
    EXPECT_TRUE(octet.isError());
    EXPECT_TRUE(octet.errorString().contains("Error: Cannot create IpOctet")) << octet.errorString().toStdString();
}
