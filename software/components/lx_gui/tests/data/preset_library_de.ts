<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>WipePresetTemplate</name>
    <message>
        <source>Wipe</source>
        <translation>Wischen</translation>
    </message>
</context>
<context>
    <name>NebulaPresetTemplate</name>
    <message>
        <source>Nebula</source>
        <translation>Nebel</translation>
    </message>
</context>
<context>
    <name>PresetTemplates</name>
    <message>
        <source>Wipe</source>
        <translation>Wischeffekt</translation>
    </message>
    <message>
        <source>Abstract</source>
        <translation>Abstrakt</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Weltraum</translation>
    </message>
</context>
</TS>
