import QtQuick 2.12
import DovuvEzir 1.0

// Hue round the rim, white at the centre; a touch sets the space's colour.
Column {
    id: picker
    property var skin
    property var space
    readonly property int diameter: 220
    // Where this station last set the colour; another station's is not shown.
    property bool picked: false
    onSpaceChanged: picked = false
    spacing: 10

    ColourPickerObject {
        id: wheel
        wheelSize: Qt.size(picker.diameter, picker.diameter)
    }

    Canvas {
        id: disc
        objectName: "colourDisc"
        width: picker.diameter
        height: picker.diameter
        renderStrategy: Canvas.Immediate
        onPaint: {
            var c = getContext("2d")
            var r = width / 2
            c.clearRect(0, 0, width, height)
            for (var i = 0; i < 90; ++i) {
                c.beginPath()
                c.moveTo(r, r)
                c.arc(r, r, r, (i / 90 - 0.25) * 2 * Math.PI, ((i + 1.2) / 90 - 0.25) * 2 * Math.PI)
                c.closePath()
                c.fillStyle = Qt.hsva(i / 90, 1, 1, 1)
                c.fill()
            }
            var white = c.createRadialGradient(r, r, 0, r, r, r)
            white.addColorStop(0, "#ffffffff")
            white.addColorStop(1, "#00ffffff")
            c.beginPath()
            c.arc(r, r, r, 0, 2 * Math.PI)
            c.fillStyle = white
            c.fill()
        }
        Rectangle {
            width: 16
            height: 16
            radius: 8
            color: "transparent"
            border.color: "#000000"
            border.width: 2
            x: wheel.colourPoint.x - 8
            y: wheel.colourPoint.y - 8
            visible: picker.picked
        }
        MouseArea {
            anchors.fill: parent
            function pick(mouse) {
                if (!picker.space || !wheel.calculateColour(Qt.point(mouse.x, mouse.y), true))
                    return
                picker.picked = true
                picker.space.colourOverride = wheel.colour
            }
            onPressed: pick(mouse)
            onPositionChanged: pick(mouse)
        }
    }
    Rectangle {
        objectName: "colourSwatch"
        width: picker.diameter
        height: 40
        radius: 4
        border.color: picker.skin.line
        color: picker.picked ? wheel.colour : "transparent"
    }
}
