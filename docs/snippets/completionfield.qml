import QtQuick
import QtQuick.Controls
import ZelCompletion

Column {
    spacing: 8

    // Weighted order: the items chosen most often come first.
    Completion {
        id: fruit
        order: Completion.Weighted
        items: ["apple:3", "apricot:7", "banana", "blackberry:2", "cherry"]
        ignoreCase: true
    }

    CompletionField {
        id: field
        width: 300
        completion: fruit
        placeholderText: "Fruit"
        // Return takes the text; count it once more for next time.
        onAccepted: fruit.addItem(text, 1)
    }

    // The same matches in a list of one's own, with their weights.
    ListView {
        width: 300
        height: 120
        model: CompletionMatchModel {
            completion: fruit
            text: field.typedText
        }
        delegate: Label {
            required property var model
            text: model.text + " (" + model.weight + ")"
        }
    }
}
