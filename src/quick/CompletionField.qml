import QtQuick
import QtQuick.Controls
import ZelCompletion

// A text field that completes while the user types: a popup lists the matches
// under the field and the rest of the first match is written after the cursor,
// selected and dimmed. Up and Down move through the list and put the
// highlighted match into the field, Return takes the text and closes the list,
// Escape brings back what was typed and closes it.
TextField {
    id: field

    // The completion object to complete from; the field has one of its own.
    property Completion completion: Completion {}
    // Whether the rest of the first match is written after the cursor.
    property bool inlineCompletion: true
    // At most this many rows are shown at once; the list scrolls beyond.
    property int maximumVisibleRows: 15

    // The matches of what the user typed, as the popup shows them.
    readonly property CompletionMatchModel matches: matchModel
    // The text as the user typed it, without a suggested tail.
    readonly property string typedText: d.typed
    // The highlighted row of the popup, -1 for none.
    readonly property int highlightedIndex: d.highlighted
    readonly property bool popupVisible: popup.visible
    // Whether the selected text is a suggested tail rather than the user's.
    readonly property bool suggesting: d.suggesting

    // The user clicked a row of the popup; the field holds its text.
    signal activated(string text)

    // A suggested tail reads as dimmed text rather than as a selection.
    selectionColor: d.suggesting ? palette.base : palette.highlight
    selectedTextColor: d.suggesting ? palette.disabled.text : palette.highlightedText

    // Closes the popup and keeps the text as it stands.
    function closePopup() {
        popup.close();
        d.highlighted = -1;
    }

    QtObject {
        id: d
        property string typed
        property int highlighted: -1
        property bool suggesting: false
        // Set while the field changes its own text, so that the change is
        // not taken for the user's.
        property bool busy: false
        // The edit in progress came from Backspace or Delete: it lists the
        // matches but suggests no tail, or the letter could not be erased.
        property bool erasing: false
        property bool edited: false

        function setOwnText(t, selectFrom) {
            busy = true;
            field.text = t;
            if (selectFrom >= 0 && selectFrom < t.length)
                field.select(t.length, selectFrom);
            else
                field.cursorPosition = t.length;
            busy = false;
        }

        function removeTail() {
            if (!suggesting)
                return;
            busy = true;
            field.remove(field.selectionStart, field.selectionEnd);
            suggesting = false;
            busy = false;
        }

        function complete() {
            typed = field.text;
            suggesting = false;
            highlighted = -1;
            const n = matchModel.count;
            if (typed.length === 0 || n === 0 || (n === 1 && matchModel.textAt(0) === typed)) {
                popup.close();
            } else {
                popup.open();
            }
            if (field.inlineCompletion && !erasing && n > 0 && field.cursorPosition === typed.length)
                suggest(matchModel.textAt(0));
            erasing = false;
        }

        function suggest(first) {
            // The first match from where the typed text starts in it; the
            // whole match when letter case made them differ.
            const at = first.indexOf(typed);
            const full = at < 0 ? first : first.substring(at);
            if (full.length <= typed.length
                    || full.substring(0, typed.length).toLowerCase() !== typed.toLowerCase())
                return;
            setOwnText(full, typed.length);
            suggesting = true;
        }

        function highlight(row) {
            highlighted = row;
            list.positionViewAtIndex(row, ListView.Contain);
            const t = matchModel.textAt(row);
            if (t.length > 0) {
                suggesting = false;
                setOwnText(t, -1);
            }
        }

        function activate(row) {
            const t = matchModel.textAt(row);
            field.closePopup();
            suggesting = false;
            setOwnText(t, -1);
            typed = t;
            field.activated(t);
        }

        function down() {
            const n = matchModel.count;
            if (highlighted < n - 1)
                highlight(highlighted + 1);
            else if (n > 0)
                highlight(0);
        }

        function up() {
            const n = matchModel.count;
            if (highlighted > 0)
                highlight(highlighted - 1);
            else if (n >= 2)
                highlight(n - 1);
        }

        function page(step) {
            const n = matchModel.count;
            if (n === 0)
                return;
            const from = highlighted < 0 ? (step > 0 ? -1 : n) : highlighted;
            highlight(Math.max(0, Math.min(n - 1, from + step)));
        }
    }

    CompletionMatchModel {
        id: matchModel
        completion: field.completion
        text: d.typed
    }

    onTextEdited: {
        if (!d.busy)
            d.complete();
        // TextInput reports the edit's textChanged after textEdited, when the
        // completion has already rewritten the text.
        d.edited = true;
    }

    // Text set from outside counts as typed, so that the matches follow it;
    // only the user's own edits open the popup.
    onTextChanged: {
        if (d.edited) {
            d.edited = false;
        } else if (!d.busy) {
            d.suggesting = false;
            d.typed = text;
        }
    }

    // A tail that stops being selected (End, a click, a selection of the
    // user's) has been taken: it counts as typed from then on.
    onSelectedTextChanged: {
        if (!d.busy && d.suggesting && selectedText.length === 0) {
            d.suggesting = false;
            d.typed = text;
        }
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            closePopup();
    }

    Keys.onPressed: function (event) {
        d.erasing = event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete;
        const plain = event.modifiers === Qt.NoModifier || event.modifiers === Qt.KeypadModifier;
        const shown = popup.visible;

        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Down:
            if (!shown)
                return;
            if (event.key === Qt.Key_Down)
                d.down();
            else if (d.highlighted >= 0 || popup.y >= 0)
                d.up();
            else
                d.down();
            event.accepted = true;
            return;
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            if (!shown)
                return;
            d.page((event.key === Qt.Key_PageDown ? 1 : -1) * Math.max(1, field.maximumVisibleRows - 1));
            event.accepted = true;
            return;
        case Qt.Key_Tab:
        case Qt.Key_Backtab:
            if (!shown)
                return;
            if (event.key === Qt.Key_Backtab) {
                d.up();
            } else {
                d.down();
                if (matchModel.count === 1)
                    field.closePopup();
            }
            event.accepted = true;
            return;
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (shown && (event.modifiers & Qt.ShiftModifier)) {
                field.closePopup();
                event.accepted = true;
                return;
            }
            // The text stands as shown, a suggested tail included.
            field.closePopup();
            if (d.suggesting) {
                d.suggesting = false;
                d.setOwnText(text, -1);
            }
            d.typed = text;
            if (shown) {
                event.accepted = true;
                field.accepted();
            }
            return;
        case Qt.Key_Escape:
            if (shown) {
                d.suggesting = false;
                d.setOwnText(d.typed, -1);
                field.closePopup();
                event.accepted = true;
                return;
            }
            // A suggestion goes; the key still reaches the items around the
            // field (a dialog that closes on Escape).
            d.removeTail();
            return;
        case Qt.Key_Backspace:
            if (plain && d.suggesting) {
                // The tail and the last typed letter go, as if the tail had
                // never been there.
                d.removeTail();
                d.busy = true;
                if (cursorPosition > 0)
                    remove(cursorPosition - 1, cursorPosition);
                d.busy = false;
                d.erasing = true;
                d.complete();
                event.accepted = true;
            }
            return;
        case Qt.Key_Delete:
            if (plain && d.suggesting) {
                d.removeTail();
                d.erasing = true;
                d.complete();
                event.accepted = true;
            }
            return;
        case Qt.Key_Left:
        case Qt.Key_Right:
            if (!d.suggesting || event.modifiers !== Qt.NoModifier)
                return;
            // The cursor moves through the suggestion and the rest of it stays
            // suggested; letters passed over to the right count as typed.
            {
                const pos = Math.max(0, Math.min(text.length,
                                                 cursorPosition + (event.key === Qt.Key_Right ? 1 : -1)));
                if (pos >= text.length) {
                    d.suggesting = false;
                    d.setOwnText(text, -1);
                    d.typed = text;
                } else {
                    d.busy = true;
                    select(text.length, pos);
                    d.busy = false;
                    if (event.key === Qt.Key_Right)
                        d.typed = text.substring(0, pos);
                }
            }
            event.accepted = true;
            return;
        default:
            // Typing over a suggestion replaces it: the tail goes first so
            // that the typed letter lands after what was typed.
            if (plain && d.suggesting && event.text.length > 0 && event.text.charCodeAt(0) >= 0x20)
                d.removeTail();
            return;
        }
    }

    Popup {
        id: popup
        // Opened above the field when the rows do not fit below it but do
        // fit (or fit better) above; decided at each opening.
        property bool upward: false
        property real room: 0

        width: field.width
        padding: 1
        y: upward ? -height : field.height
        height: Math.min(implicitHeight, room)
        // The field keeps the keyboard focus; it handles the list's keys.
        focus: false
        closePolicy: Popup.CloseOnPressOutsideParent
        onClosed: d.highlighted = -1
        onAboutToShow: {
            const win = field.Window.window;
            const top = field.mapToItem(null, 0, 0).y;
            const below = win ? win.height - top - field.height : implicitHeight;
            const above = win ? top : 0;
            upward = implicitHeight > below && above > below;
            room = Math.max(0, upward ? above : below);
        }

        contentItem: ListView {
            id: list
            objectName: "completionList"
            clip: true
            model: matchModel
            // The rows are of one height, so the content height tells it.
            implicitHeight: count > field.maximumVisibleRows
                            ? contentHeight / count * field.maximumVisibleRows : contentHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: ItemDelegate {
                required property int index
                required property var model
                text: model.text
                width: ListView.view.width
                highlighted: index === d.highlighted
                // The rows are rebuilt for the new text, this one too: the
                // work is done in the field's own scope.
                onClicked: d.activate(index)
            }
        }
    }
}
