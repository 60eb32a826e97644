#include "demowindow.h"
#include "timedcompletion.h"

#include "snippets.h"

#include <ZelComboBox>
#include <ZelCompletionBox>
#include <ZelEmailListValidator>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>
#include <ZelStandardShortcut>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
struct ModeEntry {
    ZelCompletion::CompletionMode mode;
    const char *name;
};

// The same names as the entries of the line edit's "Text Completion" menu.
const ModeEntry modeEntries[] = {
    {ZelCompletion::CompletionNone, "None"},
    {ZelCompletion::CompletionManual, "Manual"},
    {ZelCompletion::CompletionAuto, "Automatic"},
    {ZelCompletion::CompletionDropdown, "Dropdown List"},
    {ZelCompletion::CompletionShortAuto, "Short Automatic"},
    {ZelCompletion::CompletionDropdownAuto, "Dropdown List & Automatic"},
};
// A one-line label that never widens the window: it shows as much of its
// text as fits, shortened in the middle, and the whole text as tooltip.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        return QSize(0, QLabel::minimumSizeHint().height());
    }
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().averageCharWidth() * 20, QLabel::sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        setToolTip(shown == text() ? QString() : text());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
    }
};
// An SQLite file of the word list, for the database field; it lives (and is
// removed) with @p owner.
QString writeWordDatabase(QObject *owner, const QStringList &words)
{
    auto *file = new QTemporaryFile(owner);
    if (!file->open()) {
        return QString();
    }
    const QString connection = QStringLiteral("demo words");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file->fileName());
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE words (word TEXT NOT NULL, note TEXT)"));
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO words VALUES (?, ?)"));
            for (int i = 0; i < words.size(); ++i) {
                q.bindValue(0, words.at(i));
                q.bindValue(1, QStringLiteral("word %1").arg(i + 1));
                q.exec();
            }
            db.commit();
            q.exec(QStringLiteral("CREATE INDEX words_word ON words (word)"));
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return file->fileName();
}
} // namespace

DemoWindow::DemoWindow(const QStringList &words, const QString &source, QWidget *parent)
    : QWidget(parent)
    , m_words(words)
    , m_source(source)
{
    setWindowTitle(tr("ZelCompletion demo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createWordGroup());
    layout->addWidget(createLocationGroup());
    layout->addWidget(createMoreGroup());
    layout->addStretch(1);
    resize(600, sizeHint().height());
}

int DemoWindow::addedWordCount() const
{
    return int(m_addedWords.size());
}

DemoWindow::~DemoWindow()
{
    // The fields are destroyed with the QWidget part, after this one: the
    // focused field then loses the focus (a combo box reports its edited
    // text as activated), and nothing of this window may be called.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children) {
        disconnect(child, nullptr, this, nullptr);
    }
}

ZelLineEdit *DemoWindow::wordField() const
{
    return m_wordField;
}

QWidget *DemoWindow::createWordGroup()
{
    auto *group = new QGroupBox(tr("Words"), this);
    auto *form = new QFormLayout(group);

    m_wordField = new ZelLineEdit(group);
    m_wordField->setObjectName(QStringLiteral("words"));
    m_wordField->setPlaceholderText(tr("Type the start of a word"));
    m_wordField->setClearButtonEnabled(true);

    // The field owns the completion object once it is installed with auto-delete.
    m_completion = new TimedCompletion;
    m_completion->setItems(m_words);
    m_wordField->setCompletionObject(m_completion);
    m_wordField->setAutoDeleteCompletionObject(true);
    connect(m_completion, &TimedCompletion::completed, this, &DemoWindow::showCompletionTime);
    // Return counts a known word as used (in Weighted order, used words come
    // first) and adds any other text as a new word, which says so below.
    connect(m_wordField, &ZelLineEdit::returnKeyPressed, this, &DemoWindow::takeReturnedText);
    // The field's menu names the keys that the field acts on.
    connect(m_wordField, &ZelLineEdit::aboutToShowContextMenu, this, &DemoWindow::showKeysInMenu);
    form->addRow(tr("&Word:"), m_wordField);

    auto *controls = new QHBoxLayout;
    m_modeBox = new QComboBox(group);
    m_modeBox->setObjectName(QStringLiteral("mode"));
    for (const ModeEntry &entry : modeEntries)
        m_modeBox->addItem(tr(entry.name), int(entry.mode));
    m_modeBox->setCurrentIndex(m_modeBox->findData(int(m_wordField->completionMode())));
    connect(m_modeBox, &QComboBox::activated, this, [this](int index) {
        setCompletionMode(ZelCompletion::CompletionMode(m_modeBox->itemData(index).toInt()));
    });
    // The user can also pick the mode in the field's context menu.
    connect(m_wordField, &ZelLineEdit::completionModeChanged, this, [this](ZelCompletion::CompletionMode mode) {
        m_modeBox->setCurrentIndex(m_modeBox->findData(int(mode)));
        updateHint();
    });
    controls->addWidget(m_modeBox);

    m_orderBox = new QComboBox(group);
    m_orderBox->setObjectName(QStringLiteral("order"));
    m_orderBox->addItem(tr("Sorted"), int(ZelCompletion::Sorted));
    m_orderBox->addItem(tr("Insertion"), int(ZelCompletion::Insertion));
    m_orderBox->addItem(tr("Weighted"), int(ZelCompletion::Weighted));
    m_orderBox->setCurrentIndex(m_orderBox->findData(int(m_completion->order())));
    connect(m_orderBox, &QComboBox::activated, this, &DemoWindow::applyOrder);
    auto *orderLabel = new QLabel(tr("&Order:"), group);
    orderLabel->setBuddy(m_orderBox);
    controls->addWidget(orderLabel);
    controls->addWidget(m_orderBox);

    m_matchBox = new QComboBox(group);
    m_matchBox->setObjectName(QStringLiteral("match"));
    m_matchBox->addItem(tr("Prefix"), int(ZelCompletion::Prefix));
    m_matchBox->addItem(tr("Word start"), int(ZelCompletion::WordStart));
    m_matchBox->addItem(tr("Substring"), int(ZelCompletion::Substring));
    m_matchBox->addItem(tr("Fuzzy"), int(ZelCompletion::Fuzzy));
    m_matchBox->addItem(tr("All"), int(ZelCompletion::AllMatchKinds));
    m_matchBox->addItem(tr("Prefix and typos"), int(ZelCompletion::Prefix | ZelCompletion::Typo));
    m_matchBox->addItem(tr("All and typos"), int(ZelCompletion::AllMatchKinds | ZelCompletion::Typo));
    m_matchBox->setCurrentIndex(m_matchBox->findData(int(m_completion->matchKinds())));
    connect(m_matchBox, &QComboBox::activated, this, [this](int index) {
        setMatchKinds(ZelCompletion::MatchKinds(m_matchBox->itemData(index).toInt()));
    });

    m_ignoreCase = new QCheckBox(tr("&Ignore case"), group);
    m_ignoreCase->setObjectName(QStringLiteral("ignoreCase"));
    connect(m_ignoreCase, &QCheckBox::toggled, this, [this](bool on) {
        m_completion->setIgnoreCase(on);
    });
    controls->addWidget(m_ignoreCase);
    controls->addStretch(1);
    auto *modeLabel = new QLabel(tr("&Mode:"), group);
    modeLabel->setBuddy(m_modeBox);
    form->addRow(modeLabel, controls);
    // A row of its own: the window keeps the width of the mode row.
    auto *matchRow = new QHBoxLayout;
    matchRow->addWidget(m_matchBox);
    matchRow->addStretch(1);
    auto *matchLabel = new QLabel(tr("M&atch:"), group);
    matchLabel->setBuddy(m_matchBox);
    form->addRow(matchLabel, matchRow);

    // The suggested tail in a colour that is readable, yet dimmer than typed text.
    auto *readable = new QCheckBox(tr("&Readable suggestion"), group);
    readable->setObjectName(QStringLiteral("readableSuggestion"));
    readable->setChecked(m_wordField->readableSuggestion());
    connect(readable, &QCheckBox::toggled, m_wordField, &ZelLineEdit::setReadableSuggestion);
    form->addRow(QString(), readable);

    m_status = new ElidingLabel(group);
    m_status->setObjectName(QStringLiteral("status"));
    form->addRow(QString(), m_status);
    updateStatus();

    m_returnNote =
        new ElidingLabel(tr("Return adds the typed text as a new word, or counts a known word as used."), group);
    m_returnNote->setObjectName(QStringLiteral("returnNote"));
    form->addRow(QString(), m_returnNote);

    m_hint = new QLabel(group);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, hintPalette.color(QPalette::PlaceholderText));
    m_hint->setPalette(hintPalette);
    form->addRow(QString(), m_hint);
    updateHint();
    return group;
}

QWidget *DemoWindow::createLocationGroup()
{
    auto *group = new QGroupBox(tr("Location bar (history and what you pick kept across runs)"), this);
    auto *form = new QFormLayout(group);
    m_location = new ZelHistoryComboBox(group);
    m_location->setObjectName(QStringLiteral("location"));
    m_location->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_location->lineEdit()->setPlaceholderText(tr("Enter a URL and press Return"));
    // The README's samples: ranks what the user picks first, restores the
    // saved history, saves every entered text.
    setUpLearningLocationBar(m_location);
    setUpLocationBar(m_location);
    if (m_location->count() == 0) {
        // A first run: offer a few entries to rotate through (Up and Down keys, mouse wheel).
        m_location->setHistoryItems({QStringLiteral("https://doc.qt.io/qt-6/"),
                                     QStringLiteral("https://www.debian.org/"),
                                     QStringLiteral("file:///usr/share/doc/")},
                                    true);
    }
    // An entry chosen from the list counts as used, too.
    connect(m_location, &QComboBox::textActivated, this, &DemoWindow::addLocation);
    // Clearing through the context menu must also clear what is kept on disk.
    connect(m_location, &ZelHistoryComboBox::cleared, this, &DemoWindow::saveLocationHistory);
    form->addRow(tr("&Location:"), m_location);
    return group;
}

QWidget *DemoWindow::createMoreGroup()
{
    auto *group = new QGroupBox(tr("More widgets"), this);
    auto *form = new QFormLayout(group);

    auto *emailRow = new QHBoxLayout;
    // A recipient list: each address completes on its own, and the first
    // wrong one is underlined once the cursor has left it.
    m_email = createRecipientField(
        group,
        {QStringLiteral("alice@example.org"), QStringLiteral("albert@example.net"), QStringLiteral("bob@example.org"),
         QStringLiteral("\"Smith, Carol\" <carol@example.org>"), QStringLiteral("dave@example.com")});
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(tr("name@example.org, other@example.org"));
    m_emailValidator = qobject_cast<const ZelEmailListValidator *>(m_email->validator());
    connect(m_email, &QLineEdit::cursorPositionChanged, this, [this] {
        markWrongRecipient(m_email, m_emailValidator);
        updateEmailState();
    });
    m_emailState = new QLabel(group);
    m_emailState->setObjectName(QStringLiteral("emailState"));
    m_emailState->setMinimumWidth(
        m_emailState->fontMetrics().horizontalAdvance(QStringLiteral("\u2714 complete address ")));
    connect(m_email, &QLineEdit::textChanged, this, &DemoWindow::updateEmailState);
    emailRow->addWidget(m_email, 1);
    emailRow->addWidget(m_emailState);
    auto *emailLabel = new QLabel(tr("&E-mail:"), group);
    emailLabel->setBuddy(m_email);
    form->addRow(emailLabel, emailRow);
    updateEmailState();

    m_path = new ZelLineEdit(group);
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setReadOnly(true);
    m_path->setSqueezedText(QDir::homePath()
                            + QStringLiteral("/Documents/Projects/2026/Customer Relations/Quarterly Reports/"
                                             "Northern Region/Drafts/Final Versions/report-final-really-final-v7.odt"));
    form->addRow(tr("&Path:"), m_path);

    m_bookmarks = new ZelComboBox(true, group);
    m_bookmarks->setObjectName(QStringLiteral("bookmarks"));
    m_bookmarks->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QList<QUrl> urls = {
        QUrl(QStringLiteral("https://doc.qt.io/qt-6/qlineedit.html")),
        QUrl(QStringLiteral("https://doc.qt.io/qt-6/qcombobox.html")),
        // The display form drops the password and decodes the path.
        QUrl(QStringLiteral("ftp://anonymous:secret@ftp.example.org/pub/caf%C3%A9/menu.txt")),
        QUrl::fromLocalFile(QStringLiteral("/usr/share/dict/words")),
        QUrl(QStringLiteral("mailto:someone@example.org")),
    };
    QStringList texts;
    for (const QUrl &url : urls) {
        m_bookmarks->addUrl(url);
        texts.append(m_bookmarks->itemText(m_bookmarks->count() - 1));
    }
    m_bookmarks->completionObject()->setItems(texts);
    form->addRow(tr("&Bookmarks:"), m_bookmarks);

    // Completion sources: the file system, and the word list as a database.
    ZelLineEdit *files = createPathField(group);
    files->setObjectName(QStringLiteral("files"));
    files->setPlaceholderText(tr("/usr/sh or ~/"));
    form->addRow(tr("&Files:"), files);
    ZelLineEdit *database = createWordField(group, writeWordDatabase(group, m_words));
    database->setObjectName(QStringLiteral("database"));
    form->addRow(tr("&Database:"), database);
    return group;
}

void DemoWindow::setCompletionMode(ZelCompletion::CompletionMode mode)
{
    m_wordField->setCompletionMode(mode);
    m_modeBox->setCurrentIndex(m_modeBox->findData(int(m_wordField->completionMode())));
    updateHint();
}

void DemoWindow::setMatchKinds(ZelCompletion::MatchKinds kinds)
{
    m_completion->setMatchKinds(kinds);
    m_completion->setMatchFolding(kinds == ZelCompletion::Prefix
                                      ? ZelCompletion::MatchFolding(ZelCompletion::NoFolding)
                                      : ZelCompletion::FoldCase | ZelCompletion::FoldDiacritics);
    m_matchBox->setCurrentIndex(m_matchBox->findData(int(m_completion->matchKinds())));
}

QString DemoWindow::keysOf(ZelCompletionBase::KeyBindingType type) const
{
    QList<QKeySequence> keys = m_wordField->keyBinding(type);
    if (keys.isEmpty()) {
        // An empty binding means the user's standard shortcut.
        switch (type) {
        case ZelCompletionBase::KeyCompleteText:
            keys = ZelStandardShortcut::completeText();
            break;
        case ZelCompletionBase::KeyPreviousMatch:
            keys = ZelStandardShortcut::prevCompletion();
            break;
        case ZelCompletionBase::KeyNextMatch:
            keys = ZelStandardShortcut::nextCompletion();
            break;
        case ZelCompletionBase::KeySubstringCompletion:
            keys = ZelStandardShortcut::substringCompletion();
            break;
        }
    }
    return keys.isEmpty() ? tr("(no key)") : keys.constFirst().toString(QKeySequence::NativeText);
}

// What the keys do in the current mode, with the keys the user has bound.
void DemoWindow::updateHint()
{
    const QString substring =
        tr("%1 lists the words that contain the text.").arg(keysOf(ZelCompletionBase::KeySubstringCompletion));
    const QString rotation =
        tr("%1 and %2 step through the matches.")
            .arg(keysOf(ZelCompletionBase::KeyPreviousMatch), keysOf(ZelCompletionBase::KeyNextMatch));
    const QList<QKeySequence> showKeys = ZelStandardShortcut::showCompletions();
    const QString show =
        tr("%1 lists the matches again.")
            .arg(showKeys.isEmpty() ? tr("(no key)") : showKeys.constFirst().toString(QKeySequence::NativeText));
    QString hint;
    switch (m_wordField->completionMode()) {
    case ZelCompletion::CompletionNone:
        hint = tr("No completion. Right-click the field to choose a mode.");
        break;
    case ZelCompletion::CompletionManual:
        hint = tr("Press %1 twice to list the matches.").arg(keysOf(ZelCompletionBase::KeyCompleteText))
            + QLatin1Char(' ') + substring + QLatin1Char(' ') + show;
        break;
    case ZelCompletion::CompletionAuto:
    case ZelCompletion::CompletionShortAuto:
        hint = tr("Right takes one more letter of the suggestion, End all of it.") + QLatin1Char(' ') + rotation
            + QLatin1Char(' ') + substring;
        break;
    case ZelCompletion::CompletionDropdown:
        hint = tr("Up and Down move through the list, Escape restores the typed text.") + QLatin1Char(' ') + substring
            + QLatin1Char(' ') + show;
        break;
    case ZelCompletion::CompletionDropdownAuto:
        hint = tr("Up and Down move through the list, Escape drops the suggestion.") + QLatin1Char(' ') + rotation
            + QLatin1Char(' ') + substring + QLatin1Char(' ') + show;
        break;
    }
    m_hint->setText(hint);
}

void DemoWindow::applyOrder(int index)
{
    const auto order = ZelCompletion::CompOrder(m_orderBox->itemData(index).toInt());
    if (order == m_completion->order())
        return;
    // The tree keeps the child order it was built with: refill it in the new
    // order, with the words that Return added.
    m_completion->setOrder(order);
    // The texts as they are: in Weighted order setItems() would read a typed
    // "a:2" as "a" of weight 2.
    ZelWeightedList items;
    items.reserve(m_words.size() + m_addedWords.size());
    for (const QString &word : std::as_const(m_words))
        items.append(1, word);
    for (const QString &word : std::as_const(m_addedWords))
        items.append(1, word);
    m_completion->setWeightedItems(items);
    updateStatus();
}

void DemoWindow::showCompletionTime(const QString &text, qint64 nanoseconds)
{
    m_latest =
        tr("latest completion of \u201c%1\u201d: %2 ms").arg(text, QLocale().toString(nanoseconds / 1e6, 'f', 3));
    updateStatus();
}

// Qt's entries name Qt's default keys (or none, where the platform hides
// keys in context menus); the field acts on the keys the user has bound.
void DemoWindow::showKeysInMenu(QMenu *menu)
{
    const struct {
        const char *text;
        QList<QKeySequence> keys;
    } entries[] = {
        {"&Undo", ZelStandardShortcut::undo()},   {"&Redo", ZelStandardShortcut::redo()},
        {"Cu&t", ZelStandardShortcut::cut()},     {"&Copy", ZelStandardShortcut::copy()},
        {"&Paste", ZelStandardShortcut::paste()}, {"Select All", QKeySequence::keyBindings(QKeySequence::SelectAll)},
    };
    for (QAction *action : menu->actions()) {
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        for (const auto &entry : entries) {
            if (text != QLineEdit::tr(entry.text))
                continue;
            QString shown = text;
            if (!entry.keys.isEmpty() && !entry.keys.constFirst().isEmpty())
                shown += QLatin1Char('\t') + entry.keys.constFirst().toString(QKeySequence::NativeText);
            action->setText(shown);
        }
        // The library's own entries with a key (Clear).
        if (!action->shortcut().isEmpty())
            action->setShortcutVisibleInContextMenu(true);
    }
}

void DemoWindow::takeReturnedText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_knownWords.isEmpty())
        m_knownWords = QSet<QString>(m_words.cbegin(), m_words.cend());
    const bool known = m_knownWords.contains(text);
    m_completion->addItem(text);
    if (known) {
        m_returnNote->setText(tr("Return counted \u201c%1\u201d as used.").arg(text));
        return;
    }
    m_knownWords.insert(text);
    m_addedWords.append(text);
    m_returnNote->setText(tr("Return added \u201c%1\u201d as a new word: it completes from now on.").arg(text));
    updateStatus();
}

void DemoWindow::updateStatus()
{
    QString status = tr("%1 items from %2").arg(QLocale().toString(m_words.size()), m_source);
    if (!m_addedWords.isEmpty())
        status += tr(", %n added with Return", nullptr, int(m_addedWords.size()));
    if (!m_latest.isEmpty())
        status += QStringLiteral(" \u2014 ") + m_latest;
    m_status->setText(status);
}

void DemoWindow::updateEmailState()
{
    QString text = m_email->text();
    int pos = m_email->cursorPosition();
    const QValidator::State state = m_emailValidator->validate(text, pos);
    QPalette pal = m_emailState->palette();
    switch (state) {
    case QValidator::Acceptable: {
        const int count = int(m_emailValidator->addresses(text).size());
        m_emailState->setText(count == 1 ? tr("\u2714 complete address") : tr("\u2714 %n addresses", nullptr, count));
        pal.setColor(QPalette::WindowText, QColor(0x1b, 0x7f, 0x2a));
        break;
    }
    case QValidator::Intermediate: {
        int start = 0;
        int length = 0;
        // The entry at the cursor is still being typed; another one is wrong.
        if (m_emailValidator->invalidTokenRange(text, start, length) && (pos < start || pos > start + length)) {
            m_emailState->setText(tr("\u2716 address %1 is wrong").arg(m_emailValidator->invalidTokenIndex(text) + 1));
            pal.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
            break;
        }
        m_emailState->setText(text.isEmpty() ? tr("\u2026 empty") : tr("\u2026 incomplete"));
        pal.setColor(QPalette::WindowText, QColor(0xb0, 0x6d, 0x00));
        break;
    }
    case QValidator::Invalid:
        m_emailState->setText(tr("\u2716 invalid"));
        pal.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
        break;
    }
    m_emailState->setPalette(pal);
}

void DemoWindow::addLocation(const QString &text)
{
    const QString location = text.trimmed();
    if (location.isEmpty())
        return;
    m_location->addToHistory(location);
    saveLocationHistory();
}

void DemoWindow::saveLocationHistory()
{
    saveHistory(m_location, QStringLiteral("Location"));
}

void DemoWindow::typeIntoWordField(const QString &text)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The offscreen platform activates every new top-level window except
        // tooltips, so the popup would take the focus from the field and close
        // at once. A window system never activates it; make it a tooltip here.
        ZelCompletionBox *popup = m_wordField->completionBox(true);
        popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    }
    m_wordField->setFocus(Qt::OtherFocusReason);
    auto press = [this](int key, Qt::KeyboardModifiers modifiers, const QString &keyText) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, keyText);
        QApplication::sendEvent(m_wordField, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, keyText);
        QApplication::sendEvent(m_wordField, &up);
    };
    for (const QChar c : text) {
        const QString keyText(c);
        press(QKeySequence(keyText)[0].key(), Qt::NoModifier, keyText);
    }
    if (m_wordField->completionMode() == ZelCompletion::CompletionManual) {
        // The first press completes as far as unambiguous, the second one lists the matches.
        QList<QKeySequence> keys = m_wordField->keyBinding(ZelCompletionBase::KeyCompleteText);
        if (keys.isEmpty())
            keys = ZelStandardShortcut::completeText();
        if (!keys.isEmpty()) {
            const QKeyCombination combination = keys.first()[0];
            press(combination.key(), combination.keyboardModifiers(), QString());
            press(combination.key(), combination.keyboardModifiers(), QString());
        }
    }
}

QImage DemoWindow::renderWithPopup()
{
    const QPixmap window = grab();
    const qreal dpr = window.devicePixelRatio();
    QRect area(QPoint(0, 0), window.deviceIndependentSize().toSize());

    ZelCompletionBox *popup = m_wordField->completionBox(false);
    QPixmap popupPixmap;
    QPoint popupPos;
    if (popup && popup->isVisible()) {
        popupPixmap = popup->grab();
        // Both are top-level windows: place the popup by its global position.
        popupPos = popup->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0));
        area |= QRect(popupPos, popupPixmap.deviceIndependentSize().toSize());
    }

    QImage image((area.size() * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    painter.drawPixmap(QPoint(0, 0), window);
    m_renderedPopupRect = QRect();
    m_renderedWordFieldRect = QRect(m_wordField->mapTo(this, QPoint(0, 0)) - area.topLeft(), m_wordField->size());
    if (!popupPixmap.isNull()) {
        painter.drawPixmap(popupPos, popupPixmap);
        m_renderedPopupRect = QRect(popupPos - area.topLeft(), popupPixmap.deviceIndependentSize().toSize());
    }
    painter.end();
    return image;
}

QRect DemoWindow::renderedPopupRect() const
{
    return m_renderedPopupRect;
}

QRect DemoWindow::renderedWordFieldRect() const
{
    return m_renderedWordFieldRect;
}

#include "demowindow.moc"
