#include <ZelCompletion>

// Completes file names, but never offers editor backups ("notes.txt~").
class FileNameCompletion : public ZelCompletion
{
protected:
    // The single result of makeCompletion(), nextMatch() and previousMatch().
    void postProcessMatch(QString *match) const override
    {
        if (match->endsWith('~'))
            match->chop(1); // offer the file itself instead of its backup
    }

    // allMatches(), substringCompletion() and the lists that the popup shows.
    void postProcessMatches(QStringList *matches) const override
    {
        matches->removeIf([](const QString &m) { return m.endsWith('~'); });
    }

    // allWeightedMatches().
    void postProcessMatches(ZelCompletionMatches *matches) const override
    {
        matches->removeIf([](const ZelWeightedItem &m) { return m.text().endsWith('~'); });
    }
};

ZelCompletion *createFileNameCompletion(const QStringList &fileNames)
{
    auto *completion = new FileNameCompletion;
    completion->setItems(fileNames);
    return completion;
}
