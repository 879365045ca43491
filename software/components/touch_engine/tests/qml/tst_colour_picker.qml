import QtQuick 2.12
import QtTest 1.12
import DovuvEzir 1.0

TestCase {
    name: "ColourPickerObject"

    ColourPickerObject {
        id: wheel
        wheelSize: Qt.size(200, 200)
    }

    SignalSpy {
        id: colourSpy
        target: wheel
        signalName: "colourChanged"
    }

    function test_pointsOfTheWheel_data() {
        return [
            { tag: "top", x: 100, y: 0, hue: 0.0, saturation: 1.0 },
            { tag: "right", x: 200, y: 100, hue: 0.25, saturation: 1.0 },
            { tag: "bottom", x: 100, y: 200, hue: 0.5, saturation: 1.0 },
            { tag: "left, half way", x: 50, y: 100, hue: 0.75, saturation: 0.5 },
        ]
    }

    function test_pointsOfTheWheel(data) {
        verify(wheel.calculateColour(Qt.point(data.x, data.y), true))
        fuzzyCompare(wheel.colour.hsvHue, data.hue, 0.01)
        fuzzyCompare(wheel.colour.hsvSaturation, data.saturation, 0.01)
        compare(wheel.colour.hsvValue, 1.0)
        compare(wheel.colourPoint, Qt.point(data.x, data.y))
    }

    function test_theCentreIsWhiteAndASecondCallIsSilent() {
        verify(wheel.calculateColour(Qt.point(100, 100), false))
        compare(wheel.colour.r, 1.0)
        compare(wheel.colour.g, 1.0)
        compare(wheel.colour.b, 1.0)
        colourSpy.clear()
        verify(wheel.calculateColour(Qt.point(100, 100), false))
        compare(colourSpy.count, 0)
    }

    function test_aPointOutsideTheWheel() {
        verify(wheel.calculateColour(Qt.point(100, 100), false))
        verify(!wheel.calculateColour(Qt.point(300, 100), true), "refused where it must be in the wheel")
        compare(wheel.colourPoint, Qt.point(100, 100))
        verify(wheel.calculateColour(Qt.point(300, 100), false))
        compare(wheel.colourPoint, Qt.point(200, 100))
        fuzzyCompare(wheel.colour.hsvHue, 0.25, 0.01)
    }
}
