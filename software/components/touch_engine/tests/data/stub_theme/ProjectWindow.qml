import QtQuick 2.12

Rectangle {
    color: "#20303a"
}
