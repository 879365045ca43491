import QtQuick 2.12
import DovuvEzir 1.0

// The station's own settings: its network address, octet by octet.
Item {
    id: page
    property var skin

    IpAddressEdit {
        id: address
        objectName: "ipAddressEdit"
    }

    Column {
        spacing: 16
        Text {
            text: qsTr("Station address")
            font.pixelSize: 22
            font.bold: true
            color: page.skin.strongText
        }
        Row {
            spacing: 6
            Repeater {
                // The edit keeps the lowest byte first; people read it last.
                model: address.getOctets().slice().reverse()
                Row {
                    spacing: 6
                    Rectangle {
                        objectName: "octetField"
                        width: 72
                        height: 52
                        radius: 4
                        color: page.skin.base
                        border.width: modelData.valid ? 1 : 3
                        border.color: modelData.valid ? page.skin.line : page.skin.negative
                        TextInput {
                            anchors.fill: parent
                            anchors.margins: 6
                            horizontalAlignment: TextInput.AlignHCenter
                            verticalAlignment: TextInput.AlignVCenter
                            font.pixelSize: 22
                            color: page.skin.text
                            inputMethodHints: Qt.ImhDigitsOnly
                            validator: IntValidator { bottom: 0; top: 999 }
                            maximumLength: 3
                            text: modelData.octet
                            onTextEdited: modelData.octet = text === "" ? 0 : parseInt(text, 10)
                        }
                    }
                    Text {
                        anchors.bottom: parent.bottom
                        visible: index < 3
                        text: "."
                        font.pixelSize: 28
                        color: page.skin.text
                    }
                }
            }
        }
        Text {
            objectName: "addressState"
            font.pixelSize: 16
            color: address.valid ? page.skin.dimText : page.skin.negative
            text: address.valid ? qsTr("Address is valid") : qsTr("Each part is a number from 0 to 255")
        }
    }
}
