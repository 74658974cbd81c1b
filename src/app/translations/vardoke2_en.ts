<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>vardoke::app::BandDialog</name>
    <message>
        <source>Эфир</source>
        <translation>On the air</translation>
    </message>
    <message>
        <source>&amp;Слушать тесты через эфир</source>
        <translation>&amp;Hear tests on the air</translation>
    </message>
    <message>
        <source>Готовый эфир</source>
        <translation>Ready-made band</translation>
    </message>
    <message>
        <source>— выберите готовый эфир —</source>
        <translation>— choose a ready-made band —</translation>
    </message>
    <message>
        <source>Чистый диапазон</source>
        <translation>A clean band</translation>
    </message>
    <message>
        <source>Слабый сигнал в шуме</source>
        <translation>A weak signal in noise</translation>
    </message>
    <message>
        <source>Летний вечер на 40 м (треск, замирания)</source>
        <translation>A summer evening on 40 m (static, QSB)</translation>
    </message>
    <message>
        <source>Пайл-ап в контесте (мешающие станции)</source>
        <translation>A contest pile-up (QRM)</translation>
    </message>
    <message>
        <source>&amp;Готовый эфир:</source>
        <translation>&amp;Ready-made band:</translation>
    </message>
    <message>
        <source>Диапазон</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>&amp;Шум</source>
        <translation>&amp;Noise</translation>
    </message>
    <message>
        <source> дБ</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Отношение сигнал/шум</source>
        <translation>Signal-to-noise ratio</translation>
    </message>
    <message>
        <source>сигнал/шум:</source>
        <translation>SNR:</translation>
    </message>
    <message>
        <source>Сигнал/шум — мощность тона при нажатом ключе к мощности шума в полосе 500 Гц (полоса телеграфного фильтра), до фильтра приёмника.</source>
        <translation>SNR: the tone&apos;s power while the key is down against the noise power in 500 Hz (a CW filter&apos;s bandwidth), before the receiver filter.</translation>
    </message>
    <message>
        <source>&amp;Фильтр приёмника</source>
        <translation>Receiver &amp;filter</translation>
    </message>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>Полоса фильтра</source>
        <translation>Filter bandwidth</translation>
    </message>
    <message>
        <source>полоса:</source>
        <translation>bandwidth:</translation>
    </message>
    <message>
        <source>&amp;Замирания (QSB)</source>
        <translation>Fa&amp;ding (QSB)</translation>
    </message>
    <message>
        <source>Глубина замираний</source>
        <translation>Fading depth</translation>
    </message>
    <message>
        <source>Частота замираний</source>
        <translation>Fading rate</translation>
    </message>
    <message>
        <source>Частота флаттера, 0 — без флаттера</source>
        <translation>Flutter rate, 0 for no flutter</translation>
    </message>
    <message>
        <source>глубина:</source>
        <translation>depth:</translation>
    </message>
    <message>
        <source>частота:</source>
        <translation>rate:</translation>
    </message>
    <message>
        <source>флаттер (0 — нет):</source>
        <translation>flutter (0: none):</translation>
    </message>
    <message>
        <source>&amp;Треск (QRN)</source>
        <translation>&amp;Static (QRN)</translation>
    </message>
    <message>
        <source> в с</source>
        <translation> per s</translation>
    </message>
    <message>
        <source>Пачек треска в секунду</source>
        <translation>Static bursts per second</translation>
    </message>
    <message>
        <source>Уровень треска относительно сигнала</source>
        <translation>Static level against the signal</translation>
    </message>
    <message>
        <source>пачек:</source>
        <translation>bursts:</translation>
    </message>
    <message>
        <source>уровень:</source>
        <translation>level:</translation>
    </message>
    <message>
        <source>Мешающих станций (QRM)</source>
        <translation>Interfering stations (QRM)</translation>
    </message>
    <message>
        <source>&amp;Мешающие станции (QRM):</source>
        <translation>&amp;Interfering stations (QRM):</translation>
    </message>
    <message>
        <source>Станция %1: отстройка</source>
        <translation>Station %1: offset</translation>
    </message>
    <message>
        <source>Станция %1: уровень относительно сигнала</source>
        <translation>Station %1: level against the signal</translation>
    </message>
    <message>
        <source>Станция %1: скорость</source>
        <translation>Station %1: speed</translation>
    </message>
    <message>
        <source>станция %1:</source>
        <translation>station %1:</translation>
    </message>
    <message>
        <source>Рука передающего</source>
        <translation>The sender&apos;s fist</translation>
    </message>
    <message>
        <source>Разброс длительностей</source>
        <translation>Timing spread</translation>
    </message>
    <message>
        <source>Ключ</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Простой ключ</source>
        <translation>Straight key</translation>
    </message>
    <message>
        <source>Полуавтомат (виброплекс)</source>
        <translation>Bug (semi-automatic key)</translation>
    </message>
    <message>
        <source>Удлинение тире</source>
        <translation>Dash stretch</translation>
    </message>
    <message>
        <source>Чирп</source>
        <translation>Chirp</translation>
    </message>
    <message>
        <source>Щ&amp;елчки манипуляции</source>
        <translation>Key cl&amp;icks</translation>
    </message>
    <message>
        <source>&amp;Разброс:</source>
        <translation>S&amp;pread:</translation>
    </message>
    <message>
        <source>&amp;Ключ:</source>
        <translation>&amp;Key:</translation>
    </message>
    <message>
        <source>&amp;Удлинение тире:</source>
        <translation>Das&amp;h stretch:</translation>
    </message>
    <message>
        <source>&amp;Чирп:</source>
        <translation>&amp;Chirp:</translation>
    </message>
    <message>
        <source>С&amp;лушать</source>
        <translation>&amp;Listen</translation>
    </message>
    <message>
        <source>Слушать</source>
        <translation>Listen</translation>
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
        <source>С&amp;топ</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>После каждой проверки приёма: при точности от 90 % сигнал/шум следующего теста на 2 дБ ниже, при меньшей — на 2 дБ выше (от −10 до +30 дБ).</source>
        <translation>After each copy check: at 90 % or better the next test&apos;s SNR is 2 dB lower, below 90 % it is 2 dB higher (from −10 to +30 dB).</translation>
    </message>
    <message>
        <source>&amp;Адаптивно (лесенка)</source>
        <translation>&amp;Adaptive (staircase)</translation>
    </message>
</context>
<context>
    <name>vardoke::app::CallsignRunWindow</name>
    <message>
        <source>Позывные</source>
        <translation>Callsigns</translation>
    </message>
    <message>
        <source>&amp;Принятый позывной:</source>
        <translation>&amp;Call copied:</translation>
    </message>
    <message>
        <source>&amp;Начать</source>
        <translation>&amp;Begin</translation>
    </message>
    <message>
        <source>Пов&amp;торить</source>
        <translation>&amp;Repeat</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Последний позывной</source>
        <translation>Last call</translation>
    </message>
    <message>
        <source>Принятый позывной</source>
        <translation>Call copied</translation>
    </message>
    <message>
        <source>Введите позывной и нажмите Enter</source>
        <translation>Type the call and press Enter</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Begin</translation>
    </message>
    <message>
        <source>Клавиша F5</source>
        <translation>Key F5</translation>
    </message>
    <message>
        <source>Повторить позывной</source>
        <translation>Repeat the call</translation>
    </message>
    <message>
        <source>Клавиша F6; повтор стоит половины очков позывного</source>
        <translation>Key F6; a repeat costs half the call&apos;s points</translation>
    </message>
    <message>
        <source>Клавиша Escape</source>
        <translation>Key Escape</translation>
    </message>
    <message>
        <source>Сначала остановите тест в главном окне.</source>
        <translation>Stop the test in the main window first.</translation>
    </message>
    <message>
        <source>Позывные: %1 позывных. Скорость %2 wpm.</source>
        <translation>Callsigns: %1 calls. Speed %2 wpm.</translation>
    </message>
    <message>
        <source>%1 — верно, очков: %2</source>
        <translation>%1 — right, points: %2</translation>
    </message>
    <message>
        <source>%1 — принято «%2», ошибок: %3</source>
        <translation>%1 — copied “%2”, errors: %3</translation>
    </message>
    <message>
        <source>Скорость %1 wpm, очки %2.</source>
        <translation>Speed %1 wpm, score %2.</translation>
    </message>
    <message>
        <source>Прогон окончен: очки %1, лучшая скорость %2 wpm, верно %3 из %4.</source>
        <translation>Run over: score %1, top speed %2 wpm, %3 of %4 right.</translation>
    </message>
    <message>
        <source>Позывной %1 из %2</source>
        <translation>Call %1 of %2</translation>
    </message>
    <message>
        <source>Скорость %1 wpm</source>
        <translation>Speed %1 wpm</translation>
    </message>
    <message>
        <source>Очки %1</source>
        <translation>Score %1</translation>
    </message>
    <message>
        <source>Верно.</source>
        <translation>Right.</translation>
    </message>
    <message>
        <source>Неверно: %1.</source>
        <translation>Wrong: %1.</translation>
    </message>
</context>
<context>
    <name>vardoke::app::CopyCheckWindow</name>
    <message>
        <source>Проверка приёма</source>
        <translation>Copy check</translation>
    </message>
    <message>
        <source>&amp;Принятый текст:</source>
        <translation>&amp;Copied text:</translation>
    </message>
    <message>
        <source>Принятый текст</source>
        <translation>Copied text</translation>
    </message>
    <message>
        <source>&amp;Скрыть эхо до конца теста</source>
        <translation>&amp;Hide the echo until the test ends</translation>
    </message>
    <message>
        <source>Про&amp;верить</source>
        <translation>Chec&amp;k</translation>
    </message>
    <message>
        <source>&amp;Результат:</source>
        <translation>&amp;Result:</translation>
    </message>
    <message>
        <source>Результат проверки</source>
        <translation>Result of the check</translation>
    </message>
    <message>
        <source>Эхо скрыто до конца теста</source>
        <translation>The echo is hidden until the test ends</translation>
    </message>
    <message>
        <source>Тест ещё не передавался.</source>
        <translation>No test has been sent yet.</translation>
    </message>
    <message>
        <source>Тест идёт. Проверка возможна и сейчас: по переданному до сих пор.</source>
        <translation>The test is running. You can check now: against what has been sent so far.</translation>
    </message>
    <message>
        <source>Тест передан полностью.</source>
        <translation>The test has been sent in full.</translation>
    </message>
    <message>
        <source>Тест остановлен: проверяется переданное до остановки.</source>
        <translation>The test was stopped: what was sent before the stop is checked.</translation>
    </message>
    <message>
        <source>Тест ещё не передавался: проверять нечего.</source>
        <translation>No test has been sent yet: there is nothing to check.</translation>
    </message>
    <message>
        <source>Тест передан не весь: проверено переданное.</source>
        <translation>The test was not sent in full: what was sent has been checked.</translation>
    </message>
    <message>
        <source>По группам ([x] — принято вместо переданного, [_] — пропущено, {x} — лишнее):</source>
        <translation>By groups ([x] — copied instead of what was sent, [_] — missed, {x} — extra):</translation>
    </message>
    <message>
        <source>Ошибки по знакам, худшие первыми:</source>
        <translation>Errors by character, worst first:</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Текст не вставлен: с ним в поле было бы %1 знаков, а помещается не больше %2.</source>
        <translation>The text was not pasted: with it the field would hold %1 characters, and it takes at most %2.</translation>
    </message>
    <message>
        <source>Принятый текст длиннее %1 знаков: такой не проверяется.</source>
        <translation>The copy is longer than %1 characters: it is not checked.</translation>
    </message>
    <message>
        <source>Проверяю…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>Проверка отменена.</source>
        <translation>Check cancelled.</translation>
    </message>
    <message>
        <source>Проверено: верно %1 %, передано знаков %2, принято верно %3, с заменой %4, пропущено %5, лишних %6.</source>
        <translation>Checked: %1 % correct, %2 characters sent, %3 correct, %4 substituted, %5 missed, %6 extra.</translation>
    </message>
    <message>
        <source>Принятый текст пуст: проверять нечего, в историю ничего не записано.</source>
        <translation>The copy is empty: nothing to check, nothing stored in the history.</translation>
    </message>
    <message>
        <source>позывной</source>
        <translation>call</translation>
    </message>
    <message>
        <source>имя</source>
        <translation>name</translation>
    </message>
    <message>
        <source>аппаратура</source>
        <translation>rig</translation>
    </message>
    <message>
        <source>мощность</source>
        <translation>power</translation>
    </message>
    <message>
        <source>антенна</source>
        <translation>antenna</translation>
    </message>
    <message>
        <source>погода</source>
        <translation>weather</translation>
    </message>
    <message>
        <source>температура</source>
        <translation>temperature</translation>
    </message>
    <message>
        <source>номер</source>
        <translation>number</translation>
    </message>
    <message>
        <source>Полей принято верно: %1 из %2.</source>
        <translation>Fields copied right: %1 of %2.</translation>
    </message>
    <message>
        <source>станция %1, %2</source>
        <translation>station %1, %2</translation>
    </message>
    <message>
        <source>%1: %2 — верно</source>
        <translation>%1: %2 — right</translation>
    </message>
    <message>
        <source>%1: %2 — ошибка, принято: %3</source>
        <translation>%1: %2 — wrong, copied: %3</translation>
    </message>
    <message>
        <source>%1 станции %2</source>
        <translation>%1 of station %2</translation>
    </message>
    <message>
        <source>; полей верно %1 из %2.</source>
        <translation>; fields right %1 of %2.</translation>
    </message>
    <message>
        <source>; полей верно %1 из %2, ошибки: %3.</source>
        <translation>; fields right %1 of %2, wrong: %3.</translation>
    </message>
    <message>
        <source>Позывных принято верно: %1 из %2.</source>
        <translation>Calls copied right: %1 of %2.</translation>
    </message>
    <message>
        <source>; позывных верно %1 из %2.</source>
        <translation>; calls right %1 of %2.</translation>
    </message>
    <message>
        <source>Слов принято верно: %1 из %2.</source>
        <translation>Words copied right: %1 of %2.</translation>
    </message>
    <message>
        <source>; слов верно %1 из %2.</source>
        <translation>; words right %1 of %2.</translation>
    </message>
    <message>
        <source>По полям:</source>
        <translation>By field:</translation>
    </message>
    <message>
        <source>Поля не проверены: принятый текст слишком длинный.</source>
        <translation>Fields not checked: the copy is too long.</translation>
    </message>
    <message>
        <source>%1 (%2 мс, ошибок %3 %)</source>
        <translation>%1 (%2 ms, %3 % errors)</translation>
    </message>
    <message>
        <source>В мгновенном узнавании медленны или путаются: %1.</source>
        <translation>Slow or confused in instant recognition: %1.</translation>
    </message>
    <message>
        <source>С&amp;ледующий урок</source>
        <translation>&amp;Next lesson</translation>
    </message>
    <message>
        <source>Лишних позывных: %1.</source>
        <translation>Extra calls: %1.</translation>
    </message>
    <message>
        <source>, лишних позывных %1.</source>
        <translation>, extra calls %1.</translation>
    </message>
    <message>
        <source>Лишних слов: %1.</source>
        <translation>Extra words: %1.</translation>
    </message>
    <message>
        <source>, лишних слов %1.</source>
        <translation>, extra words %1.</translation>
    </message>
</context>
<context>
    <name>vardoke::app::ExerciseMenu</name>
    <message>
        <source>&amp;Нет (группы теста)</source>
        <translation>&amp;None (the test&apos;s groups)</translation>
    </message>
    <message>
        <source>&amp;Слова</source>
        <translation>&amp;Words</translation>
    </message>
    <message>
        <source>&amp;Позывные</source>
        <translation>&amp;Callsigns</translation>
    </message>
    <message>
        <source>Контест: RST и н&amp;омер</source>
        <translation>Contest: RST and &amp;serial number</translation>
    </message>
    <message>
        <source>Контест: RST и &amp;зона</source>
        <translation>Contest: RST and &amp;zone</translation>
    </message>
    <message>
        <source>&amp;все слова</source>
        <translation>&amp;all words</translation>
    </message>
    <message>
        <source>%1 самых частых</source>
        <translation>%1 most common</translation>
    </message>
    <message>
        <source>Упр&amp;ажнение</source>
        <translation>&amp;Exercise</translation>
    </message>
    <message>
        <source>Слова и связи на &amp;английском</source>
        <translation>Words and contacts in &amp;English</translation>
    </message>
    <message>
        <source>Слова и связи на &amp;русском</source>
        <translation>Words and contacts in &amp;Russian</translation>
    </message>
    <message>
        <source>Слова &amp;из</source>
        <translation>Words &amp;from</translation>
    </message>
    <message>
        <source>Упражнение выключено: Старт передаёт группы теста</source>
        <translation>Exercise off: Start sends the test&apos;s groups</translation>
    </message>
    <message>
        <source>Упражнение: %1</source>
        <translation>Exercise: %1</translation>
    </message>
    <message>
        <source>, на русском</source>
        <translation>, in Russian</translation>
    </message>
    <message>
        <source>, на английском</source>
        <translation>, in English</translation>
    </message>
</context>
<context>
    <name>vardoke::app::LessonCheck</name>
    <message>
        <source>Урок %1 не сдан: %2 %, нужно %3 %.</source>
        <translation>Lesson %1 not passed: %2 %, %3 % needed.</translation>
    </message>
    <message>
        <source>Урок %1 сдан: %2 %. Это последний урок курса.</source>
        <translation>Lesson %1 passed: %2 %. This is the last lesson of the course.</translation>
    </message>
    <message>
        <source>Урок %1 сдан: %2 %.</source>
        <translation>Lesson %1 passed: %2 %.</translation>
    </message>
    <message>
        <source> Перейти к уроку %1 (новый знак %2)?</source>
        <translation> Go on to lesson %1 (new character %2)?</translation>
    </message>
    <message>
        <source> Следующий тест — урок %1.</source>
        <translation> The next test is lesson %1.</translation>
    </message>
    <message>
        <source>Курс уже не на уроке %1: урок не сменён.</source>
        <translation>The course is no longer at lesson %1: the lesson is not changed.</translation>
    </message>
</context>
<context>
    <name>vardoke::app::MainMenu</name>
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
        <source>Тренажёр приёма азбуки Морзе на слух: группы цифр и букв или текст из файла, проверка принятого и учёт успехов.</source>
        <translation>A trainer for receiving Morse code by ear: groups of digits and letters or the text of a file, a check of what you copied, and a record of your progress.</translation>
    </message>
    <message>
        <source>Мгновенное &amp;узнавание…</source>
        <translation>&amp;Instant recognition…</translation>
    </message>
    <message>
        <source>Позыв&amp;ные…</source>
        <translation>&amp;Callsigns…</translation>
    </message>
    <message>
        <source>F5 — Старт
F6 — Пауза / Продолжить
Ctrl+K — Проверка приёма
Ctrl+S — Сохранить как звук
F7 — Озвучивать группы (включить или выключить)
F8 — Курс и скорость
Ctrl+R — Мгновенное узнавание
Ctrl+L — Позывные (в их окне: F5 — начать, F6 — повторить позывной, Enter — ответ)
Ctrl+G — Объявлять принятые группы программе чтения с экрана
Ctrl+Q — Выход
F1 — эта справка
F10 — меню
Alt+Т, Alt+Е, Alt+Р — меню «Тест», «Сервис», «Справка»
Alt+С, Alt+П — Старт и Пауза
Буквы с Ctrl и Alt действуют в любой раскладке на своей клавише: Ctrl+K — клавиша K (Л), Alt+Т — клавиша Т (N)
Tab, Shift+Tab — к следующему и предыдущему элементу окна
Стрелки вверх и вниз, PageUp, PageDown — движок скорости, паузы, тона или уровня на шаг (1 wpm, 100 Гц); Ctrl+PageUp, Ctrl+PageDown — на 5 wpm или 200 Гц
Движок идёт туда, куда указывает стрелка: вниз — быстрее, длиннее пауза, выше тон, но тише, потому что громкий уровень вверху, как у регулятора громкости

Руководство пользователя: man vardoke2</source>
        <translation>F5 — Start
F6 — Pause / Continue
Ctrl+K — Copy check
Ctrl+S — Save as sound
F7 — Speak the groups (on or off)
F8 — Course and speed
Ctrl+R — Instant recognition
Ctrl+L — Callsigns (in their window: F5 begin, F6 repeat the call, Enter answer)
Ctrl+G — Announce the copied groups to the screen reader
Ctrl+Q — Exit
F1 — this help
F10 — menu
Alt+T, Alt+O, Alt+H — the menus “Test”, “Tools”, “Help”
Alt+S, Alt+P — Start and Pause
Letters with Ctrl and Alt work in any layout on their own key: Ctrl+K is the K key and Alt+T the T key, whatever letter the layout puts on them
Tab, Shift+Tab — to the next and the previous control
Up and Down arrows, PageUp, PageDown — the speed, pause, tone or level slider by one step (1 wpm, 100 Hz); Ctrl+PageUp, Ctrl+PageDown — by 5 wpm or 200 Hz
A slider&apos;s thumb goes where the arrow points: down is faster, a longer pause, a higher tone, but quieter, since the loud end of the level is at the top, as on a volume control

User&apos;s manual: man vardoke2</translation>
    </message>
</context>
<context>
    <name>vardoke::app::ReactionWindow</name>
    <message>
        <source>Мгновенное узнавание</source>
        <translation>Instant recognition</translation>
    </message>
    <message>
        <source>Знаки урока курса Коха</source>
        <translation>The Koch lesson’s characters</translation>
    </message>
    <message>
        <source>Знаки типа теста</source>
        <translation>The test type’s characters</translation>
    </message>
    <message>
        <source>Слабые знаки</source>
        <translation>Weak characters</translation>
    </message>
    <message>
        <source>Свой список</source>
        <translation>My own list</translation>
    </message>
    <message>
        <source>Набор знаков</source>
        <translation>Character set</translation>
    </message>
    <message>
        <source>Свой список знаков</source>
        <translation>My own list of characters</translation>
    </message>
    <message>
        <source>Скорость знака</source>
        <translation>Character speed</translation>
    </message>
    <message>
        <source> мс</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Время узнавания</source>
        <translation>Recognition time</translation>
    </message>
    <message>
        <source>Пауза перед следующим знаком</source>
        <translation>Pause before the next character</translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Ожидание ответа</source>
        <translation>Answer timeout</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Клавиша F5 начинает и останавливает</source>
        <translation>F5 starts and stops</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;Набор:</source>
        <translation>&amp;Set:</translation>
    </message>
    <message>
        <source>С&amp;писок:</source>
        <translation>&amp;List:</translation>
    </message>
    <message>
        <source>&amp;Скорость:</source>
        <translation>S&amp;peed:</translation>
    </message>
    <message>
        <source>&amp;Время узнавания:</source>
        <translation>&amp;Recognition time:</translation>
    </message>
    <message>
        <source>Па&amp;уза:</source>
        <translation>Pa&amp;use:</translation>
    </message>
    <message>
        <source>&amp;Ожидание:</source>
        <translation>&amp;Timeout:</translation>
    </message>
    <message>
        <source>В наборе нет знаков.</source>
        <translation>The set has no characters.</translation>
    </message>
    <message>
        <source>Звук не открывается: %1</source>
        <translation>The sound does not open: %1</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Остановлено. Ответов: %1, верно: %2.</source>
        <translation>Stopped. Answers: %1, right: %2.</translation>
    </message>
    <message>
        <source>Звук прервался.</source>
        <translation>The sound broke off.</translation>
    </message>
    <message>
        <source>%1 — %2 мс</source>
        <translation>%1 — %2 ms</translation>
    </message>
    <message>
        <source>Нет ответа: %1</source>
        <translation>No answer: %1</translation>
    </message>
    <message>
        <source>Неверно: %1, нажато %2</source>
        <translation>Wrong: %1, pressed %2</translation>
    </message>
    <message>
        <source>Новый знак: %1</source>
        <translation>New character: %1</translation>
    </message>
    <message>
        <source>Ответов: %1, верно: %2. Знаков в наборе: %3 из %4.</source>
        <translation>Answers: %1, right: %2. Characters in the set: %3 of %4.</translation>
    </message>
    <message>
        <source>Время нажатия взято по приходу события: метка X-сервера не по часам машины.</source>
        <translation>The key time is taken when the event arrived: the X server’s stamp is not on this machine’s clock.</translation>
    </message>
    <message>
        <source>Рано: %1, нажато до конца знака</source>
        <translation>Too early: %1, pressed before the character ended</translation>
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
        <source>Поря&amp;док знаков:</source>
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
    <message>
        <source>%1 wpm выше скорости знаков: взята скорость знаков, %2 wpm.</source>
        <translation>%1 wpm is above the character speed: the character speed is taken, %2 wpm.</translation>
    </message>
</context>
<context>
    <name>vardoke::app::SoundExport</name>
    <message>
        <source>Сохранить как звук</source>
        <translation>Save as sound</translation>
    </message>
    <message>
        <source>Сохранить рядом и ответы (текст теста, .txt)</source>
        <translation>Also save the answers beside it (the test&apos;s text, .txt)</translation>
    </message>
    <message>
        <source> уже существует. Заменить?</source>
        <translation> already exists. Replace it?</translation>
    </message>
    <message>
        <source>Сохранение звука: </source>
        <translation>Saving the sound: </translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Звук не сохранён.
</source>
        <translation>The sound was not saved.
</translation>
    </message>
    <message>
        <source>Сохранить последний сыгранный тест вместо нового (%1)</source>
        <translation>Save the last test played instead of a new one (%1)</translation>
    </message>
    <message>
        <source>Будет сохранён: %1</source>
        <translation>To be saved: %1</translation>
    </message>
    <message>
        <source>%1 — файл, из которого читается тест: звук не будет записан поверх него.</source>
        <translation>%1 is the file the test is read from: the sound will not be written over it.</translation>
    </message>
    <message>
        <source>%1 — файл, из которого читается тест: ответы не будут записаны поверх него. Сохранить их в %2?</source>
        <translation>%1 is the file the test is read from: the answers will not be written over it. Save them to %2?</translation>
    </message>
</context>
<context>
    <name>vardoke::app::SpokenAnswersMenu</name>
    <message>
        <source>0,5 с</source>
        <translation>0.5 s</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>О&amp;звучивать группы</source>
        <translation>&amp;Speak the groups</translation>
    </message>
    <message>
        <source>Пауза &amp;после ответа</source>
        <translation>&amp;Pause after the answer</translation>
    </message>
    <message>
        <source>Латиницу и цифры &amp;называть</source>
        <translation>&amp;Name Latin letters and digits</translation>
    </message>
    <message>
        <source>по-русски</source>
        <translation>in Russian</translation>
    </message>
    <message>
        <source>по-английски</source>
        <translation>in English</translation>
    </message>
    <message>
        <source>Озвучивание групп</source>
        <translation>Speaking the groups</translation>
    </message>
    <message>
        <source>Голос недоступен, группы озвучиваться не будут.
</source>
        <translation>No voice is available; the groups will not be spoken.
</translation>
    </message>
</context>
<context>
    <name>vardoke::app::StatisticsWindow</name>
    <message>
        <source>Курс: %1</source>
        <translation>Course: %1</translation>
    </message>
    <message>
        <source>Цифры</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>Буквы</source>
        <translation>Latin letters</translation>
    </message>
    <message>
        <source>Буквы рус</source>
        <translation>Russian letters</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>Text file</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>&amp;Период:</source>
        <translation>&amp;Period:</translation>
    </message>
    <message>
        <source>7 дней</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>30 дней</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>90 дней</source>
        <translation>90 days</translation>
    </message>
    <message>
        <source>Всё время</source>
        <translation>All time</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Тест</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Скорость, wpm</source>
        <translation>Speed, wpm</translation>
    </message>
    <message>
        <source>Групп</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>Знаков</source>
        <translation>Characters</translation>
    </message>
    <message>
        <source>Ошибок</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Точность</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>История тестов</source>
        <translation>Test history</translation>
    </message>
    <message>
        <source>Точность по времени</source>
        <translation>Accuracy over time</translation>
    </message>
    <message>
        <source>Доля ошибок по знакам</source>
        <translation>Error rate by character</translation>
    </message>
    <message>
        <source>&amp;Тест по слабым знакам</source>
        <translation>Test the &amp;weak characters</translation>
    </message>
    <message>
        <source>История приёма недоступна.</source>
        <translation>The progress history is not available.</translation>
    </message>
    <message>
        <source>dd.MM.yyyy HH:mm</source>
        <extracomment>The date and time of a test in the table (QDateTime format).</extracomment>
        <translation>yyyy-MM-dd HH:mm</translation>
    </message>
    <message>
        <source>Точность, %</source>
        <translation>Accuracy, %</translation>
    </message>
    <message>
        <source>dd.MM</source>
        <extracomment>The date under the accuracy chart (QDateTime format).</extracomment>
        <translation>d MMM</translation>
    </message>
    <message>
        <source>Тестов за период нет.</source>
        <translation>No tests in this period.</translation>
    </message>
    <message>
        <source>Тестов: %1, точность первого %2, последнего %3.</source>
        <translation>Tests: %1; accuracy of the first %2, of the last %3.</translation>
    </message>
    <message>
        <source>Доля ошибок по знакам, %</source>
        <translation>Error rate by character, %</translation>
    </message>
    <message>
        <source>Ошибки</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Ошибок за период нет.</source>
        <translation>No errors in this period.</translation>
    </message>
    <message>
        <source>Слабых знаков нет.</source>
        <translation>No weak characters.</translation>
    </message>
    <message>
        <source>Слабые знаки: %1</source>
        <translation>Weak characters: %1</translation>
    </message>
    <message>
        <source>Знак</source>
        <translation>Character</translation>
    </message>
    <message>
        <source>Ответов</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>Медиана реакции, мс</source>
        <translation>Median reaction, ms</translation>
    </message>
    <message>
        <source>Мгновенное узнавание по знакам</source>
        <translation>Instant recognition by character</translation>
    </message>
    <message>
        <source>Слова</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>Позывные</source>
        <translation>Callsigns</translation>
    </message>
    <message>
        <source>Контест</source>
        <translation>Contest</translation>
    </message>
    <message>
        <source>Медиана по дням, мс</source>
        <translation>Median by day, ms</translation>
    </message>
    <message>
        <source>Ошибки по дням</source>
        <translation>Errors by day</translation>
    </message>
    <message>
        <source>%1 (%2 мс, ошибок %3)</source>
        <translation>%1 (%2 ms, %3 errors)</translation>
    </message>
    <message>
        <source>Медленно узнаются: %1.</source>
        <translation>Slow to recognise: %1.</translation>
    </message>
    <message>
        <source>ОСШ, дБ</source>
        <translation>SNR, dB</translation>
    </message>
    <message>
        <source>Тестов</source>
        <translation>Tests</translation>
    </message>
    <message>
        <source>Точность по отношению сигнал/шум</source>
        <translation>Accuracy by signal-to-noise ratio</translation>
    </message>
    <message>
        <source>Порог приёма: %1 дБ — наименьшее отношение сигнал/шум, при котором не меньше %2 тестов приняты в среднем на %3 % и лучше.</source>
        <translation>Copy threshold: %1 dB, the lowest signal-to-noise ratio at which at least %2 tests were copied at %3 % or better on average.</translation>
    </message>
    <message>
        <source>Порог приёма пока не найден: нужно не меньше %1 тестов при одном отношении сигнал/шум, принятых в среднем на %2 % и лучше.</source>
        <translation>No copy threshold yet: it takes at least %1 tests at one signal-to-noise ratio copied at %2 % or better on average.</translation>
    </message>
    <message>
        <source>(рус.)</source>
        <translation>(Rus.)</translation>
    </message>
    <message>
        <source>(лат.)</source>
        <translation>(Lat.)</translation>
    </message>
    <message>
        <source>Тест по слабым знакам составляется из групп: выберите в главном окне цифры или буквы.</source>
        <translation>A test of the weak characters is made of groups: choose digits or letters in the main window.</translation>
    </message>
    <message>
        <source>В тестах «%1» за период слабых знаков нет; слабые знаки %2 — из тестов другого типа: выберите его в главном окне.</source>
        <translation>The “%1” tests of the period have no weak characters; the weak characters %2 are from tests of another type: choose it in the main window.</translation>
    </message>
    <message>
        <source>Файл: %1</source>
        <extracomment>A file test in the table, named by the characters it sent.</extracomment>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Графики не показаны: %1</source>
        <translation>The charts cannot be shown: %1</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Знаки</source>
        <translation>Characters</translation>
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
    <message>
        <source>Язык интерфейса сменится при следующем запуске программы.
The interface language changes when the program is started again.</source>
        <translation>The interface language changes when the program is started again.
Язык интерфейса сменится при следующем запуске программы.</translation>
    </message>
    <message>
        <source>Сохранить как &amp;звук…</source>
        <translation>Save as so&amp;und…</translation>
    </message>
    <message>
        <source>Звук сохранён: </source>
        <translation>Sound saved: </translation>
    </message>
    <message>
        <source>С&amp;татистика…</source>
        <translation>S&amp;tatistics…</translation>
    </message>
    <message>
        <source>Звук не сохранён: </source>
        <translation>Sound not saved: </translation>
    </message>
    <message>
        <source>Объявление групп включено</source>
        <translation>Group announcements on</translation>
    </message>
    <message>
        <source>Объявление групп выключено</source>
        <translation>Group announcements off</translation>
    </message>
    <message>
        <source>&amp;Объявлять принятые группы (не при озвучивании)</source>
        <translation>&amp;Announce received groups (not while spoken)</translation>
    </message>
    <message>
        <source>Озвучивание групп включено</source>
        <translation>Spoken groups on</translation>
    </message>
    <message>
        <source>Озвучивание групп выключено</source>
        <translation>Spoken groups off</translation>
    </message>
    <message>
        <source>&amp;Эфир…</source>
        <translation>On the ai&amp;r…</translation>
    </message>
    <message>
        <source>Озвучивание групп недоступно, пока выбрано упражнение</source>
        <translation>Spoken groups are not available while an exercise is chosen</translation>
    </message>
</context>
<context>
    <name>vardoke::app::TestExports</name>
    <message>
        <source>курс Коха, урок %1</source>
        <translation>Koch course, lesson %1</translation>
    </message>
    <message>
        <source>упражнение: слова</source>
        <translation>exercise: words</translation>
    </message>
    <message>
        <source>упражнение: позывные</source>
        <translation>exercise: callsigns</translation>
    </message>
    <message>
        <source>упражнение: QSO</source>
        <translation>exercise: QSO</translation>
    </message>
    <message>
        <source>упражнение: контест</source>
        <translation>exercise: contest</translation>
    </message>
</context>
<context>
    <name>vardoke::app::WindowAccessibility</name>
    <message>
        <source>Пауза знака: обычная</source>
        <translation>Character pause: normal</translation>
    </message>
    <message>
        <source>Пауза знака: увеличенная, %1</source>
        <translation>Character pause: increased, %1</translation>
    </message>
    <message>
        <source>Пауза знака: длинная, %1</source>
        <translation>Character pause: long, %1</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Скорость %1 wpm</source>
        <translation>Speed %1 wpm</translation>
    </message>
    <message>
        <source>Пауза знака</source>
        <translation>Char. pause</translation>
    </message>
    <message>
        <source>Тон</source>
        <translation>Tone</translation>
    </message>
    <message>
        <source>Тон %1 Гц</source>
        <translation>Tone %1 Hz</translation>
    </message>
    <message>
        <source>Уровень</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>Уровень %1</source>
        <translation>Level %1</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Файл для теста</source>
        <translation>File for the test</translation>
    </message>
    <message>
        <source>Выбор текстового файла; действует, когда выбран тест «Файл»</source>
        <translation>Choose a text file; works when the “File” test is selected</translation>
    </message>
    <message>
        <source>Переданный текст</source>
        <translation>Sent text</translation>
    </message>
    <message>
        <source>Каждая группа появляется здесь, когда она прозвучала</source>
        <translation>Each group appears here once it has sounded</translation>
    </message>
    <message>
        <source>Количество групп</source>
        <translation>Number of groups</translation>
    </message>
    <message>
        <source>Настроечная последовательность</source>
        <translation>Tuning sequence</translation>
    </message>
    <message>
        <source>Перед тестом передаются буквы V для настройки приёмника</source>
        <translation>Before the test, V&apos;s are sent to tune the receiver</translation>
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
        <source>Латинские буквы</source>
        <translation>Latin letters</translation>
    </message>
    <message>
        <source>Русские буквы</source>
        <translation>Russian letters</translation>
    </message>
    <message>
        <source>Текст из файла</source>
        <translation>Text from a file</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Клавиша F5</source>
        <translation>Key F5</translation>
    </message>
    <message>
        <source>Клавиша F6</source>
        <translation>Key F6</translation>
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
    <message>
        <source>Слова: в уроке нет ни одного слова!</source>
        <translation>Words: the lesson has no word!</translation>
    </message>
</context>
<context>
    <name>vardoke::history</name>
    <message>
        <source>нет памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>История приёма не сохраняется: нельзя создать папку %1 (%2).</source>
        <translation>The progress history is not saved: cannot create the folder %1 (%2).</translation>
    </message>
    <message>
        <source>История приёма не сохраняется: нельзя открыть %1.</source>
        <translation>The progress history is not saved: cannot open %1.</translation>
    </message>
    <message>
        <source>Файл истории %1 повреждён. Он сохранён как %2, начата новая история.</source>
        <translation>The history file %1 is damaged. It has been kept as %2; a new history has been started.</translation>
    </message>
    <message>
        <source>История приёма не сохраняется: нельзя создать новый файл.</source>
        <translation>The progress history is not saved: cannot create a new file.</translation>
    </message>
    <message>
        <source>История %1 записана более новой версией программы: она показывается, но новые результаты в неё не записываются.</source>
        <translation>The history %1 was written by a newer version of the program: it is shown, but new results are not written to it.</translation>
    </message>
    <message>
        <source>История приёма не сохраняется: Ошибка базы истории: %2</source>
        <translation>The progress history is not saved: history database error: %2</translation>
    </message>
    <message>
        <source>Ошибка базы истории: %2</source>
        <translation>History database error: %2</translation>
    </message>
    <message>
        <source>История приёма не сохраняется: папка %1 недоступна для записи.</source>
        <translation>The progress history is not saved: the folder %1 cannot be written to.</translation>
    </message>
    <message>
        <source>История приёма не сохраняется: файл %1 только для чтения.</source>
        <translation>The progress history is not saved: the file %1 is read-only.</translation>
    </message>
    <message>
        <source>Файл истории %1 повреждён. Он сохранён как %2; в новую историю перенесено результатов, которые в нём ещё читались: %3.</source>
        <translation>The history file %1 is damaged. It has been kept as %2; results still readable in it moved to the new history: %3.</translation>
    </message>
    <message>
        <source>Журнал %1 не относится к файлу истории: он отложен как %2, история открыта без него.</source>
        <translation>The journal %1 does not belong to the history file: it has been set aside as %2 and the history opened without it.</translation>
    </message>
    <message>
        <source>История приёма %1 занята другой программой.</source>
        <translation>The progress history %1 is in use by another program.</translation>
    </message>
    <message>
        <source>На диске нет места для истории приёма %1.</source>
        <translation>There is no space on the disk for the progress history %1.</translation>
    </message>
    <message>
        <source>Не записано результатов: %3. Они хранятся в памяти и будут записаны, как только это станет возможно.</source>
        <translation>Results not saved: %3. They are kept in memory and will be saved as soon as possible.</translation>
    </message>
    <message>
        <source>История приёма снова записывается: записано отложенных результатов: %3.</source>
        <translation>The progress history is being saved again: postponed results saved: %3.</translation>
    </message>
</context>
<context>
    <name>vardoke::scoring</name>
    <message>
        <source>,</source>
        <extracomment>The decimal separator of the figures in the report and the statistics.</extracomment>
        <translation>.</translation>
    </message>
    <message>
        <source>Группа %1: %2, пропущена</source>
        <translation>Group %1: %2, missed</translation>
    </message>
    <message>
        <source>Группа %1: %2, принято %3; верно</source>
        <translation>Group %1: %2, copied %3; correct</translation>
    </message>
    <message>
        <source>Группа %1: %2, принято %3; ошибок: %4 (%5)</source>
        <translation>Group %1: %2, copied %3; errors: %4 (%5)</translation>
    </message>
    <message>
        <source>(ничего не передано)</source>
        <translation>(nothing sent)</translation>
    </message>
    <message>
        <source>%1 пропущено</source>
        <translation>%1 missed</translation>
    </message>
    <message>
        <source>лишнее %1</source>
        <translation>extra %1</translation>
    </message>
    <message>
        <source>Передано знаков: %1, верно: %2, заменено: %3, пропущено: %4, лишних: %5.</source>
        <translation>Characters sent: %1, correct: %2, substituted: %3, missed: %4, extra: %5.</translation>
    </message>
    <message>
        <source>Точность: %1 %.</source>
        <translation>Accuracy: %1 %.</translation>
    </message>
    <message>
        <source>Эффективная скорость: %1 wpm, %2 зн./мин.</source>
        <translation>Effective speed: %1 wpm, %2 cpm.</translation>
    </message>
    <message>
        <source>%1: передано %2, ошибок нет</source>
        <translation>%1: sent %2, no errors</translation>
    </message>
    <message>
        <source>%1: передано %2, ошибок %3: %4</source>
        <translation>%1: sent %2, errors %3: %4</translation>
    </message>
</context>
</TS>
