import QtQuick 2.12
import DovuvEzir 1.0

// The schedule by day or by week, hours down the side; the details of
// the event tapped beside it.
Item {
    id: page
    property var skin
    property bool weekView: false
    readonly property int dayMs: 86400000
    readonly property date selected: scheduleState.selectedDate
    // The week starts on Monday.
    readonly property date weekStart: new Date(selected.getTime() - ((selected.getUTCDay() + 6) % 7) * dayMs)
    readonly property int rowHeight: 40

    // The runtime's days are UTC midnights; shown as the calendar day they name.
    function dayText(day, format) {
        var local = new Date(day.getUTCFullYear(), day.getUTCMonth(), day.getUTCDate())
        return format !== "" ? Qt.formatDate(local, format) : Qt.formatDate(local, Qt.locale(), Locale.ShortFormat)
    }
    // The runtime's window of loaded days starts at the selected day; the
    // week shown may start before it.
    function cover() {
        var first = weekView ? weekStart.getTime() : selected.getTime()
        var end = first + (weekView ? 7 : 1) * dayMs
        for (var tries = 0; tries < 60 && scheduleState.scheduleStart.getTime() > first; ++tries)
            scheduleState.expandDateRangeBackward()
        for (tries = 0; tries < 60 && scheduleState.scheduleEnd.getTime() < end; ++tries)
            scheduleState.expandDateRangeForward()
    }
    function step(days) {
        scheduleState.selectedDate = new Date(selected.getTime() + days * dayMs)
    }
    onSelectedChanged: cover()
    onWeekViewChanged: cover()
    Component.onCompleted: cover()

    Row {
        id: header
        spacing: 8
        TouchButton {
            objectName: "dayViewButton"
            skin: page.skin
            text: qsTr("Day")
            checked: !page.weekView
            onTapped: page.weekView = false
        }
        TouchButton {
            objectName: "weekViewButton"
            skin: page.skin
            text: qsTr("Week")
            checked: page.weekView
            onTapped: page.weekView = true
        }
        TouchButton {
            objectName: "previousButton"
            skin: page.skin
            text: "\u2039"
            implicitWidth: 64
            onTapped: page.step(page.weekView ? -7 : -1)
        }
        TouchButton {
            objectName: "nextButton"
            skin: page.skin
            text: "\u203a"
            implicitWidth: 64
            onTapped: page.step(page.weekView ? 7 : 1)
        }
        Text {
            objectName: "scheduleTitle"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 12
            font.pixelSize: 22
            font.bold: true
            color: page.skin.strongText
            text: page.weekView
                  ? page.dayText(page.weekStart, dateTime.dateFormat()) + " \u2013 "
                    + page.dayText(new Date(page.weekStart.getTime() + 6 * page.dayMs), dateTime.dateFormat())
                  : page.dayText(page.selected, dateTime.dateFormat())
        }
    }

    Rectangle {
        id: calendar
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: details.visible ? details.left : parent.right
        anchors.rightMargin: details.visible ? 12 : 0
        anchors.bottom: parent.bottom
        color: page.skin.base
        border.color: page.skin.line
        radius: 6
        clip: true

        Row {
            id: dayNames
            x: grid.columnWidth
            height: 32
            Repeater {
                model: page.weekView ? 7 : 1
                Text {
                    readonly property date day: page.weekView ? new Date(page.weekStart.getTime() + index * page.dayMs) : page.selected
                    width: (calendar.width - grid.columnWidth) / (page.weekView ? 7 : 1)
                    height: 32
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 16
                    color: page.skin.text
                    text: Qt.locale().dayName((day.getUTCDay()), Locale.ShortFormat) + " " + day.getUTCDate()
                }
            }
        }

        Flickable {
            id: hours
            objectName: "scheduleHours"
            anchors.top: dayNames.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: 24 * page.rowHeight
            contentY: 7 * page.rowHeight
            clip: true

            GridLineCanvas {
                id: grid
                objectName: "scheduleGrid"
                // The grid lays itself out by its implicit size.
                implicitWidth: hours.width
                implicitHeight: 24 * page.rowHeight
                rowHeight: page.rowHeight
                lineColour: page.skin.line
                timeLabelColour: page.skin.dimText
                timeFormat: dateTime.timeFormat()
                onImplicitWidthChanged: initialiseGridLineCanvas()
            }
            Row {
                x: grid.columnWidth
                height: grid.height
                Repeater {
                    model: page.weekView ? 7 : 1
                    DayColumn {
                        skin: page.skin
                        width: (hours.width - grid.columnWidth) / (page.weekView ? 7 : 1)
                        height: grid.height
                        day: page.weekView ? new Date(page.weekStart.getTime() + index * page.dayMs) : page.selected
                    }
                }
            }
        }
    }

    Rectangle {
        id: details
        objectName: "eventDetails"
        anchors.top: calendar.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 300
        visible: eventDetails.hasValidDetails
        color: page.skin.panel
        border.color: page.skin.line
        radius: 6

        Column {
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Text {
                objectName: "eventName"
                width: parent.width
                text: eventDetails.hasValidDetails ? eventDetails.getEventName() : ""
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.bold: true
                color: page.skin.strongText
            }
            Repeater {
                model: eventDetails
                Column {
                    width: parent.width
                    Text {
                        text: model.title || ""
                        font.pixelSize: 13
                        color: page.skin.dimText
                    }
                    Text {
                        width: parent.width
                        text: model.description || ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 16
                        color: page.skin.text
                    }
                }
            }
            TouchButton {
                objectName: "closeDetailsButton"
                skin: page.skin
                text: qsTr("Close")
                onTapped: scheduleState.clearSelection()
            }
        }
    }
}
