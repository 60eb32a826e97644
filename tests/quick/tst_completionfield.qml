import QtQuick
import QtQuick.Controls
import QtTest
import ZelCompletion

Item {
    id: root
    width: 400
    height: 400

    CompletionField {
        id: field
        width: 300
        completion.items: ["apple", "apricot", "ape", "banana", "avocado"]
    }

    Button {
        id: elsewhere
        y: 300
        text: "elsewhere"
    }

    // No room below: the list opens above.
    CompletionField {
        id: bottomField
        y: root.height - height
        width: 300
        completion.items: ["apple", "apricot", "ape"]
    }

    SignalSpy {
        id: acceptedSpy
        target: field
        signalName: "accepted"
    }

    SignalSpy {
        id: activatedSpy
        target: field
        signalName: "activated"
    }

    TestCase {
        name: "CompletionField"
        when: windowShown

        function init() {
            field.inlineCompletion = true;
            field.closePopup();
            field.clear();
            field.forceActiveFocus();
            acceptedSpy.clear();
            activatedSpy.clear();
        }

        function type(text) {
            for (const c of text)
                keyClick(c);
        }

        function list() {
            return findChild(field, "completionList");
        }

        // What the field shows: the text, the selected tail and whether the
        // popup is open, as one string that failures print whole.
        function state() {
            return field.text + "|" + field.selectedText + "|" + (field.popupVisible ? "popup" : "closed");
        }

        function test_typing_data() {
            return [
                { tag: "a", typed: "a", state: "apple|pple|popup", typedText: "a" },
                { tag: "apr", typed: "apr", state: "apricot|icot|popup", typedText: "apr" },
                { tag: "typed over the tail", typed: "av", state: "avocado|ocado|popup", typedText: "av" },
                { tag: "no match", typed: "x", state: "x||closed", typedText: "x" },
                { tag: "one match equal to the text", typed: "banana", state: "banana||closed", typedText: "banana" },
            ];
        }

        function test_typing(data) {
            type(data.typed);
            compare(state(), data.state);
            compare(field.typedText, data.typedText);
            compare(field.cursorPosition, data.typed.length, "the cursor stays after the typed letters");
            compare(field.suggesting, field.selectedText.length > 0);
        }

        function test_rows() {
            type("a");
            compare(field.matches.count, 4);
            compare(field.matches.textAt(3), "avocado");
            type("p");
            compare(field.matches.count, 3);
            compare(list().count, 3);
            verify(list().height > 0);
        }

        function test_noInlineCompletion() {
            field.inlineCompletion = false;
            type("ap");
            compare(state(), "ap||popup");
        }

        // Down from no row goes to the first, Up to the last; both wrap.
        function test_upDown_data() {
            return [
                { tag: "down", keys: [Qt.Key_Down], text: "apple", row: 0 },
                { tag: "down down", keys: [Qt.Key_Down, Qt.Key_Down], text: "apricot", row: 1 },
                { tag: "down wraps", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Down], text: "apple", row: 0 },
                { tag: "up", keys: [Qt.Key_Up], text: "ape", row: 2 },
                { tag: "up up", keys: [Qt.Key_Up, Qt.Key_Up], text: "apricot", row: 1 },
                { tag: "down up wraps", keys: [Qt.Key_Down, Qt.Key_Up], text: "ape", row: 2 },
                { tag: "page down", keys: [Qt.Key_PageDown], text: "ape", row: 2 },
                { tag: "page up", keys: [Qt.Key_PageUp], text: "apple", row: 0 },
                { tag: "tab", keys: [Qt.Key_Tab, Qt.Key_Tab], text: "apricot", row: 1 },
            ];
        }

        function test_upDown(data) {
            type("ap");
            for (const k of data.keys)
                keyClick(k);
            compare(state(), data.text + "||popup");
            compare(field.highlightedIndex, data.row);
            compare(field.cursorPosition, data.text.length);
            compare(field.typedText, "ap", "moving through the rows changes nothing typed");
        }

        function test_return_data() {
            return [
                { tag: "takes the tail", keys: [], text: "apple" },
                { tag: "takes the highlighted row", keys: [Qt.Key_Down, Qt.Key_Down], text: "apricot" },
            ];
        }

        function test_return(data) {
            type("ap");
            for (const k of data.keys)
                keyClick(k);
            keyClick(Qt.Key_Return);
            compare(state(), data.text + "||closed");
            compare(field.cursorPosition, data.text.length);
            compare(field.typedText, data.text);
            compare(acceptedSpy.count, 1);
            // The popup stays closed until the next letter.
            keyClick(Qt.Key_Down);
            compare(state(), data.text + "||closed");
        }

        function test_shiftReturnOnlyCloses() {
            type("ap");
            keyClick(Qt.Key_Return, Qt.ShiftModifier);
            compare(state(), "apple|ple|closed");
            compare(acceptedSpy.count, 0);
        }

        function test_escape_data() {
            return [
                { tag: "with the tail", keys: [] },
                { tag: "after a row", keys: [Qt.Key_Down, Qt.Key_Down] },
            ];
        }

        function test_escape(data) {
            type("ap");
            for (const k of data.keys)
                keyClick(k);
            keyClick(Qt.Key_Escape);
            compare(state(), "ap||closed");
            compare(field.cursorPosition, 2);
            compare(acceptedSpy.count, 0);
            type("r");
            compare(state(), "apricot|icot|popup", "completion goes on from what was typed");
        }

        function test_escapeWithoutPopupDropsTheTail() {
            type("ap");
            keyClick(Qt.Key_Return, Qt.ShiftModifier);
            keyClick(Qt.Key_Escape);
            compare(state(), "ap||closed");
        }

        function test_backspaceOverTheTail() {
            type("apr");
            keyClick(Qt.Key_Backspace);
            compare(state(), "ap||popup", "the tail and one letter go; no new tail");
            compare(field.typedText, "ap");
            compare(field.matches.count, 3);
            keyClick(Qt.Key_Backspace);
            compare(state(), "a||popup");
            keyClick(Qt.Key_Backspace);
            compare(state(), "||closed");
        }

        function test_deleteDropsTheTail() {
            type("apr");
            keyClick(Qt.Key_Delete);
            compare(state(), "apr||popup");
        }

        function test_leftRight() {
            type("ap");
            keyClick(Qt.Key_Right);
            compare(state(), "apple|le|popup");
            compare(field.cursorPosition, 3);
            compare(field.typedText, "app", "letters passed over count as typed");
            keyClick(Qt.Key_Left);
            compare(state(), "apple|ple|popup");
            compare(field.typedText, "app");
            keyClick(Qt.Key_End);
            compare(state(), "apple||popup");
            compare(field.typedText, "apple");
            verify(!field.suggesting);
        }

        function test_clickOnARow() {
            type("ap");
            const row = list().itemAtIndex(1);
            verify(row);
            mouseClick(row);
            compare(state(), "apricot||closed");
            compare(activatedSpy.count, 1);
            compare(activatedSpy.signalArguments[0][0], "apricot");
        }

        function test_textSetFromOutside() {
            field.text = "ban";
            compare(field.typedText, "ban");
            compare(field.matches.count, 1);
            compare(state(), "ban||closed", "only the user's edits open the popup");
            field.clear();
            compare(field.typedText, "");
            compare(field.matches.count, 0);
        }

        function test_focusLossCloses() {
            type("ap");
            elsewhere.forceActiveFocus();
            compare(field.popupVisible, false);
        }

        function test_placement_data() {
            return [
                { tag: "below", field: field, above: false },
                { tag: "above", field: bottomField, above: true },
            ];
        }

        function test_placement(data) {
            data.field.forceActiveFocus();
            data.field.clear();
            type("ap");
            verify(data.field.popupVisible);
            const rows = findChild(data.field, "completionList");
            const top = rows.mapToItem(root, 0, 0).y;
            const bottom = top + rows.height;
            if (data.above) {
                verify(bottom <= data.field.y, "the list ends above the field");
            } else {
                verify(top >= data.field.y + data.field.height, "the list starts below the field");
                compare(rows.count, 3);
            }
            verify(rows.height >= 3 * rows.itemAtIndex(0).height - 1, "all three rows are shown");
            data.field.closePopup();
        }

        function test_sharedCompletionObject() {
            const other = Qt.createQmlObject('import ZelCompletion; Completion { items: ["kiwi", "kumquat"] }', root);
            const saved = field.completion;
            field.completion = other;
            type("k");
            compare(state(), "kiwi|iwi|popup");
            other.addItem("kale");
            compare(field.matches.count, 3);
            field.completion = saved;
            other.destroy();
        }
    }
}
