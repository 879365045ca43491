import QtQuick 2.12
import DovuvEzir 1.0

// Every tag set with its tags; the active tag of each set is lit, a tap
// activates another.
Flickable {
    id: page
    property var skin
    contentHeight: sets.height
    clip: true

    Column {
        id: sets
        width: page.width
        spacing: 16
        Repeater {
            model: tagSetModel
            Rectangle {
                id: setRow
                objectName: "tagSetRow"
                readonly property int tagSetId: model.tagSetId
                readonly property var activeTag: model.activeTag
                width: sets.width
                height: tagColumn.height + 24
                radius: 6
                color: page.skin.base
                border.color: page.skin.line

                Rectangle {
                    width: 8
                    height: parent.height
                    radius: 4
                    color: model.colour
                }
                Column {
                    id: tagColumn
                    x: 24
                    y: 12
                    width: parent.width - 36
                    spacing: 10
                    Row {
                        spacing: 16
                        Text {
                            text: model.display
                            color: page.skin.strongText
                            font.pixelSize: 22
                            font.bold: true
                        }
                        Text {
                            objectName: "activeTagName"
                            anchors.baseline: parent.children[0].baseline
                            text: setRow.activeTag ? qsTr("Active: %1").arg(setRow.activeTag.name) : qsTr("No tag active")
                            color: page.skin.dimText
                            font.pixelSize: 16
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: TagFilterModel {
                                sourceModel: tagModel
                                tagSetId: setRow.tagSetId
                            }
                            TouchButton {
                                objectName: "tagButton"
                                readonly property var tag: model.tag
                                skin: page.skin
                                text: tag ? tag.name : ""
                                checked: tag ? tag.active : false
                                onTapped: if (tag) tag.activate()
                            }
                        }
                    }
                }
            }
        }
    }
    Text {
        visible: tagSetModel.count === 0
        text: qsTr("This project has no tags.")
        color: page.skin.dimText
        font.pixelSize: 18
    }
}
