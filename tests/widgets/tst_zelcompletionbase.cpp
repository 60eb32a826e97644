/*
 * Checks how completion modes, signal flags, key bindings and the completion object behave on one
 * ZelCompletionBase and along a chain of delegates. Base logs what reaches its virtual setters
 * and, for mode, signal handling and object, then calls the inherited setter, so a test can
 * compare both the log and the resulting state. The tests build their own local objects and share
 * no state. Destruction order matters throughout: locals die in reverse order, so several tests
 * detach a borrowed object or a delegate by passing null before the scope ends.
 */
#include <zelcompletion.h>
#include <zelcompletionbase.h>

#include <QMetaType>
#include <QPointer>
#include <QTest>

#include <memory>

namespace
{
// The smallest completing "widget": records what it is asked to show and
// which of its virtual setters ran, so that forwarding can be observed.
class Base : public ZelCompletionBase
{
public:
    void setCompletedText(const QString &text) override
    {
        completedText = text;
    }
    // Keeps just the latest call, unlike the list logs used by the three setters below.
    void setCompletedItems(const QStringList &items, bool autoSuggest = true) override
    {
        completedItems = items;
        lastAutoSuggest = autoSuggest;
    }
    // Logs first, then runs the inherited setter. A forwarded call therefore appears in the
    // delegator's log and again in the delegate's.
    void setCompletionMode(ZelCompletion::CompletionMode mode) override
    {
        modeCalls.append(mode);
        ZelCompletionBase::setCompletionMode(mode);
    }
    void setHandleSignals(bool handle) override
    {
        handleCalls.append(handle);
        ZelCompletionBase::setHandleSignals(handle);
    }
    // The handle argument is not logged here; the inherited setter passes it to
    // setHandleSignals(), so it shows up in handleCalls.
    void setCompletionObject(ZelCompletion *object, bool handle = true) override
    {
        objectCalls.append(object);
        ZelCompletionBase::setCompletionObject(object, handle);
    }

    QString completedText;
    QStringList completedItems;
    bool lastAutoSuggest = false;
    // Lists rather than last values, so a comparison also proves how many calls arrived and in
    // what order.
    QList<ZelCompletion::CompletionMode> modeCalls;
    QList<bool> handleCalls;
    // For comparing addresses only: an entry can outlive the object it points to and must not be
    // dereferenced.
    QList<ZelCompletion *> objectCalls;
};

using Keys = QList<QKeySequence>;
}

// Qt Test finds the tests through the private slots. A slot ending in _data runs before the slot
// it is named after and supplies its rows, so the two names must stay in step.
class tst_ZelCompletionBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to stay first: slots run in declaration order, and any other test would construct a base
    // before the name lookup is tried.
    void metaTypeRegisteredAtLoad();
    void defaults();
    void completionObjectCreatesOwnedObject();
    void createdObjectTakesMode_data();
    void createdObjectTakesMode();
    void installedObjectTakesMode();
    void replacingOwnedObjectDeletesIt();
    void reinstallingOwnedObjectEndsOwnership();
    void nullObjectStopsSignals();
    void destroyedObjectIsRecreated();
    void modeNoneKeepsObjectMode();
    void keyBindingRefusal_data();
    void keyBindingRefusal();
    void keyBindingMapAndGlobalBindings();
    void delegateChain();
    void delegateReceivesSettingsThroughItsVirtuals();
    void virtualSettersForwardToDelegate();
    void clearingDelegateRestoresOwnSettings();
    void delegateKeepsOwnershipOfItsObject_data();
    void delegateKeepsOwnershipOfItsObject();
    void delegateWithoutObjectTakesFlag();
    void delegatingObjectDeletesWhatItOwned();
    void delegateCycleRefused_data();
    void delegateCycleRefused();
};

void tst_ZelCompletionBase::metaTypeRegisteredAtLoad()
{
    // Before any completion base exists: queued connections and scripting
    // look the type up by name.
    const QMetaType type = QMetaType::fromName("ZelCompletionBase::KeyBindingType");
    // Looking up an unregistered name gives an invalid type, so this holds only if registration
    // has already happened.
    QVERIFY(type.isValid());
    QCOMPARE(type, QMetaType::fromType<ZelCompletionBase::KeyBindingType>());
    const QVariant v = QVariant::fromValue(ZelCompletionBase::KeySubstringCompletion);
    QCOMPARE(v.value<ZelCompletionBase::KeyBindingType>(), ZelCompletionBase::KeySubstringCompletion);
}

void tst_ZelCompletionBase::defaults()
{
    Base b;
    QCOMPARE(b.completionMode(), ZelCompletion::CompletionDropdown);
    QVERIFY(b.handleSignals());
    QVERIFY(!b.emitSignals());
    QVERIFY(!b.compObj());
    QVERIFY(!b.isCompletionObjectAutoDeleted());
    QVERIFY(!b.delegate());
    const auto map = b.keyBindingMap();
    QCOMPARE(map.size(), 4);
    // Relies on the enumerators having the values 0 to 3. Together with the size of 4, finding
    // each of them shows that the map has no other key.
    for (int t = 0; t <= 3; ++t) {
        const auto type = ZelCompletionBase::KeyBindingType(t);
        // Checked separately because keyBinding() also returns an empty list for a type that has
        // no entry.
        QVERIFY(map.contains(type));
        QVERIFY(b.keyBinding(type).isEmpty());
    }
}

void tst_ZelCompletionBase::completionObjectCreatesOwnedObject()
{
    Base b;
    // The first request creates the object and installs it; the argument ends up as the
    // handleSignals() state.
    ZelCompletion *comp = b.completionObject(true);
    QVERIFY(comp);
    QCOMPARE(b.compObj(), comp);
    QCOMPARE(b.completionObject(true), comp); // created once
    QVERIFY(b.isCompletionObjectAutoDeleted());
    // Was false on a fresh base, see defaults(); creating the object switches it on.
    QVERIFY(b.emitSignals());
    // With no QObject parent, nothing but the auto-delete flag of the base gets this object
    // deleted.
    QVERIFY(!comp->parent());
    QCOMPARE(b.objectCalls, QList<ZelCompletion *>{comp}); // through the virtual setter

    // A fresh base starts with handling on, so a false result can come only from the argument.
    Base b2;
    b2.completionObject(false);
    QVERIFY(!b2.handleSignals());
}

void tst_ZelCompletionBase::createdObjectTakesMode_data()
{
    // Plain ints: the mode's meta-type belongs to the engine.
    QTest::addColumn<int>("widgetModeValue");
    // Equals the widget mode in every row but the first: CompletionNone is not passed on, so the
    // new object stays at CompletionDropdown.
    QTest::addColumn<int>("objectModeValue");
    QTest::newRow("none keeps the object default")
        << int(ZelCompletion::CompletionNone) << int(ZelCompletion::CompletionDropdown);
    QTest::newRow("auto") << int(ZelCompletion::CompletionAuto) << int(ZelCompletion::CompletionAuto);
    QTest::newRow("short auto") << int(ZelCompletion::CompletionShortAuto) << int(ZelCompletion::CompletionShortAuto);
    QTest::newRow("manual") << int(ZelCompletion::CompletionManual) << int(ZelCompletion::CompletionManual);
    QTest::newRow("dropdown") << int(ZelCompletion::CompletionDropdown) << int(ZelCompletion::CompletionDropdown);
    QTest::newRow("dropdown auto") << int(ZelCompletion::CompletionDropdownAuto)
                                   << int(ZelCompletion::CompletionDropdownAuto);
}

void tst_ZelCompletionBase::createdObjectTakesMode()
{
    QFETCH(int, widgetModeValue);
    QFETCH(int, objectModeValue);
    const auto widgetMode = ZelCompletion::CompletionMode(widgetModeValue);
    const auto objectMode = ZelCompletion::CompletionMode(objectModeValue);

    Base b;
    // Set while no object exists, so the mode has to be remembered and applied on creation.
    b.setCompletionMode(widgetMode);
    ZelCompletion *comp = b.completionObject();
    QCOMPARE(comp->completionMode(), objectMode);

    // The common set-up: the prefix of 'abc' and 'abd' in short-auto mode.
    if (widgetMode == ZelCompletion::CompletionShortAuto) {
        comp->setItems({QStringLiteral("abc"), QStringLiteral("abd")});
        QCOMPARE(comp->makeCompletion(QStringLiteral("a")), QStringLiteral("ab"));
    }

    // Also through a delegate: the effective object's mode counts.
    Base a;
    Base target;
    a.setDelegate(&target);
    // Set on the target after linking, so the object requested through a has to get its mode from
    // the end of the chain.
    target.setCompletionMode(widgetMode);
    QCOMPARE(a.completionObject()->completionMode(), objectMode);
    QCOMPARE(target.compObj(), a.compObj());
}

void tst_ZelCompletionBase::installedObjectTakesMode()
{
    Base b;
    b.setCompletionMode(ZelCompletion::CompletionAuto);
    ZelCompletion comp;
    QCOMPARE(comp.completionMode(), ZelCompletion::CompletionDropdown);
    // Installing pushes the stored mode into the object, here changing it from CompletionDropdown
    // to CompletionAuto.
    b.setCompletionObject(&comp);
    QCOMPARE(comp.completionMode(), ZelCompletion::CompletionAuto);
    QVERIFY(!b.isCompletionObjectAutoDeleted());

    // With CompletionNone the object keeps its own mode.
    Base none;
    none.setCompletionMode(ZelCompletion::CompletionNone);
    ZelCompletion other;
    other.setCompletionMode(ZelCompletion::CompletionManual);
    none.setCompletionObject(&other);
    QCOMPARE(other.completionMode(), ZelCompletion::CompletionManual);
    // comp and other are declared after the bases that borrow them and die first, so both are
    // detached here.
    b.setCompletionObject(nullptr);
    none.setCompletionObject(nullptr);
}

void tst_ZelCompletionBase::replacingOwnedObjectDeletesIt()
{
    Base b;
    // QPointer turns null when its object is deleted, which makes the deletion observable without
    // touching freed memory.
    QPointer<ZelCompletion> owned = b.completionObject();
    ZelCompletion borrowed;
    // An object passed in by the caller counts as borrowed, so the auto-delete flag drops along
    // with the old object.
    b.setCompletionObject(&borrowed, true);
    QVERIFY(owned.isNull());
    QCOMPARE(b.compObj(), &borrowed);
    QVERIFY(!b.isCompletionObjectAutoDeleted());

    // A borrowed object is never deleted by replacing it.
    ZelCompletion second;
    // borrowed lives on the stack; deleting it here would be undefined behaviour.
    b.setCompletionObject(&second, true);
    QCOMPARE(b.compObj(), &second);
    b.setCompletionObject(nullptr);
}

void tst_ZelCompletionBase::reinstallingOwnedObjectEndsOwnership()
{
    Base b;
    QPointer<ZelCompletion> owned = b.completionObject();
    // The new pointer equals the owned one, so the setter must not delete the old object before
    // storing it. Installing it explicitly still turns it into a borrowed object.
    b.setCompletionObject(owned, true);
    QVERIFY(!owned.isNull());
    QVERIFY(!b.isCompletionObjectAutoDeleted());
    // Ownership given back explicitly: deleted with the base (checked by the
    // sanitizer build, which reports a leak otherwise).
    b.setAutoDeleteCompletionObject(true);
    QVERIFY(b.isCompletionObjectAutoDeleted());
}

void tst_ZelCompletionBase::nullObjectStopsSignals()
{
    Base b;
    b.completionObject();
    QVERIFY(b.emitSignals());
    // Passing false matters: with the default argument, handleSignals() would be switched on even
    // for a null object.
    b.setCompletionObject(nullptr, false);
    QVERIFY(!b.compObj());
    QVERIFY(!b.emitSignals());
    QVERIFY(!b.handleSignals());
    // The flag went through the virtual setter and was not just written to a member.
    QCOMPARE(b.handleCalls.last(), false);
}

void tst_ZelCompletionBase::destroyedObjectIsRecreated()
{
    Base b;
    auto *comp = new ZelCompletion;
    b.setCompletionObject(comp);
    // The base is not told; it has to notice the destruction itself and report null instead of a
    // dangling pointer.
    delete comp;
    QVERIFY(!b.compObj());
    ZelCompletion *fresh = b.completionObject();
    QVERIFY(fresh);
    // The lost object was borrowed, but its replacement was created by the base and is therefore
    // owned.
    QVERIFY(b.isCompletionObjectAutoDeleted());
}

void tst_ZelCompletionBase::modeNoneKeepsObjectMode()
{
    Base b;
    ZelCompletion *comp = b.completionObject();
    b.setCompletionMode(ZelCompletion::CompletionShortAuto);
    QCOMPARE(comp->completionMode(), ZelCompletion::CompletionShortAuto);
    // The base stores CompletionNone for itself while the object stays at CompletionShortAuto; the
    // next real mode reaches the object again.
    b.setCompletionMode(ZelCompletion::CompletionNone);
    QCOMPARE(b.completionMode(), ZelCompletion::CompletionNone);
    QCOMPARE(comp->completionMode(), ZelCompletion::CompletionShortAuto);
    b.setCompletionMode(ZelCompletion::CompletionManual);
    QCOMPARE(comp->completionMode(), ZelCompletion::CompletionManual);
}

void tst_ZelCompletionBase::keyBindingRefusal_data()
{
    // previous and next are the bindings in place for the two match actions; request is then tried
    // on KeyNextMatch.
    QTest::addColumn<Keys>("previous");
    QTest::addColumn<Keys>("next");
    QTest::addColumn<Keys>("request");
    QTest::addColumn<bool>("accepted");

    const Keys f5{QKeySequence(Qt::Key_F5)};
    const Keys f6{QKeySequence(Qt::Key_F6)};
    const Keys f5f6{QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F6)};
    const Keys f6f5{QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_F5)};

    QTest::newRow("free keys") << f5 << Keys() << f6 << true;
    QTest::newRow("held by another action") << f5 << Keys() << f5 << false;
    // The holder is not exempt: asking again for the list an action already has is refused too.
    QTest::newRow("held by the same action") << Keys() << f6 << f6 << false;
    // Whole lists are compared. {F5} and {F5, F6} differ, so the request passes although both
    // contain F5.
    QTest::newRow("overlap is not equality") << f5 << Keys() << f5f6 << true;
    QTest::newRow("order matters") << f5f6 << Keys() << f6f5 << true;
    QTest::newRow("exact list") << f5f6 << Keys() << f5f6 << false;
    // KeyPreviousMatch is empty here as well. Treating that as a clash would make it impossible to
    // unbind a second action.
    QTest::newRow("empty always accepted") << Keys() << f6 << Keys() << true;
}

void tst_ZelCompletionBase::keyBindingRefusal()
{
    QFETCH(Keys, previous);
    QFETCH(Keys, next);
    QFETCH(Keys, request);
    QFETCH(bool, accepted);

    Base b;
    // The set-up must itself be accepted, so a new row may not give previous and next the same
    // non-empty list.
    QVERIFY(b.setKeyBinding(ZelCompletionBase::KeyPreviousMatch, previous));
    QVERIFY(b.setKeyBinding(ZelCompletionBase::KeyNextMatch, next));
    QCOMPARE(b.setKeyBinding(ZelCompletionBase::KeyNextMatch, request), accepted);
    // A refused request leaves the earlier binding untouched.
    QCOMPARE(b.keyBinding(ZelCompletionBase::KeyNextMatch), accepted ? request : next);
    QCOMPARE(b.keyBinding(ZelCompletionBase::KeyPreviousMatch), previous);
}

void tst_ZelCompletionBase::keyBindingMapAndGlobalBindings()
{
    Base b;
    ZelCompletionBase::KeyBindingMap map;
    map.insert(ZelCompletionBase::KeyCompleteText, {QKeySequence(Qt::Key_F2)});
    map.insert(ZelCompletionBase::KeyNextMatch, {QKeySequence(Qt::Key_F3)});
    // Replaces the whole map instead of merging: afterwards it has two entries, and the other two
    // types read as empty.
    b.setKeyBindingMap(map);
    QCOMPARE(b.keyBindingMap(), map);
    QCOMPARE(b.keyBinding(ZelCompletionBase::KeyCompleteText), Keys{QKeySequence(Qt::Key_F2)});
    QVERIFY(b.keyBinding(ZelCompletionBase::KeySubstringCompletion).isEmpty());

    b.useGlobalKeyBindings();
    const auto reset = b.keyBindingMap();
    // All four entries are back, including those the custom map left out. The list comparison also
    // fixes their order.
    QCOMPARE(reset.keys(),
             (QList<ZelCompletionBase::KeyBindingType>{
                 ZelCompletionBase::KeyCompleteText, ZelCompletionBase::KeyPreviousMatch,
                 ZelCompletionBase::KeyNextMatch, ZelCompletionBase::KeySubstringCompletion}));
    for (const Keys &keys : reset) {
        QVERIFY(keys.isEmpty());
    }
}

void tst_ZelCompletionBase::delegateChain()
{
    Base a;
    Base b;
    Base c;
    b.setDelegate(&c);
    a.setDelegate(&b);
    QCOMPARE(a.delegate(), &b); // one step only

    // The qualified call bypasses the override, so the state changes without an entry in
    // modeCalls.
    c.ZelCompletionBase::setCompletionMode(ZelCompletion::CompletionShortAuto);
    QVERIFY(c.setKeyBinding(ZelCompletionBase::KeyPreviousMatch, {QKeySequence(Qt::Key_F9)}));
    ZelCompletion comp;
    c.setCompletionObject(&comp);

    // a is two links away from c, so the getters have to follow the chain to its end, unlike
    // delegate().
    QCOMPARE(a.completionMode(), ZelCompletion::CompletionShortAuto);
    QCOMPARE(a.keyBinding(ZelCompletionBase::KeyPreviousMatch), Keys{QKeySequence(Qt::Key_F9)});
    QCOMPARE(a.compObj(), &comp);

    c.setEmitSignals(false);
    // Written through a but read from c, which shows that the setter travels the chain as well.
    a.setEmitSignals(true);
    QVERIFY(c.emitSignals());
    a.setEnableSignals(false);
    QVERIFY(!c.emitSignals());

    // Key bindings set on A land in C.
    QVERIFY(a.setKeyBinding(ZelCompletionBase::KeyNextMatch, {QKeySequence(Qt::Key_F10)}));
    QCOMPARE(c.keyBinding(ZelCompletionBase::KeyNextMatch), Keys{QKeySequence(Qt::Key_F10)});
    a.useGlobalKeyBindings();
    QVERIFY(c.keyBinding(ZelCompletionBase::KeyPreviousMatch).isEmpty());

    // comp is on the stack, so c must not be left owning it.
    a.setAutoDeleteCompletionObject(false);
    QVERIFY(!c.isCompletionObjectAutoDeleted());
    c.setCompletionObject(nullptr);
}

void tst_ZelCompletionBase::delegateReceivesSettingsThroughItsVirtuals()
{
    Base a;
    a.setCompletionMode(ZelCompletion::CompletionManual);
    const Keys custom{QKeySequence(Qt::CTRL | Qt::Key_K)};
    QVERIFY(a.setKeyBinding(ZelCompletionBase::KeyCompleteText, custom));
    a.setEmitSignals(true);
    a.setHandleSignals(false);

    Base b;
    // Leaves in the logs only what setDelegate() causes.
    b.modeCalls.clear();
    b.handleCalls.clear();
    a.setDelegate(&b);
    // One entry, logged by the override: the mode was handed over once, through the virtual
    // setter.
    QCOMPARE(b.modeCalls, QList<ZelCompletion::CompletionMode>{ZelCompletion::CompletionManual});
    QCOMPARE(b.handleCalls, QList<bool>{false});
    QCOMPARE(b.completionMode(), ZelCompletion::CompletionManual);
    QCOMPARE(b.keyBinding(ZelCompletionBase::KeyCompleteText), custom);
    QVERIFY(b.emitSignals());
    QVERIFY(!b.handleSignals());
    QVERIFY(!b.compObj()); // the completion object is not handed over
}

void tst_ZelCompletionBase::virtualSettersForwardToDelegate()
{
    Base a;
    Base b;
    a.setDelegate(&b);
    // setDelegate() has already pushed mode and handling into b, and those calls would spoil the
    // exact comparisons below.
    b.modeCalls.clear();
    b.handleCalls.clear();

    a.setCompletionMode(ZelCompletion::CompletionAuto);
    a.setHandleSignals(false);
    ZelCompletion comp;
    a.setCompletionObject(&comp, true);

    QCOMPARE(b.modeCalls, QList<ZelCompletion::CompletionMode>{ZelCompletion::CompletionAuto});
    // This log was not cleared, so a single entry also shows that setDelegate() passed no object.
    QCOMPARE(b.objectCalls, QList<ZelCompletion *>{&comp});
    QCOMPARE(b.compObj(), &comp);
    QVERIFY(b.handleSignals());
    // false comes from setHandleSignals(), true from the handle argument of setCompletionObject().
    QCOMPARE(b.handleCalls, (QList<bool>{false, true}));
    a.setCompletionObject(nullptr);
}

void tst_ZelCompletionBase::clearingDelegateRestoresOwnSettings()
{
    Base a;
    a.setCompletionMode(ZelCompletion::CompletionShortAuto);
    Base b;
    a.setDelegate(&b);
    // From here on the setters act on b, while the CompletionShortAuto stored in a stays as it
    // was.
    a.setCompletionMode(ZelCompletion::CompletionAuto);
    a.setEmitSignals(true);
    QVERIFY(a.setKeyBinding(ZelCompletionBase::KeyNextMatch, {QKeySequence(Qt::Key_F4)}));

    a.setDelegate(nullptr);
    QVERIFY(!a.delegate());
    QCOMPARE(a.completionMode(), ZelCompletion::CompletionShortAuto);
    QVERIFY(!a.emitSignals());
    QVERIFY(a.keyBinding(ZelCompletionBase::KeyNextMatch).isEmpty());
    // Unlinking takes nothing back: b keeps what it received while it was the delegate.
    QCOMPARE(b.completionMode(), ZelCompletion::CompletionAuto);
    QCOMPARE(b.keyBinding(ZelCompletionBase::KeyNextMatch), Keys{QKeySequence(Qt::Key_F4)});
}

void tst_ZelCompletionBase::delegateKeepsOwnershipOfItsObject_data()
{
    QTest::addColumn<bool>("delegatorOwns");
    QTest::addColumn<bool>("delegateOwns");
    QTest::newRow("borrowed object, owning delegator") << true << false;
    QTest::newRow("owned object, borrowing delegator") << false << true;
}

void tst_ZelCompletionBase::delegateKeepsOwnershipOfItsObject()
{
    QFETCH(bool, delegatorOwns);
    QFETCH(bool, delegateOwns);

    // Declared before b so that it outlives a delegate that merely borrows it.
    auto external = std::make_unique<ZelCompletion>();
    QPointer<ZelCompletion> delegateObject;
    auto b = std::make_unique<Base>();
    if (delegateOwns) {
        delegateObject = b->completionObject();
    } else {
        b->setCompletionObject(external.get());
        delegateObject = external.get();
    }

    Base a;
    ZelCompletion borrowedByA;
    if (delegatorOwns) {
        a.completionObject();
    } else {
        a.setCompletionObject(&borrowedByA);
    }
    // Read before delegating, because afterwards a.compObj() would answer with the object of b.
    QPointer<ZelCompletion> aObject = a.compObj();

    a.setDelegate(b.get());
    // The flag keeps describing the delegate's own object.
    QCOMPARE(b->isCompletionObjectAutoDeleted(), delegateOwns);

    // The usual next step of a widget that delegates: pass its object on.
    b->setCompletionObject(aObject, true);
    if (delegateOwns) {
        QVERIFY(delegateObject.isNull()); // owned: replaced and deleted
    } else {
        QVERIFY(!delegateObject.isNull()); // borrowed: never deleted
    }
    // Unlinked first, so that a does not point to b once b is destroyed.
    a.setDelegate(nullptr);
    b.reset();
    QVERIFY(!aObject.isNull()); // still a's, whoever it was lent to
}

void tst_ZelCompletionBase::delegateWithoutObjectTakesFlag()
{
    Base a;
    a.completionObject();
    Base b;
    a.setDelegate(&b);
    // With no object to describe, b takes over the flag of a, in contrast to
    // delegateKeepsOwnershipOfItsObject().
    QVERIFY(b.isCompletionObjectAutoDeleted());
    QVERIFY(!b.compObj());
    // b is declared last and dies first, so the link is dropped while both exist.
    a.setDelegate(nullptr);
}

void tst_ZelCompletionBase::delegatingObjectDeletesWhatItOwned()
{
    Base b;
    QPointer<ZelCompletion> owned;
    {
        Base a;
        owned = a.completionObject();
        a.setDelegate(&b);
        b.setCompletionObject(owned);
        // Linking had set this flag, as b had no object. Installing one explicitly clears it;
        // otherwise both a and b would delete the same object.
        QVERIFY(!b.isCompletionObjectAutoDeleted());
    }
    // a was still delegating when it died, so its destructor has to go by its own ownership, not
    // by what b reports.
    QVERIFY(owned.isNull());
    QVERIFY(!b.compObj());
}

// The generated main needs just the class declaration, so the slots defined below it run too.
QTEST_GUILESS_MAIN(tst_ZelCompletionBase)
void tst_ZelCompletionBase::delegateCycleRefused_data()
{
    // Number of objects in the loop that the refused call would close.
    QTest::addColumn<int>("length");
    QTest::newRow("itself") << 1;
    QTest::newRow("two objects") << 2;
    QTest::newRow("three objects") << 3;
}

void tst_ZelCompletionBase::delegateCycleRefused()
{
    // a -> b -> ... -> last; last->setDelegate(a) would close a loop that
    // every forwarded call would follow for ever.
    QFETCH(int, length);
    // The links are raw pointers. Holding the objects by unique_ptr keeps their addresses fixed
    // while the vector grows.
    std::vector<std::unique_ptr<Base>> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(std::make_unique<Base>());
    }
    // Length 3 links 0 to 1 and 1 to 2; length 1 links nothing, so first and last are the same
    // object.
    for (int i = 0; i + 1 < length; ++i) {
        chain[size_t(i)]->setDelegate(chain[size_t(i) + 1].get());
    }
    Base *first = chain.front().get();
    Base *last = chain.back().get();
    Base old;
    if (length > 1) {
        // Gives last a delegate to lose, so the check below shows that a refusal keeps the old
        // link instead of clearing it. For length 1 that link is null.
        last->setDelegate(&old);
    }
    ZelCompletionBase *before = last->delegate();
    // Must come before the call that warns. The test fails if this exact text is not printed, so
    // it has to match the message in setDelegate().
    QTest::ignoreMessage(QtWarningMsg,
                         "ZelCompletionBase::setDelegate: refusing a delegate whose chain leads back to this object");
    last->setDelegate(first);
    QCOMPARE(last->delegate(), before);
    // Everything still reaches an end of the chain.
    first->setCompletionMode(ZelCompletion::CompletionShortAuto);
    QCOMPARE(first->completionMode(), ZelCompletion::CompletionShortAuto);
    // For lengths 2 and 3 both getters are answered by old; for length 1 the object answers for
    // itself.
    QCOMPARE(last->completionMode(), ZelCompletion::CompletionShortAuto);
}

#include "tst_zelcompletionbase.moc"
