import QtQuick 2.12
import DovuvEzir 1.0

// One day's events laid down its height, minute by minute; a tap asks
// for an event's details.
Item {
    id: column
    objectName: "dayColumn"
    property var skin
    property date day
    readonly property real minuteHeight: height / 1440

    function refresh() {
        events.items = scheduleItems.itemsForDate(column.day)
    }
    onDayChanged: refresh()
    Component.onCompleted: refresh()
    Connections {
        target: scheduleItems
        function onItemsChanged() { column.refresh() }
    }

    Rectangle {
        width: 1
        height: parent.height
        color: column.skin.line
    }
    Repeater {
        model: ScheduleItemList {
            id: events
            timeFormat: dateTime.timeFormat()
        }
        Rectangle {
            objectName: "scheduleEvent"
            readonly property int parts: Math.max(1, scheduleItems.subdivisionsAt(column.day, model.startPoint))
            x: 2 + model.overlapPosition * (column.width - 4) / parts
            y: model.startPoint * column.minuteHeight
            width: (column.width - 4) / parts - 2
            height: Math.max(24, (model.endPoint - model.startPoint) * column.minuteHeight)
            radius: 4
            color: model.colour
            border.color: column.skin.base
            clip: true
            Column {
                x: 6
                y: 4
                width: parent.width - 12
                Text {
                    width: parent.width
                    text: model.name
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.bold: true
                    color: "#ffffff"
                }
                Text {
                    width: parent.width
                    text: model.timeRange
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: "#ffffff"
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: scheduleState.selectInstance(model.eventId, model.instanceStartDate)
            }
        }
    }
}
