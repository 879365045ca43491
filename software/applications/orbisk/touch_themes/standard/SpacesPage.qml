import QtQuick 2.12
import DovuvEzir 1.0
import Touch 1.0

// The spaces as a list; the chosen space's scenes, and its colour where
// the station lets it be set.
Item {
    id: page
    property var skin
    property int spaceId: -1
    readonly property var space: spaceId >= 0 ? spaceModel.getSpaceObject(spaceId) : null

    function firstSpace() {
        var initial = spaceModel.getSpaceObject(project.initialSpaceId)
        if (initial)
            return project.initialSpaceId
        if (spaceModel.rowCount() > 0)
            return spaceModel.data(spaceModel.index(0, 0), spaceModel.objectIdRole)
        return -1
    }
    Component.onCompleted: spaceId = firstSpace()

    Rectangle {
        id: spaceList
        width: 260
        height: parent.height
        color: page.skin.base
        border.color: page.skin.line
        radius: 6

        Flickable {
            objectName: "spaceList"
            anchors.fill: parent
            anchors.margins: 8
            contentHeight: spaces.height
            clip: true
            Column {
                id: spaces
                width: parent.width
                spacing: 6
                Repeater {
                    model: spaceModel
                    TouchButton {
                        objectName: "spaceButton"
                        width: spaces.width
                        skin: page.skin
                        text: model.name
                        checked: model.spaceId === page.spaceId
                        onTapped: page.spaceId = model.spaceId
                    }
                }
            }
        }
    }

    Item {
        id: detail
        anchors.left: spaceList.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        height: parent.height

        Text {
            id: title
            objectName: "spaceTitle"
            text: page.space ? page.space.name : ""
            color: page.skin.strongText
            font.pixelSize: 28
            font.bold: true
        }
        Text {
            anchors.top: title.bottom
            anchors.topMargin: 24
            visible: page.space !== null && !page.space.sceneRecallAvailable
            text: qsTr("This space has no scenes on this station.")
            color: page.skin.dimText
            font.pixelSize: 18
        }
        Flow {
            id: scenes
            objectName: "sceneButtons"
            anchors.top: title.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: wheel.visible ? wheel.left : parent.right
            anchors.rightMargin: 16
            spacing: 12
            visible: page.space !== null && page.space.sceneRecallAvailable
            Repeater {
                model: SceneSortFilterModel {
                    sourceModel: sceneModel
                    spaceId: page.spaceId
                    offVisible: page.space !== null
                                && (page.space.sceneRecallOptions & Touch.PageTemplateOption.SceneRecallShowOffScene) !== 0
                }
                SceneButton {
                    skin: page.skin
                    scene: model.scene
                }
            }
        }
        ColourWheel {
            id: wheel
            objectName: "colourWheel"
            anchors.top: title.bottom
            anchors.topMargin: 16
            anchors.right: parent.right
            skin: page.skin
            space: page.space
            visible: page.space !== null && page.space.colourOverrideAvailable
        }
    }
}
