import QtQuick 2.12

// The program's own palettes, light and dark, chosen by the project's skin.
QtObject {
    property int skinId: 255
    readonly property bool dark: skinId === 1

    readonly property color window: dark ? "#1e2124" : "#f7f7f7"
    readonly property color base: dark ? "#141414" : "#ffffff"
    readonly property color panel: dark ? "#282828" : "#eaebed"
    readonly property color raised: dark ? "#414141" : "#e6e6e6"
    readonly property color line: dark ? "#58575b" : "#c0c0c0"
    readonly property color text: dark ? "#c9c9c9" : "#0f0f0f"
    readonly property color strongText: dark ? "#fcfcfc" : "#000000"
    readonly property color dimText: dark ? "#58575b" : "#999999"
    readonly property color accent: "#0080ff"
    readonly property color darkAccent: "#2c6899"
    readonly property color accentText: dark ? "#fdfdfd" : "#fcfcfc"
    readonly property color positive: "#36dd42"
    readonly property color negative: "#e83434"
}
