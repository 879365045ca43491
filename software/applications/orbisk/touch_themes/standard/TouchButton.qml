import QtQuick 2.12

Rectangle {
    id: button
    property alias text: label.text
    property bool checked: false
    property var skin
    signal tapped()

    implicitWidth: Math.max(120, label.implicitWidth + 32)
    implicitHeight: 56
    radius: 6
    color: checked ? skin.accent : (area.pressed ? skin.line : skin.raised)
    border.color: skin.line
    border.width: checked ? 0 : 1

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: 18
        color: button.checked ? button.skin.accentText : button.skin.text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
