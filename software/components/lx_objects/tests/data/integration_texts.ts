<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Integration</name>
    <message>
        <source>Push Button</source>
        <translation>Taster</translation>
    </message>
    <message>
        <source>On/Off</source>
        <comment>Integration value type</comment>
        <translation>Ein/Aus</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>Umschalten</translation>
    </message>
    <message>
        <source>Toggle between two tags</source>
        <translation>Zwischen zwei Tags umschalten</translation>
    </message>
    <message>
        <source>Edit scene mapping</source>
        <translation>Szenenzuordnung bearbeiten</translation>
    </message>
</context>
<context>
    <name>Other</name>
    <message>
        <source>Toggle</source>
        <translation>Falsch</translation>
    </message>
</context>
</TS>
