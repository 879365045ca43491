import QtQuick 2.12
import Touch 1.0

// The station's window: a bar of pages over the page in view.
Rectangle {
    id: window
    objectName: "projectWindow"

    property string currentPage: "spaces"
    readonly property var pages: {
        var list = [{ key: "spaces", title: project.spacesPageName !== "" ? project.spacesPageName : qsTr("Spaces") }]
        if (project.tagsAvailable)
            list.push({ key: "tags", title: project.tagsPageName !== "" ? project.tagsPageName : qsTr("Tags") })
        if (project.scheduleAvailable)
            list.push({ key: "schedule", title: project.schedulePageName !== "" ? project.schedulePageName : qsTr("Schedule") })
        list.push({ key: "settings", title: qsTr("Settings") })
        return list
    }

    width: parent ? parent.width : 1024
    height: parent ? parent.height : 600
    color: look.window

    Skin {
        id: look
        skinId: project.skinId
    }

    Component.onCompleted: {
        if (project.initialProjectPage === Touch.PageTemplateType.Tags && project.tagsAvailable)
            currentPage = "tags"
        else if (project.initialProjectPage === Touch.PageTemplateType.Schedule && project.scheduleAvailable)
            currentPage = "schedule"
    }

    Rectangle {
        id: bar
        objectName: "pageBar"
        width: parent.width
        height: 72
        color: look.panel

        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            spacing: 8
            Repeater {
                model: window.pages
                TouchButton {
                    objectName: "pageButton_" + modelData.key
                    skin: look
                    text: modelData.title
                    checked: window.currentPage === modelData.key
                    onTapped: window.currentPage = modelData.key
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: look.line
        }
    }

    Item {
        id: pageArea
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12

        SpacesPage {
            objectName: "spacesPage"
            anchors.fill: parent
            skin: look
            visible: window.currentPage === "spaces"
        }
        TagsPage {
            objectName: "tagsPage"
            anchors.fill: parent
            skin: look
            visible: window.currentPage === "tags"
        }
        SchedulePage {
            objectName: "schedulePage"
            anchors.fill: parent
            skin: look
            visible: window.currentPage === "schedule"
        }
        SettingsPage {
            objectName: "settingsPage"
            anchors.fill: parent
            skin: look
            visible: window.currentPage === "settings"
        }
    }
}
