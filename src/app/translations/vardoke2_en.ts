<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>vardoke::engine</name>
    <message>
        <source>Старт теста</source>
        <translation>Test started</translation>
    </message>
    <message>
        <source>Продолжение теста</source>
        <translation>Test continued</translation>
    </message>
    <message>
        <source>Тест закончен</source>
        <translation>Test finished</translation>
    </message>
    <message>
        <source>Тест остановлен</source>
        <translation>Test stopped</translation>
    </message>
    <message>
        <source>&amp;Пауза</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Продолж.</source>
        <translation>&amp;Continue</translation>
    </message>
    <message>
        <source>Файл для теста не выбран!</source>
        <translation>No file chosen for the test!</translation>
    </message>
    <message>
        <source>Курс: в списке меньше двух знаков!</source>
        <translation>Course: the list has fewer than two characters!</translation>
    </message>
</context>
</TS>
