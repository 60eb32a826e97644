import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZelCompletion

ApplicationWindow {
    id: window
    required property list<string> words
    width: 480
    height: 440
    visible: true
    title: "ZelCompletion from QML"

    property alias field: wordField

    Completion {
        id: completion
        items: window.words
        ignoreCase: ignoreCaseBox.checked
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Label {
            text: "Word (%1 words)".arg(completion.items.length)
        }

        CompletionField {
            id: wordField
            objectName: "wordField"
            Layout.fillWidth: true
            completion: completion
            focus: true
            placeholderText: "Type a word"
            maximumVisibleRows: 8
            onAccepted: chosen.text = "Chosen: " + text
        }

        // A switch rather than a check box: the check box's indicator is an
        // image, whose texture Qt's software renderer never frees, which the
        // leak checker of the sanitizer build then reports.
        Switch {
            id: ignoreCaseBox
            text: "Ignore case"
        }

        Label {
            id: chosen
            text: "Up and Down choose, Return takes, Escape goes back"
            opacity: 0.7
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
