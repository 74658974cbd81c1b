<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>vardoke::app::MainMenu</name>
    <message>
        <source>Vardoke2: меню</source>
        <translation>Vardoke2: menu</translation>
    </message>
    <message>
        <source>&amp;Тест</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>С&amp;ервис</source>
        <translation>T&amp;ools</translation>
    </message>
    <message>
        <source>Сп&amp;равка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Старт</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Пауза</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>Прове&amp;рка приёма…</source>
        <translation>Copy c&amp;heck…</translation>
    </message>
    <message>
        <source>&amp;Выход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Клавиши…</source>
        <translation>&amp;Keys…</translation>
    </message>
    <message>
        <source>&amp;О программе…</source>
        <translation>&amp;About…</translation>
    </message>
    <message>
        <source>Клавиши</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>F5 — Старт
F6 — Пауза / Продолжить
Ctrl+K — Проверка приёма
F8 — Курс и скорость
F10 — меню
Alt+Т, Alt+Е, Alt+Р — меню «Тест», «Сервис», «Справка»
Alt+С, Alt+П — Старт и Пауза (в русской раскладке)
Tab, Shift+Tab — к следующему и предыдущему элементу окна
Стрелки вверх и вниз — движок скорости, паузы, тона или уровня</source>
        <translation>F5 — Start
F6 — Pause / Continue
Ctrl+K — Copy check
F8 — Course and speed
F10 — menu
Alt+T, Alt+O, Alt+H — the menus “Test”, “Tools”, “Help”
Alt+S, Alt+P — Start and Pause (in a Latin layout)
Tab, Shift+Tab — to the next and the previous control
Up and Down arrows — the speed, pause, tone or level slider</translation>
    </message>
    <message>
        <source>Тренажёр приёма азбуки Морзе на слух: группы цифр и букв или текст из файла, проверка принятого и учёт успехов.</source>
        <translation>A trainer for receiving Morse code by ear: groups of digits and letters or the text of a file, a check of what you copied, and a record of your progress.</translation>
    </message>
</context>
<context>
    <name>vardoke::app::SettingsDialog</name>
    <message>
        <source> зн/мин)</source>
        <translation> char/min)</translation>
    </message>
    <message>
        <source>Курс и скорость</source>
        <translation>Course and speed</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>&amp;Эффективная скорость (по Фарнсворту)</source>
        <translation>&amp;Effective speed (Farnsworth)</translation>
    </message>
    <message>
        <source>Эффективная скорость</source>
        <translation>Effective speed</translation>
    </message>
    <message>
        <source>Слова &amp;передаются со скоростью:</source>
        <translation>&amp;Words are sent at:</translation>
    </message>
    <message>
        <source>Курс Коха</source>
        <translation>Koch course</translation>
    </message>
    <message>
        <source>&amp;Курс Коха: тест передаёт знаки урока</source>
        <translation>&amp;Koch course: the test sends the lesson&apos;s characters</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Свой список</source>
        <translation>My own list</translation>
    </message>
    <message>
        <source>Порядок знаков</source>
        <translation>Character order</translation>
    </message>
    <message>
        <source>Свой список знаков</source>
        <translation>My own list of characters</translation>
    </message>
    <message>
        <source>например: КМРОАС</source>
        <translation>for example: KMRSUA</translation>
    </message>
    <message>
        <source>Урок</source>
        <translation>Lesson</translation>
    </message>
    <message>
        <source>&amp;Порядок знаков:</source>
        <translation>&amp;Order:</translation>
    </message>
    <message>
        <source>&amp;Свой список:</source>
        <translation>&amp;My list:</translation>
    </message>
    <message>
        <source>&amp;Урок:</source>
        <translation>&amp;Lesson:</translation>
    </message>
    <message>
        <source>Интерфейс</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Язык интерфейса</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>&amp;Язык интерфейса:</source>
        <translation>&amp;Interface language:</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Знаки: </source>
        <translation>Characters: </translation>
    </message>
    <message>
        <source>; слова: </source>
        <translation>; words: </translation>
    </message>
    <message>
        <source>В списке меньше двух знаков.</source>
        <translation>The list has fewer than two characters.</translation>
    </message>
    <message>
        <source>Урок %1 из %2, знаки: </source>
        <translation>Lesson %1 of %2, characters: </translation>
    </message>
</context>
<context>
    <name>vardoke::app::TMorseMain</name>
    <message>
        <source>&amp;Старт</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Пауза</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>Скорость(wpm)</source>
        <translation>Speed (wpm)</translation>
    </message>
    <message>
        <source>Пауза знака</source>
        <translation>Char. pause</translation>
    </message>
    <message>
        <source>Тест</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Цифры</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>Буквы</source>
        <translation>Letters</translation>
    </message>
    <message>
        <source>Буквы рус</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Тон(Hz)</source>
        <translation>Tone (Hz)</translation>
    </message>
    <message>
        <source>Уровень</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Настр. последовательность</source>
        <translation>Tuning sequence</translation>
    </message>
    <message>
        <source>Кол-во групп</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>&amp;Продолжить</source>
        <translation>&amp;Continue</translation>
    </message>
    <message>
        <source>&amp;Выход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Курс и скорость…</source>
        <translation>&amp;Course and speed…</translation>
    </message>
</context>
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
