import QtQuick 2.12
import Touch 1.0

// A scene to start; its fill and its line say what playback reports of it.
Rectangle {
    id: button
    objectName: "sceneButton"
    property var skin
    property var scene
    readonly property int state: scene ? scene.state : Touch.SceneState.Invalid
    readonly property bool playing: state === Touch.SceneState.Active
    readonly property bool disabled: state === Touch.SceneState.Disabled

    width: 180
    height: 96
    radius: 8
    color: playing ? skin.accent : (area.pressed ? skin.line : skin.raised)
    border.width: state === Touch.SceneState.Modified || state === Touch.SceneState.Overridden ? 3 : 1
    border.color: state === Touch.SceneState.Modified || state === Touch.SceneState.Overridden ? skin.accent : skin.line
    opacity: disabled ? 0.4 : 1

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        text: button.scene ? button.scene.name : ""
        elide: Text.ElideRight
        wrapMode: Text.Wrap
        maximumLineCount: 2
        font.pixelSize: 20
        color: button.playing ? button.skin.accentText : button.skin.text
    }
    Text {
        objectName: "sceneState"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 10
        font.pixelSize: 14
        color: button.playing ? button.skin.accentText : button.skin.dimText
        text: {
            switch (button.state) {
            case Touch.SceneState.Active: return qsTr("Playing")
            case Touch.SceneState.Modified: return qsTr("Modified")
            case Touch.SceneState.Overridden: return qsTr("Overridden")
            case Touch.SceneState.Disabled: return qsTr("Disabled")
            default: return ""
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.scene !== undefined && button.scene !== null && !button.disabled
        onClicked: button.scene.activate()
    }
}
