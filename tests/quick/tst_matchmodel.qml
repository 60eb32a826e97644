import QtQuick
import QtTest
import ZelCompletion

Item {
    id: root

    Completion {
        id: completion
    }

    CompletionMatchModel {
        id: model
        completion: completion
    }

    // Reads every role of every row through a view, as QML users do.
    Repeater {
        id: rows
        model: model
        delegate: Item {
            required property string text
            required property int weight
            required property var ranges
        }
    }

    SignalSpy {
        id: countSpy
        target: model
        signalName: "countChanged"
    }

    function texts() {
        let out = [];
        for (let i = 0; i < rows.count; ++i)
            out.push(rows.itemAt(i).text);
        return out;
    }

    function weights() {
        let out = [];
        for (let i = 0; i < rows.count; ++i)
            out.push(rows.itemAt(i).weight);
        return out;
    }

    TestCase {
        name: "MatchModel"

        function init() {
            completion.order = Completion.Insertion;
            completion.ignoreCase = false;
            completion.items = ["apple", "apricot", "banana", "Apfel", "ape"];
            model.completion = completion;
            model.text = "";
            countSpy.clear();
        }

        // Typing one letter after the other narrows the rows.
        function test_typing_data() {
            return [
                { tag: "empty", typed: [""], rows: [] },
                { tag: "a", typed: ["a"], rows: ["apple", "apricot", "ape"] },
                { tag: "a,ap,apr", typed: ["a", "ap", "apr"], rows: ["apricot"] },
                { tag: "ap,apx", typed: ["ap", "apx"], rows: [] },
                { tag: "apx,ap", typed: ["apx", "ap"], rows: ["apple", "apricot", "ape"] },
                { tag: "b,ba,b", typed: ["b", "ba", "b"], rows: ["banana"] },
                { tag: "whole item", typed: ["banana"], rows: ["banana"] },
                { tag: "longer than every item", typed: ["bananas"], rows: [] },
                { tag: "case kept", typed: ["A"], rows: ["Apfel"] },
                { tag: "back to empty", typed: ["a", ""], rows: [] },
            ];
        }

        function test_typing(data) {
            for (const t of data.typed)
                model.text = t;
            compare(model.count, data.rows.length);
            compare(texts(), data.rows);
            for (let i = 0; i < data.rows.length; ++i)
                compare(model.textAt(i), data.rows[i]);
            compare(model.textAt(data.rows.length), "");
            compare(model.textAt(-1), "");
        }

        function test_countSignal() {
            model.text = "a";
            compare(countSpy.count, 1);
            model.text = "ap";   // the same three rows
            compare(countSpy.count, 1);
            model.text = "apr";
            compare(countSpy.count, 2);
        }

        function test_orders_data() {
            return [
                { tag: "insertion", order: Completion.Insertion,
                  items: ["cherry", "cider:9", "cabbage:4"], rows: ["cherry", "cider:9", "cabbage:4"],
                  weights: [1, 1, 1] },
                { tag: "weighted", order: Completion.Weighted,
                  items: ["cherry", "cider:9", "cabbage:4"], rows: ["cider", "cabbage", "cherry"],
                  weights: [9, 4, 1] },
                { tag: "sorted", order: Completion.Sorted,
                  items: ["cherry", "cider", "cabbage"], rows: ["cabbage", "cherry", "cider"],
                  weights: [1, 1, 1] },
            ];
        }

        function test_orders(data) {
            completion.order = data.order;
            completion.items = data.items;
            model.text = "c";
            compare(texts(), data.rows);
            compare(weights(), data.weights);
            for (let i = 0; i < rows.count; ++i)
                compare(rows.itemAt(i).ranges.length, 0, "prefix matches carry no ranges");
        }

        // Frecency order: the picked item first, the items read plainly.
        function test_frecency() {
            completion.order = Completion.Frecency;
            completion.items = ["cherry", "cider:9", "cabbage"];
            model.text = "c";
            compare(texts(), ["cherry", "cider:9", "cabbage"]);
            completion.recordUse("c", "cabbage");
            compare(texts(), ["cabbage", "cherry", "cider:9"]);
            compare(weights(), [1, 1, 1]);
        }

        function test_addedWeights() {
            completion.order = Completion.Weighted;
            completion.clear();
            completion.addItem("deer", 2);
            completion.addItem("dog", 5);
            completion.addItem("duck", -3);   // counts once, does not wrap round
            model.text = "d";
            compare(texts(), ["dog", "deer", "duck"]);
            compare(weights(), [5, 2, 1]);
            completion.addItem("deer", 4);
            compare(texts(), ["deer", "dog", "duck"]);
            compare(weights(), [6, 5, 1]);
        }

        // The rows follow the completion object, not only the text.
        function test_followsTheObject() {
            model.text = "ap";
            compare(texts(), ["apple", "apricot", "ape"]);
            completion.addItem("apex");
            compare(texts(), ["apple", "apricot", "ape", "apex"]);
            completion.removeItem("apple");
            compare(texts(), ["apricot", "ape", "apex"]);
            completion.insertItems(["apt"]);
            compare(texts(), ["apricot", "ape", "apex", "apt"]);
            completion.ignoreCase = true;
            compare(texts(), ["apricot", "ape", "apex", "apt", "Apfel"]);
            completion.clear();
            compare(model.count, 0);
            verify(completion.empty);
        }

        function test_ownCompletionObjects() {
            const other = Qt.createQmlObject('import ZelCompletion; Completion { items: ["kiwi", "kumquat"] }', root);
            model.completion = other;
            model.text = "k";
            compare(texts(), ["kiwi", "kumquat"]);
            other.destroy();
            tryCompare(model, "count", 0);
            compare(model.completion, null);
            model.completion = completion;
            model.text = "b";
            compare(texts(), ["banana"]);
        }

        function test_completionApi() {
            compare(completion.completionMode, Completion.Dropdown);
            compare(completion.allMatches("ap"), ["apple", "apricot", "ape"]);
            compare(completion.makeCompletion("apr"), "apricot");
            completion.completionMode = Completion.ShortAuto;
            compare(completion.makeCompletion("apr"), "apricot");
            compare(completion.makeCompletion("a"), "ap");
            completion.completionMode = Completion.Dropdown;
            compare(completion.substringCompletion("PL"), ["apple"]);
            compare(completion.makeCompletion("x"), "");
        }
    }
}
