<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ZelCompletionSource</name>
    <message>
        <source>Searching...</source>
        <comment>@item:inlistbox Completion</comment>
        <translation>Recherche en cours…</translation>
    </message>
    <message>
        <source>No matches</source>
        <comment>@item:inlistbox Completion</comment>
        <translation>Aucune correspondance</translation>
    </message>
</context>
<context>
    <name>ZelCompletionBox</name>
    <message numerus="yes">
        <source>%n suggestions</source>
        <comment>@info accessible announcement</comment>
        <translation>
            <numerusform>%n suggestion</numerusform>
            <numerusform>%n suggestions</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <comment>@info accessible announcement</comment>
        <translation>%1, %2 sur %3</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>@info accessible description</comment>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <comment>@info accessible name</comment>
        <translation>Suggestions</translation>
    </message>
</context>
<context>
    <name>ZelHistoryComboBox</name>
    <message>
        <source>Clear &amp;History</source>
        <comment>@action:inmenu</comment>
        <translation>Effacer l&apos;&amp;historique</translation>
    </message>
</context>
<context>
    <name>ZelLineEdit</name>
    <message>
        <source>suggestion: %1</source>
        <comment>@info accessible announcement</comment>
        <translation>suggestion : %1</translation>
    </message>
    <message>
        <source>accepted: %1</source>
        <comment>@info accessible announcement</comment>
        <translation>acceptée : %1</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <comment>@action:inmenu</comment>
        <translation>&amp;Effacer</translation>
    </message>
    <message>
        <source>Text Completion</source>
        <comment>@title:menu</comment>
        <translation>Complètement de texte</translation>
    </message>
    <message>
        <source>None</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Manual</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Manuel</translation>
    </message>
    <message>
        <source>Automatic</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Dropdown List</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Liste déroulante</translation>
    </message>
    <message>
        <source>Short Automatic</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Automatique court</translation>
    </message>
    <message>
        <source>Dropdown List &amp;&amp; Automatic</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Liste déroulante &amp;&amp; automatique</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Match Anywhere</source>
        <comment>@item:inmenu Text Completion</comment>
        <translation>Rechercher partout</translation>
    </message>
</context>
</TS>
