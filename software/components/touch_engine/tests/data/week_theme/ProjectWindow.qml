import QtQuick 2.12
import DovuvEzir 1.0

// A schedule week: seven day columns of laid-out pieces and a details pane.
Rectangle {
    id: root
    objectName: "weekView"
    width: 840
    height: 560
    color: "#101418"

    readonly property int columnWidth: 100
    readonly property real minuteScale: height / 1440
    property int selectedEvent: -1
    property int selectedColumn: -1

    Row {
        id: week
        Repeater {
            model: 7
            delegate: Item {
                id: column
                objectName: "day" + index
                readonly property int dayIndex: index
                property date day: new Date(scheduleState.scheduleStart.getTime() + index * 86400000)
                width: root.columnWidth
                height: root.height

                function refresh() { list.items = scheduleItems.itemsForDate(column.day) }
                onDayChanged: refresh()
                Component.onCompleted: refresh()
                Connections {
                    target: scheduleItems
                    function onItemsChanged() { column.refresh() }
                }

                ScheduleItemList {
                    id: list
                    timeFormat: dateTime.timeFormat()
                }

                Rectangle {
                    anchors.fill: parent
                    color: column.dayIndex % 2 ? "#1b232b" : "#151b21"
                }

                Repeater {
                    model: list
                    delegate: Rectangle {
                        objectName: "piece_" + model.eventId + "_" + column.dayIndex
                        readonly property string label: model.timeRange
                        readonly property bool selected: root.selectedEvent === model.eventId
                        readonly property int lanes: Math.max(1, scheduleItems.subdivisionsAt(column.day, model.startPoint))
                        width: (column.width - 8) / lanes
                        x: 4 + model.overlapPosition * width
                        y: model.startPoint * root.minuteScale
                        height: (model.endPoint - model.startPoint) * root.minuteScale
                        color: model.colour
                        radius: 3
                        border.width: selected ? 3 : 0
                        border.color: "#ffffff"
                        Text {
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.margins: 3
                            text: parent.label
                            color: "#ffffff"
                            font.pixelSize: 11
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                root.selectedEvent = model.eventId
                                root.selectedColumn = column.dayIndex
                                scheduleState.selectInstance(model.eventId, model.instanceStartDate)
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: pane
        objectName: "detailsPane"
        x: 7 * root.columnWidth
        width: root.width - x
        height: root.height
        color: eventDetails.hasValidDetails ? "#2a3440" : "#1a1f24"
        Column {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 4
            Text {
                objectName: "detailsName"
                text: eventDetails.hasValidDetails ? eventDetails.getEventName() : ""
                color: "#ffd060"
                font.pixelSize: 13
            }
            Repeater {
                model: eventDetails
                delegate: Column {
                    Text { text: model.title || ""; color: "#a0b0c0"; font.pixelSize: 10 }
                    Text {
                        objectName: "detail_" + index
                        text: model.description || ""
                        color: "#ffffff"
                        font.pixelSize: 11
                        width: pane.width - 12
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
