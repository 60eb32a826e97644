<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ZelCompletionSource</name>
    <message>
        <source>Searching...</source>
        <comment>@item:inlistbox Completion</comment>
        <translation>Suche läuft …</translation>
    </message>
    <message>
        <source>No matches</source>
        <comment>@item:inlistbox Completion</comment>
        <translation>Keine Treffer</translation>
    </message>
</context>
<context>
    <name>ZelCompletionBox</name>
    <message numerus="yes">
        <source>%n suggestions</source>
        <comment>@info accessible announcement</comment>
        <translation>
            <numerusform>%n Vorschlag</numerusform>
            <numerusform>%n Vorschläge</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <comment>@info accessible announcement</comment>
        <translation>%1, %2 von %3</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>@info accessible description</comment>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <comment>@info accessible name</comment>
        <translation>Vorschläge</translation>
    </message>
</context>
<context>
    <name>ZelHistoryComboBox</name>
    <message>
        <source>Clear &amp;History</source>
        <comment>@action:inmenu</comment>
        <translation>&amp;Verlauf leeren</translation>
    </message>
</context>
<context>
    <name>ZelLineEdit</name>
    <message>
        <source>suggestion: %1</source>
        <comment>@info accessible announcement</comment>
        <translation>Vorschlag: %1</translation>
    </message>
    <message>
        <source>accepted: %1</source>
        <comment>@info accessible announcement</comment>
        <translation>übernommen: %1</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <comment>@action:inmenu</comment>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Text Completion</source>
        <comment>@title:menu</comment>
        <translation>Textvervollständigung</translation>
    </message>
    <message>
        <source>None</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Manual</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Automatic</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Dropdown List</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Auswahlliste</translation>
    </message>
    <message>
        <source>Short Automatic</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Kurz automatisch</translation>
    </message>
    <message>
        <source>Dropdown List &amp;&amp; Automatic</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Auswahlliste &amp;&amp; automatisch</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Match Anywhere</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Überall suchen</translation>
    </message>
</context>
</TS>
