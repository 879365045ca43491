import QtQuick 2.12
import QtQuick.Controls 2.12

Item {
    id: root

    SystemPalette {
        id: palette
    }

    Label {
        anchors.fill: parent
        text: qsTr("Loading preview...")
        font.pointSize: 20
        color: palette.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        background: Rectangle {
            color: palette.base
        }
    }

    Item {
        id: contentContainer
        objectName: "contentContainer"
        anchors.fill: parent
        visible: false

        Connections {
            target: applicationNotifier
            function onProjectLoaded() { contentContainer.visible = true }
        }
    }
}
