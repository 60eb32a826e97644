import QtQuick
import QtTest

// The README's QML sample works as quoted.
Item {
    id: root
    width: 400
    height: 300

    TestCase {
        name: "ReadmeSample"
        when: windowShown

        function test_sample() {
            const component = Qt.createComponent(Qt.resolvedUrl("../../docs/snippets/completionfield.qml"));
            compare(component.status, Component.Ready, component.errorString());
            const sample = createTemporaryObject(component, root);
            verify(sample);
            const field = sample.children[0];
            const list = sample.children[1];
            field.forceActiveFocus();
            keyClick("a");
            compare(field.text, "apricot", "the heaviest match is suggested");
            compare(field.selectedText, "pricot");
            compare(list.count, 2);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Return);
            compare(field.text, "apple");
            field.clear();
            keyClick("a");
            compare(field.matches.textAt(0), "apricot");
            compare(list.itemAtIndex(1).text, "apple (4)", "accepting counted apple once more");
        }
    }
}
