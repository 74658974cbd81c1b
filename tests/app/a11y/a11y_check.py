#!/usr/bin/python3
"""Reads the real main window as a screen reader does, over the accessibility bus (AT-SPI).

a11y_check.py SCENARIO VARDOKE2 WORKDIR, inside a private session bus (run_a11y.sh):
  tree    every control's role, name, value and states on a first run; the track bars set
          through their accessible values, in their own units, and what the program stores.
  keys    the keyboard alone, under the X server's US layout: the Tab order of the window's
          layout, a track bar moved by the arrow keys, F5 and F6 for Start, Pause and
          Continue, Ctrl+K for the copy check, Ctrl+G for the groups announced as they appear.
  orca    Orca itself: what it speaks and shows in Braille when a test starts, pauses,
          continues and ends, and for the track bars (read from its debug log).
  wm      under a window manager (with-openbox.sh), on a first run and after a move: the menu
          bar inside the frame, seen on the screen, with the controls where the layout puts them
          in the client area below it; the program's one window on the task list; F10 and, in
          the Russian keyboard layout, Alt and a menu's letter open the menus, F1 the key list
          and Ctrl+Q quits, storing the placement of the whole window.
  windows the callsign run, the reaction window and the band dialog: each a window, every
          control named, the figures read with their numbers; and, under the US layout and then
          the Russian layout alone, each opened by its Ctrl key and worked from the keyboard: a
          call typed on the call's keys, F5, F6, Enter and Escape, a character answered by its
          key, with the speed and the score announced.
  orca-windows  Orca itself in the callsign run and the reaction window: what it speaks and
          brailles when each window opens, when a run starts, for a call answered (its speed
          and score, said once), and when the reaction drill stops.
"""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

SETTINGS_HEADER = (
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\n"
)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, condition, timeout=60.0):
    """Polls condition() until it returns something true; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout.strip()


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def role_name(role):
    return pyatspi.Atspi.role_get_name(role)


def has(accessible, state):
    return accessible.getState().contains(state)


def value_of(accessible):
    try:
        v = accessible.queryValue()
    except NotImplementedError:
        return None
    return (v.currentValue, v.minimumValue, v.maximumValue)


class Program:
    """The real trainer on the accessibility bus, past its splash."""

    def __init__(self, program, work, settings=None, extra_env=None):
        self.work = work
        config = os.path.join(work, "config", "vardoke2")
        os.makedirs(config, exist_ok=True)
        self.registry = os.path.join(config, "registry.reg")
        if settings:
            with open(self.registry, "w", encoding="ascii") as f:
                f.write(SETTINGS_HEADER)
                for name, number in settings.items():
                    f.write('"%s"=dword:%08x\n' % (name, number))
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        env.update(extra_env or {})
        self.log = open(os.path.join(work, "program.log"), "w")
        self.process = subprocess.Popen([program], env=env, stdout=self.log, stderr=self.log)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        self.window = wait_for("the main window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Vardoke2 - "],
            capture_output=True, text=True).stdout.split("\n")[0])
        # Without a window manager nothing gives the window the focus; the first focus shows
        # the splash, which holds the window until it closes itself.
        xdotool("windowfocus", "--sync", self.window)
        wait_for("the splash", lambda: self._splash_showing(), timeout=10)
        wait_for("the splash to close", lambda: not self._splash_showing(), timeout=10)
        xdotool("windowfocus", "--sync", self.window)

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Vardoke2":
                return app
        return None

    def _splash_showing(self):
        for i in range(self.app.childCount):
            try:
                child = self.app.getChildAtIndex(i)
                if child is not None and child.getRole() == pyatspi.ROLE_DIALOG \
                        and has(child, pyatspi.STATE_SHOWING):
                    return True
            except GLib.GError:
                continue  # a window that closed while it was being looked at is not showing
        return False

    def main_window(self):
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and child.name.startswith("Vardoke2 - "):
                return child
        raise Failure("the main window is not on the accessibility bus")

    def controls(self):
        window = self.main_window()
        return [a for a in walk(window) if a != window]

    def find(self, role, name_start):
        for a in self.controls():
            if a.getRole() == role and a.name.startswith(name_start):
                return a
        raise Failure("no %s named %r..." % (role_name(role), name_start))

    def exit(self):
        self.find(pyatspi.ROLE_PUSH_BUTTON, "Выход").queryAction().doAction(0)
        try:
            status = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the program did not end after Выход")
        check(status == 0, "the program ended with status %d" % status)

    def stored(self):
        with open(self.registry, encoding="ascii") as f:
            text = f.read()
        return {m.group(1): int(m.group(2), 16)
                for m in re.finditer(r'"(\w+)"=dword:([0-9a-f]{8})', text)}

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# role, name, (value, minimum, maximum) or None, required states, forbidden states
FIRST_RUN = [
    (pyatspi.ROLE_PUSH_BUTTON, "Старт", None, ["enabled", "focusable"], []),
    (pyatspi.ROLE_PUSH_BUTTON, "Пауза", None, ["focusable"], ["enabled"]),
    (pyatspi.ROLE_PANEL, "Скорость", None, [], []),
    (pyatspi.ROLE_SLIDER, "Скорость 12 wpm", (12, 5, 80), ["enabled", "focusable"], []),
    (pyatspi.ROLE_PANEL, "Пауза знака", None, [], []),
    (pyatspi.ROLE_SLIDER, "Пауза знака: обычная", (0, 0, 7), ["enabled", "focusable"], []),
    (pyatspi.ROLE_TEXT, "Переданный текст", None, ["enabled", "focusable"], ["editable"]),
    (pyatspi.ROLE_PANEL, "Тест", None, [], []),
    (pyatspi.ROLE_RADIO_BUTTON, "Цифры", None, ["checked", "focusable"], []),
    (pyatspi.ROLE_RADIO_BUTTON, "Латинские буквы", None, ["focusable"], ["checked"]),
    (pyatspi.ROLE_RADIO_BUTTON, "Русские буквы", None, ["focusable"], ["checked"]),
    (pyatspi.ROLE_RADIO_BUTTON, "Текст из файла", None, ["focusable"], ["checked"]),
    (pyatspi.ROLE_PANEL, "Тон", None, [], []),
    (pyatspi.ROLE_SLIDER, "Тон 800 Гц", (800, 400, 1600), ["enabled", "focusable"], []),
    (pyatspi.ROLE_PANEL, "Уровень", None, [], []),
    # The level as the level: position 0 at the top is the loudest, level 8.
    (pyatspi.ROLE_SLIDER, "Уровень 8", (8, 0, 8), ["enabled", "focusable"], []),
    (pyatspi.ROLE_PUSH_BUTTON, "Файл для теста", None, ["enabled", "focusable"], []),
    (pyatspi.ROLE_PUSH_BUTTON, "Выход", None, ["enabled", "focusable"], []),
    (pyatspi.ROLE_SPIN_BUTTON, "Количество групп", (10, 10, 500), ["enabled", "focusable"], []),
    (pyatspi.ROLE_CHECK_BOX, "Настроечная последовательность", None, ["focusable"],
     ["checked"]),
]

# Controls that say more than their name, in Russian.
DESCRIBED = ["Старт", "Пауза", "Переданный текст", "Файл для теста",
             "Настроечная последовательность"]

# Track bar, accessible value to set, name it then reads, stored setting and stored number.
SET_VALUES = [
    ("Скорость", 25, "Скорость 25 wpm", "Speed", 25),
    ("Пауза знака", 3, "Пауза знака: увеличенная, 3", None, None),
    ("Пауза знака", 5, "Пауза знака: длинная, 5", "Spacing", 5),
    ("Тон", 1200, "Тон 1200 Гц", "Pitch", 12),
    ("Уровень", 3, "Уровень 3", "Volume", 5),
]


def state_named(nick):
    return getattr(pyatspi, "STATE_" + nick.upper().replace("-", "_"))


def scenario_tree(program, work):
    p = Program(program, work)
    try:
        controls = p.controls()
        for role, name, value, required, forbidden in FIRST_RUN:
            matches = [a for a in controls if a.getRole() == role and a.name == name]
            check(len(matches) == 1, "expected one %s named %r, found %d; the window has: %s"
                  % (role_name(role), name, len(matches),
                     [(a.getRoleName(), a.name) for a in controls]))
            a = matches[0]
            if value is not None:
                check(value_of(a) == value, "%r: value %r, expected %r"
                      % (name, value_of(a), value))
            for nick in required:
                check(has(a, state_named(nick)), "%r is not %s" % (name, nick))
            for nick in forbidden:
                check(not has(a, state_named(nick)), "%r is %s" % (name, nick))
            if role == pyatspi.ROLE_SLIDER:
                # The English hint is for the eye; read after the name it only repeats it.
                check(a.description == "", "%r has the description %r" % (name, a.description))
        for name in DESCRIBED:
            a = [c for c in controls if c.name == name][0]
            check(re.search("[а-яА-Я]", a.description), "%r has no Russian description" % name)
        # Nothing the keyboard can reach goes without a name.
        for a in controls:
            if has(a, pyatspi.STATE_FOCUSABLE):
                check(a.name.strip() != "", "a focusable %s has no name" % a.getRoleName())

        for bar, value, name, _, _ in SET_VALUES:
            slider = p.find(pyatspi.ROLE_SLIDER, bar)
            slider.queryValue().currentValue = value
            wait_for("%r to read %r" % (bar, name),
                     lambda: (slider.clearCache(), slider.name == name)[1], timeout=5)
            check(value_of(slider)[0] == value, "%r reads %r" % (name, value_of(slider)))
        title = xdotool("getwindowname", p.window)
        check(title == "Vardoke2 - 25 wpm Long spacing", "caption %r" % title)
        p.exit()
        stored = p.stored()
        for _, _, _, setting, number in SET_VALUES:
            if setting:
                check(stored.get(setting) == number, "%s stored as %r, expected %d"
                      % (setting, stored.get(setting), number))
    finally:
        p.kill()
    print("accessibility tree: %d controls read, %d values set" % (len(FIRST_RUN),
                                                                   len(SET_VALUES)))


# Orca itself, unchanged but for two things a test needs. Its debug log is written line by line:
# Orca leaves it to a full buffer, so the last things it spoke would reach the file only when it
# quits. And it does not look for other Orcas: it would refuse to start beside any other Orca of
# the same user on the machine (another test's, on another private bus), and its --replace would
# kill them. Each test's Orca serves its own session bus only.
ORCA_FOR_A_TEST = """
import builtins, runpy, subprocess, sys
log = sys.argv.pop(1)
plain_open = builtins.open
def open_log_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return plain_open(file, mode, buffering=1, encoding="utf-8")
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_log_line_buffered
plain_popen = subprocess.Popen
def popen_seeing_no_other_orca(args, *rest, **kwargs):
    if isinstance(args, str) and args.startswith("pgrep ") and args.endswith(" -x orca"):
        args = "true"
    return plain_popen(args, *rest, **kwargs)
subprocess.Popen = popen_seeing_no_other_orca
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""


# The Tab order of the window's layout; the disabled Pause button is passed over.
TAB_ORDER = [
    (pyatspi.ROLE_PUSH_BUTTON, "Старт"),
    (pyatspi.ROLE_SLIDER, "Скорость"),
    (pyatspi.ROLE_SLIDER, "Пауза знака"),
    (pyatspi.ROLE_TEXT, "Переданный текст"),
    (pyatspi.ROLE_RADIO_BUTTON, "Цифры"),
    (pyatspi.ROLE_SLIDER, "Тон"),
    (pyatspi.ROLE_SLIDER, "Уровень"),
    (pyatspi.ROLE_PUSH_BUTTON, "Файл для теста"),
    (pyatspi.ROLE_PUSH_BUTTON, "Выход"),
    (pyatspi.ROLE_SPIN_BUTTON, "Количество групп"),
    (pyatspi.ROLE_CHECK_BOX, "Настроечная последовательность"),
    (pyatspi.ROLE_PUSH_BUTTON, "Старт"),
]


def x_window(title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                          capture_output=True, text=True).stdout.split("\n")[0]


def announced(p, text):
    """Whether the window's last announcement (a notification in its status bar) says `text`."""
    for a in p.controls():
        if a.getRole() == pyatspi.ROLE_NOTIFICATION:
            # Said by its name, or by the label inside it.
            for said in walk(a):
                said.clearCache()
                if text in said.name:
                    return True
    return False


def check_keys_in_layouts(p, work):
    """Ctrl+K, Ctrl+S and Ctrl+G under a Russian layout alone, with no Latin layout beside it;
    Alt+Т, Alt+Е and Alt+Р under a US layout alone: matched by the key, as F5 is."""
    try:
        copy = x_window("Проверка приёма")
        if copy:
            xdotool("windowfocus", "--sync", copy)
            xdotool("key", "Escape")
            wait_for("the copy check to close", lambda: top_window(p, "Проверка приёма") is None)
        subprocess.run(["setxkbmap", "-layout", "ru"], check=True)
        xdotool("windowfocus", "--sync", p.window)
        xdotool("key", "ctrl+Cyrillic_el")  # the K key
        wait_for("Ctrl+K under the Russian layout to open the copy check",
                 lambda: top_window(p, "Проверка приёма"), timeout=5)
        xdotool("windowfocus", "--sync", x_window("Проверка приёма"))
        xdotool("key", "Escape")
        wait_for("the copy check to close", lambda: top_window(p, "Проверка приёма") is None)
        xdotool("windowfocus", "--sync", p.window)
        xdotool("key", "ctrl+Cyrillic_pe")  # the G key
        wait_for("Ctrl+G under the Russian layout to announce the groups off",
                 lambda: announced(p, "Объявление групп выключено"), timeout=5)
        # Ctrl+S saves the test as sound, and says so.
        xdotool("key", "ctrl+Cyrillic_yeru")  # the S key
        dialog = wait_for("Ctrl+S under the Russian layout to ask where to save",
                          lambda: x_window("Сохранить как звук"), timeout=5)
        subprocess.run(["setxkbmap", "-layout", "us"], check=True)  # to type the path
        xdotool("windowfocus", "--sync", dialog)
        time.sleep(0.5)
        sound = os.path.join(work, "saved.wav")
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", sound)
        time.sleep(0.3)
        xdotool("key", "Return")
        wait_for("the sound saved", lambda: os.path.exists(sound) and
                 announced(p, "Звук сохранён: saved.wav"), timeout=30)
        xdotool("windowfocus", "--sync", p.window)
        for keys, title in [("alt+n", "Тест"), ("alt+t", "Сервис"), ("alt+h", "Справка")]:
            xdotool("key", keys)
            wait_for("%s under the US layout to open %s" % (keys, title),
                     lambda: shown_menu(p) == title, timeout=5)
            xdotool("key", "Escape")
            wait_for("%s to close" % title, lambda: shown_menu(p) is None, timeout=5)
            xdotool("key", "Escape")
    finally:
        subprocess.run(["setxkbmap", "-layout", "us"])
    xdotool("windowfocus", "--sync", p.window)


def scenario_keys(program, work):
    p = Program(program, work, settings={"Speed": 60})
    try:
        def focused():
            for a in p.controls():
                a.clearCache()
                if has(a, pyatspi.STATE_FOCUSED):
                    return a
            return None

        def focus_is(role, name):
            a = focused()
            return a is not None and a.getRole() == role and a.name.startswith(name)

        wait_for("the focus on Старт", lambda: focus_is(*TAB_ORDER[0]))
        for role, name in TAB_ORDER[1:]:
            xdotool("key", "Tab")
            wait_for("Tab to reach %r" % name, lambda: focus_is(role, name), timeout=5)
        for role, name in reversed(TAB_ORDER[:-1]):
            xdotool("key", "shift+Tab")
            wait_for("Shift+Tab to reach %r" % name, lambda: focus_is(role, name), timeout=5)

        # On the speed track bar, Down is faster and Up slower: the thumb moves the way the key
        # points, toward 80 at the bottom.
        xdotool("key", "Tab")
        wait_for("the speed track bar", lambda: focus_is(pyatspi.ROLE_SLIDER, "Скорость"))
        speed = focused()
        for key, wpm in [("Down", 61), ("Down", 62), ("Up", 61), ("Up", 60)]:
            xdotool("key", key)
            wait_for("%s to make %d wpm" % (key, wpm),
                     lambda: (speed.clearCache(), value_of(speed)[0] == wpm)[1], timeout=5)
        check(speed.name == "Скорость 60 wpm", "the speed reads %r" % speed.name)

        status = [a for a in p.controls() if a.getRole() == pyatspi.ROLE_STATUS_BAR][0]

        def status_is(text):
            status.clearCache()
            return status.name == text

        xdotool("key", "ctrl+g")  # announce the groups as they appear
        for key, text in [("F5", "Старт теста"), ("F6", "Тест остановлен"),
                          ("F6", "Продолжение теста")]:
            xdotool("key", key)
            wait_for("%s to show %r" % (key, text), lambda: status_is(text), timeout=20)
        xdotool("key", "ctrl+k")
        wait_for("Ctrl+K to open the copy check", lambda: any(
            p.app.getChildAtIndex(i) is not None and
            p.app.getChildAtIndex(i).name == "Проверка приёма" and
            has(p.app.getChildAtIndex(i), pyatspi.STATE_SHOWING)
            for i in range(p.app.childCount)))
        wait_for("the test to end", lambda: status_is("Тест закончен"), timeout=90)
        check_keys_in_layouts(p, work)
        # The file dialog gives the focus back to the button that opened it.
        choose_test_file(p, os.path.join(work, "groups.txt"))

        p.exit()
    finally:
        p.kill()
    print("keyboard: %d Tab stops, arrows, F5, F6, Ctrl+K, the focus after the file dialog"
          % len(TAB_ORDER))


# How long Orca may take to say what a key changed. Under load Orca now and then stalls for about
# 30 s in the middle of a key (its log: "Interrupting presentation", then "TOTAL PROCESSING TIME:
# 29.7"), and then says everything it owes; a wait covers one such stall.
ORCA_WAIT = 60.0


class Orca:
    """Orca with a private configuration, writing everything it does to a debug log."""

    def __init__(self, work):
        self.path = os.path.join(work, "orca-debug.log")
        self.out = open(os.path.join(work, "orca.out"), "w")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", ORCA_FOR_A_TEST, self.path,
             "-u", os.path.join(work, "orca-prefs"), "--debug-file=" + self.path],
            stdout=self.out, stderr=self.out)
        self.offset = 0
        wait_for("Orca to start", lambda: self.said_since(0, "Screen reader on"), timeout=ORCA_WAIT)

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def output(self, start):
        """What Orca spoke and brailled from line `start` on."""
        out = []
        for line in self.lines()[start:]:
            m = re.search(r"(SPEECH OUTPUT): '(.*)'\s*\{'established'", line) or \
                re.search(r"(BRAILLE LINE):\s+'(.*)'$", line)
            if m:
                out.append((m.group(1), m.group(2)))
        return out

    def said_since(self, start, text):
        return any(kind == "SPEECH OUTPUT" and text in said for kind, said in self.output(start))

    def brailled_since(self, start, text):
        return any(kind == "BRAILLE LINE" and text in line for kind, line in self.output(start))

    def mark(self):
        return len(self.lines())

    def settle(self, quiet=0.4, timeout=3.0):
        """Waits until Orca has written nothing for `quiet` seconds: it has handled every event
        the program sent. A trainee waits for the speech to stop before the next key; Orca reads
        a control's name when it comes to its event, so a key pressed while events are queued
        changes what the older ones say."""
        deadline = time.monotonic() + timeout
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path) if os.path.exists(self.path) else 0
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def focused_control(p):
    for a in p.controls():
        a.clearCache()
        if has(a, pyatspi.STATE_FOCUSED):
            return a
    return None


def top_window(p, name):
    for i in range(p.app.childCount):
        w = p.app.getChildAtIndex(i)
        if w is not None and w.name == name and has(w, pyatspi.STATE_SHOWING):
            return w
    return None


GROUP_SPELLED = r"\d( \d){4}(, \d( \d){4})*\.?"


def scenario_orca(program, work):
    orca = Orca(work)
    # Fast enough that a test of ten groups ends in seconds.
    p = Program(program, work, settings={"Speed": 60})
    try:
        wait_for("Orca to speak the Start button",
                 lambda: orca.said_since(0, "Старт push button"))

        def expect(key, text, timeout=ORCA_WAIT):
            mark = orca.mark()
            if key:
                xdotool("key", key)
            wait_for("Orca to speak %r" % text, lambda: orca.said_since(mark, text), timeout)
            wait_for("Orca to braille %r" % text, lambda: orca.brailled_since(mark, text), ORCA_WAIT)

        # Each group announced as it appears in the text window; the toggle says its new state.
        groups_from = orca.mark()
        expect("ctrl+g", "Объявление групп включено")
        # Start has the focus; once it is pressed the focus is on Pause, whose caption follows.
        expect("space", "Старт теста")
        wait_for("Orca to speak the focus on Pause",
                 lambda: orca.said_since(groups_from, "Пауза push button"), ORCA_WAIT)
        orca.settle()
        paused = orca.mark()
        expect("space", "Тест остановлен")
        # Pause is renamed Continue where the focus is: the new name is spoken and brailled.
        wait_for("Orca to speak the new name of Pause",
                 lambda: orca.said_since(paused, "Продолжить"), ORCA_WAIT)
        wait_for("Orca to braille the new name of Pause",
                 lambda: orca.brailled_since(paused, "Продолжить"), ORCA_WAIT)
        bad = [line for line in orca.lines()[paused:] if "bad content" in line]
        check(not bad, "Orca could not speak what the rename of Pause sent: %r" % bad)
        expect("space", "Продолжение теста")
        expect(None, "Тест закончен", timeout=90)
        out = orca.output(groups_from)
        said = [text for kind, text in out if kind == "SPEECH OUTPUT"]
        groups = [text for text in said if re.fullmatch(GROUP_SPELLED, text)]
        check(len(groups) >= 5, "Orca spelled %d announcements of the ten groups: %r"
              % (len(groups), said))
        # Spelled for the voice, one word on the display; and no role word said before them.
        brailled = [text for kind, text in out if kind == "BRAILLE LINE"]
        check(any(re.fullmatch(r"\d{5}( \d{5})*", b) for b in brailled),
              "no group brailled as one word: %r" % brailled)
        check("notification" not in said, "Orca said 'notification': %r" % said)
        # The end is told after the last group.
        end = max(i for i, text in enumerate(said) if "Тест закончен" in text)
        last_group = max(i for i, text in enumerate(said) if re.fullmatch(GROUP_SPELLED, text))
        check(last_group < end, "the end was told before the last group: %r" % said)
        # The test ended with the focus on Pause: it goes to Start, not to the speed track bar.
        wait_for("the focus on Старт after the end", lambda: (lambda a: a is not None and
                 a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Старт")(
                     focused_control(p)), timeout=5)

        # The copy check: the score is said when it is done, and the result is read line by line.
        xdotool("key", "ctrl+k")
        copy = wait_for("the copy check", lambda: top_window(p, "Проверка приёма"))
        xdotool("type", "--delay", "20", "12345 67890")
        mark = orca.mark()
        xdotool("key", "ctrl+Return")
        wait_for("Orca to speak the score",
                 lambda: orca.said_since(mark, "Проверено: верно"), timeout=ORCA_WAIT)
        result = [a for a in walk(copy) if a.getRole() == pyatspi.ROLE_TEXT and
                  a.name == "Результат проверки"][0]
        result.queryComponent().grabFocus()
        wait_for("the result focused", lambda: (result.clearCache(),
                                                 has(result, pyatspi.STATE_FOCUSED))[1])
        text = result.queryText()
        lines = text.getText(0, -1).split("\n")
        check(len(lines) > 5, "the result has %d lines" % len(lines))
        # One Down at a time, each line heard before the next key: Orca drops a caret move that
        # comes while it still handles the one before.
        for k, ordinal in ((1, "second"), (2, "third")):
            mark = orca.mark()
            xdotool("key", "Down")
            line = lines[k].strip()
            start = sum(len(lines[j]) + 1 for j in range(k))
            wait_for("Down to reach the %s line" % ordinal, lambda: (result.clearCache(),
                     result.queryText().caretOffset == start)[1], timeout=5)
            wait_for("Orca to read the %s line %r" % (ordinal, line),
                     lambda: orca.said_since(mark, line[:30]), timeout=ORCA_WAIT)
        xdotool("key", "Escape")
        wait_for("the copy check to close", lambda: top_window(p, "Проверка приёма") is None)
        xdotool("windowfocus", "--sync", p.window)  # no window manager gives it back

        # The level track bar: its name carries the level, and an arrow key speaks the new
        # level, not the inverted position of the thumb.
        mark = orca.mark()
        p.find(pyatspi.ROLE_SLIDER, "Уровень").queryComponent().grabFocus()
        wait_for("Orca to speak the level track bar",
                 lambda: orca.said_since(mark, "Уровень 8 slider 8"))
        mark = orca.mark()
        xdotool("key", "Down")
        wait_for("Orca to speak the new level",
                 lambda: any(kind == "SPEECH OUTPUT" and said == "7"
                             for kind, said in orca.output(mark)))
        wait_for("Orca to braille the new level", lambda: orca.brailled_since(mark, "Уровень 7"))
        time.sleep(0.5)
        bad = [line for line in orca.lines()[mark:] if "bad content" in line]
        check(not bad, "Orca could not speak what the level's change sent: %r" % bad)
        check_track_bars_say_their_units(p, orca)
        check_controls_read_their_values(p, orca)
        check_menu_toggles_read_their_state(p, orca)
        check(p.process.poll() is None, "the program ended")
        p.exit()
    finally:
        p.kill()
        orca.stop()
    print("Orca spoke and brailled the start, pause, continue and end of a test, its groups "
          "spelled, the toggle, the score of a copy check and its lines, a level, the speed and "
          "the pitch with their units, the splash, "
          "the group count's label, the test types, the course dialog's values and summaries, "
          "and the statistics' rates")


def choose_test_file(p, path, before_return=lambda: None):
    """Writes a test file at `path` and chooses it as a trainee does: "Текст из файла",
    "Файл для теста", Space, the path typed into the dialog, Enter; the focus must come back to the
    button. `before_return` runs just before Enter."""
    with open(path, "w", encoding="ascii") as f:
        f.write("PARIS PARIS\n")
    xdotool("windowfocus", "--sync", p.window)
    p.find(pyatspi.ROLE_RADIO_BUTTON, "Текст из файла").queryAction().doAction(0)
    p.find(pyatspi.ROLE_PUSH_BUTTON, "Файл для теста").queryComponent().grabFocus()
    wait_for("the focus on the file button", lambda: (lambda a: a is not None and
             a.name == "Файл для теста")(focused_control(p)), timeout=5)
    xdotool("key", "space")
    dialog = wait_for("the file dialog", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Select text file for test$"],
        capture_output=True, text=True).stdout.split("\n")[0], timeout=10)
    xdotool("windowfocus", "--sync", dialog)
    time.sleep(0.5)
    xdotool("type", "--delay", "20", path)
    time.sleep(0.5)
    before_return()
    xdotool("key", "Return")
    wait_for("the focus back on the file button after the dialog", lambda: (
        lambda a: a is not None and a.name == "Файл для теста")(focused_control(p)), 10)


# A character's error rate as the statistics describe it: "3: 100 %", "0: 50,5 %".
SPOKEN_RATE = r"\S+: \d+(,[1-9])? %"


# Track bar, its name as the focus reaches it, then each key with what is said after it. The
# speed starts at 60 wpm (the scenario's settings), the pitch at 800 Hz, the spacing at its
# normal 0, and the level at 7 (set before); each ends where it started.
TRACK_BAR_KEYS = [
    ("Скорость", "Скорость 60 wpm", [("Down", "Скорость 61 wpm"), ("Up", "Скорость 60 wpm"),
                                     ("ctrl+Next", "Скорость 65 wpm"),
                                     ("ctrl+Prior", "Скорость 60 wpm")]),
    ("Тон", "Тон 800 Гц", [("Down", "Тон 900 Гц"), ("Up", "Тон 800 Гц"),
                           ("ctrl+Next", "Тон 1000 Гц"), ("ctrl+Prior", "Тон 800 Гц")]),
    ("Пауза знака", "Пауза знака: обычная", [("Down", "Пауза знака: увеличенная, 1"),
                                             ("ctrl+Next", "Пауза знака: увеличенная, 2"),
                                             ("Up", "Пауза знака: увеличенная, 1"),
                                             ("ctrl+Prior", "Пауза знака: обычная")]),
    ("Уровень", "Уровень 7", [("ctrl+Prior", "Уровень 8"), ("Down", "Уровень 7")]),
]


def press_until_value_moves(slider, key, tries=3):
    """Presses `key` on the focused track bar until its value moves. Under Orca a key goes to
    Orca first; now and then, with Orca busy, the second key of a chord (the PageUp of
    Ctrl+PageUp) never reaches the program, and Orca's log then shows the Ctrl alone. What the
    program says is checked once a key has reached it."""
    slider.clearCache()
    before = value_of(slider)[0]
    for _ in range(tries):
        xdotool("key", key)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            slider.clearCache()
            if value_of(slider)[0] != before:
                return
            time.sleep(0.05)
    raise Failure("%s did not move the track bar from %r in %d presses" % (key, before, tries))


def check_track_bars_say_their_units(p, orca):
    """Each change of a track bar is said with its unit, once and last: Orca 43 says the bare
    number for a slider's new value, and the name with the unit comes after it."""
    for bar, name, keys in TRACK_BAR_KEYS:
        mark = orca.mark()
        slider = p.find(pyatspi.ROLE_SLIDER, bar)
        slider.queryComponent().grabFocus()
        wait_for("Orca to speak the %s track bar" % bar,
                 lambda: orca.said_since(mark, name + " slider"))
        # One key at a time, each change heard before the next: Orca drops fast repeats.
        for key, expected in keys:
            orca.settle()
            mark = orca.mark()
            press_until_value_moves(slider, key)
            wait_for("%s on %s to be spoken as %r" % (key, bar, expected), lambda: any(
                kind == "SPEECH OUTPUT" and said.rstrip(".") == expected
                for kind, said in orca.output(mark)), timeout=ORCA_WAIT)
            wait_for("%s on %s to be brailled as %r" % (key, bar, expected),
                     lambda: orca.brailled_since(mark, expected), timeout=ORCA_WAIT)
            time.sleep(0.5)
            said = [t.rstrip(".") for k, t in orca.output(mark) if k == "SPEECH OUTPUT"]
            check(said[-1] == expected and said.count(expected) == 1,
                  "%s on %s was spoken as %r" % (key, bar, said))
            bad = [line for line in orca.lines()[mark:] if "bad content" in line]
            check(not bad, "Orca could not speak what %s on %s sent: %r" % (key, bar, bad))


def check_controls_read_their_values(p, orca):
    said = [text for kind, text in orca.output(0) if kind == "SPEECH OUTPUT"]
    # The splash is named, not a bare "dialog".
    check("Vardoke 2 dialog." in said and "dialog." not in said,
          "the splash was read as %r" % [t for t in said if "dialog" in t])

    # The group count brailled with its label.
    mark = orca.mark()
    p.find(pyatspi.ROLE_SPIN_BUTTON, "Количество групп").queryComponent().grabFocus()
    wait_for("Orca to braille the group count with its label",
             lambda: orca.brailled_since(mark, "Кол-во групп 10"))

    # The test types: the group's name once, as the focus enters it; not again on each arrow.
    p.find(pyatspi.ROLE_RADIO_BUTTON, "Цифры").queryComponent().grabFocus()
    wait_for("Orca to speak the first test type", lambda: orca.said_since(mark, "Цифры"))
    orca.settle()
    mark = orca.mark()
    xdotool("key", "Down")
    wait_for("Orca to speak the next test type",
             lambda: orca.said_since(mark, "Латинские буквы"))
    time.sleep(0.5)
    again = [t for k, t in orca.output(mark) if k == "SPEECH OUTPUT" and t.startswith("Тест")]
    check(not again, "the group's name said again on an arrow: %r" % again)
    xdotool("key", "Up")

    # The course dialog: the summaries in the Tab order, the combo box read with its value, and
    # Up and Down saying the new one.
    mark = orca.mark()
    xdotool("key", "F8")
    wait_for("the course dialog", lambda: top_window(p, "Курс и скорость"), timeout=10)
    wait_for("the focus in the course dialog", lambda: orca.said_since(mark, "check box"))
    # From the first check box on; the controls of the unchecked options are passed over.
    for expected in ["Знаки: 60 wpm", "Курс Коха:", "Урок 1 из 40, знаки: K M",
                     "Язык интерфейса:"]:
        orca.settle()
        mark = orca.mark()
        xdotool("key", "Tab")
        wait_for("Tab to reach %r" % expected, lambda: orca.said_since(mark, expected))
    wait_for("Orca to read the language's value", lambda: orca.said_since(mark, "Русский"))
    for key, value in [("Down", "English"), ("Up", "Русский")]:
        orca.settle()
        mark = orca.mark()
        xdotool("key", key)
        wait_for("%s to be spoken as %r" % (key, value), lambda: orca.said_since(mark, value))
        wait_for("%s to be brailled as %r" % (key, value),
                 lambda: orca.brailled_since(mark, value))
    xdotool("key", "Escape")
    wait_for("the course dialog to close", lambda: top_window(p, "Курс и скорость") is None)
    xdotool("windowfocus", "--sync", p.window)

    # The statistics: the period read with its value, the rates in a form that reads right.
    item = [a for a in walk(p.app) if a.getRole() == pyatspi.ROLE_MENU_ITEM and
            a.name == "Статистика…"][0]
    item.queryAction().doAction(0)
    stats = wait_for("the statistics", lambda: top_window(p, "Статистика"), timeout=10)
    period = [a for a in walk(stats) if a.getRole() == pyatspi.ROLE_COMBO_BOX][0]
    shown = period.queryText().getText(0, -1)
    check(shown == "30 дней", "the period reads %r" % shown)
    chart = [a for a in walk(stats) if a.name == "Доля ошибок по знакам"][0]
    rates = chart.description
    check(re.fullmatch("%s(; %s)*" % (SPOKEN_RATE, SPOKEN_RATE), rates),
          "the error rates are described as %r" % rates)
    xdotool("windowfocus", "--sync", x_window("Статистика"))
    xdotool("key", "Escape")
    wait_for("the statistics to close", lambda: top_window(p, "Статистика") is None)
    xdotool("windowfocus", "--sync", p.window)


def check_menu_toggles_read_their_state(p, orca):
    # Ctrl+G was switched on at the start; F7's spoken answers are off.
    expected = {"Объявлять принятые группы": "check box checked",
                "Озвучивать группы": "check box not checked"}
    service = [a for a in walk(p.app) if a.getRole() in (pyatspi.ROLE_MENU,
               pyatspi.ROLE_MENU_ITEM) and a.name == "Сервис"][0]
    mark = orca.mark()
    service.queryAction().doAction(0)
    time.sleep(1)
    heard = {}
    for _ in range(20):
        if len(heard) == len(expected):
            break
        # One item at a time, each heard before the next key: Orca skips a menu item whose focus
        # event is already out of date when it comes to it.
        orca.settle()
        xdotool("key", "Down")
        orca.settle()
        for kind, said in orca.output(mark):
            for name in expected:
                if kind == "SPEECH OUTPUT" and said.startswith(name):
                    heard[name] = said
    xdotool("key", "Escape")
    xdotool("key", "Escape")
    for name, state in expected.items():
        check(name in heard and state in heard[name],
              "the toggle %r was read as %r" % (name, heard.get(name)))


# Where the layout puts controls in the client area, whose top-left corner is the text window's.
CLIENT_PLACES = [
    (pyatspi.ROLE_TEXT, "Переданный текст", (0, 0, 544, 197)),
    (pyatspi.ROLE_PUSH_BUTTON, "Старт", (4, 204, 75, 21)),
    (pyatspi.ROLE_PUSH_BUTTON, "Пауза", (80, 204, 75, 21)),
    (pyatspi.ROLE_SPIN_BUTTON, "Количество групп", (156, 204, 53, 21)),
    (pyatspi.ROLE_PUSH_BUTTON, "Выход", (464, 204, 75, 21)),
    (pyatspi.ROLE_PANEL, "Скорость", (4, 230, 96, 125)),
    (pyatspi.ROLE_PANEL, "Уровень", (292, 230, 64, 125)),
    (pyatspi.ROLE_PANEL, "Тест", (400, 230, 139, 125)),
    (pyatspi.ROLE_PUSH_BUTTON, "Файл для теста", (464, 326, 24, 20)),
    (pyatspi.ROLE_STATUS_BAR, "", (0, 356, 544, 19)),
]
CLIENT_WIDTH, CLIENT_HEIGHT = 544, 375


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def x_geometry(window):
    """The X window's place on the screen (inside the frame) and its size, as xwininfo reads
    them (xdotool's getwindowgeometry counts a window manager's frame offset twice)."""
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):"
                             r"\s+(-?\d+)", out, re.M))
    return tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                          "Width", "Height"))


def frame_extents(window):
    out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True).stdout
    numbers = re.findall(r"\d+", out.split("=", 1)[-1]) if "=" in out else []
    check(len(numbers) == 4, "the window manager gave the window no frame: %r" % out)
    return tuple(int(n) for n in numbers)  # left, right, top, bottom


def pixels(shot, x, y, width, height):
    """The colours of a rectangle of a screenshot, row by row, as RRGGBB strings."""
    out = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                          "+repage", "txt:-"], capture_output=True, text=True, check=True).stdout
    return re.findall(r"#([0-9A-Fa-f]{6})", out)


def program_windows(pid):
    """The windows of the program on the window manager's list, which Alt+Tab shows."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True,
                         text=True).stdout
    ids = re.findall(r"0x[0-9a-f]+", out)
    return [w for w in ids if subprocess.run(["xprop", "-id", w, "_NET_WM_PID"],
                                             capture_output=True, text=True).stdout.strip()
            .endswith("= %d" % pid)]


def shown_menu(p):
    """The title of the menu bar's menu that is open, or None."""
    bar = p.find(pyatspi.ROLE_MENU_BAR, "")
    for i in range(bar.childCount):
        item = bar.getChildAtIndex(i)
        for j in range(item.childCount):
            popup = item.getChildAtIndex(j)
            popup.clearCache()
            if popup.getRole() == pyatspi.ROLE_POPUP_MENU and has(popup, pyatspi.STATE_SHOWING):
                return item.name
    return None


def check_menu_bar_in_frame(p, work, name):
    """The menu bar on the screen inside the frame, the client area below it as laid out.
    Returns the menu bar's pixels."""
    x, y, width, height = x_geometry(p.window)
    bar_height = height - CLIENT_HEIGHT
    check(width == CLIENT_WIDTH and 10 < bar_height < 40,
          "%s: the window is %d x %d, not the client area and a menu bar" % (name, width, height))
    check(frame_extents(p.window)[2] > 0, "%s: the window has no title bar" % name)
    # What the accessibility bus tells: the menu bar right above the client area, as wide.
    bar = extents(p.find(pyatspi.ROLE_MENU_BAR, ""))
    text = extents(p.find(pyatspi.ROLE_TEXT, "Переданный текст"))
    check(bar[2:] == (CLIENT_WIDTH, bar_height) and (text[0], text[1]) == (bar[0], bar[1] +
                                                                            bar_height),
          "%s: menu bar at %r, text window at %r" % (name, bar, text))
    for role, control, place in CLIENT_PLACES:
        e = extents(p.find(role, control))
        relative = (e[0] - text[0], e[1] - text[1], e[2], e[3])
        check(relative == place, "%s: %r lies at %r in the client area, not at %r"
              % (name, control, relative, place))
    # What the screen shows there: the menu bar, in the window's colour with its titles' text,
    # not the title bar or the text window.
    shot = os.path.join(work, name + ".png")
    subprocess.run(["import", "-window", "root", shot], check=True)
    face = pixels(shot, x + 2, y + bar_height + 200, 1, 1)[0]  # between text window and buttons
    seen = pixels(shot, x, y, CLIENT_WIDTH, bar_height)
    background = sum(1 for c in seen if c == face)
    dark = sum(1 for c in seen if sum(int(c[i:i + 2], 16) for i in (0, 2, 4)) < 240)
    check(background > len(seen) * 0.8 and dark > 50,
          "%s: the menu bar's place shows %d pixels of the window's colour and %d dark ones of %d"
          " (%s)" % (name, background, dark, len(seen), shot))
    windows = program_windows(p.process.pid)
    check(len(windows) == 1, "%s: the program has %d windows on the task list"
          % (name, len(windows)))
    return seen, (x, y, width, height)


def scenario_wm(program, work):
    p = Program(program, work)
    try:
        first, place = check_menu_bar_in_frame(p, work, "first-start")
        xdotool("windowmove", "--sync", p.window, "100", "60")
        wait_for("the move", lambda: x_geometry(p.window)[:2] != place[:2], timeout=5)
        moved, place = check_menu_bar_in_frame(p, work, "moved")
        check(moved == first, "the menu bar looks different after the move")

        def opens(keys, title):
            xdotool("windowactivate", "--sync", p.window)
            xdotool("key", keys)
            wait_for("%s to open %s" % (keys, title), lambda: shown_menu(p) == title, timeout=5)
            xdotool("key", "Escape")
            wait_for("%s to close" % title, lambda: shown_menu(p) is None, timeout=5)
            xdotool("key", "Escape")

        opens("F10", "Тест")
        subprocess.run(["setxkbmap", "-layout", "ru,us"], check=True)
        for keys, title in [("F10", "Тест"), ("alt+Cyrillic_te", "Тест"),
                            ("alt+Cyrillic_ie", "Сервис"), ("alt+Cyrillic_er", "Справка")]:
            opens(keys, title)
        # F1: the key list, which names the manual.
        xdotool("windowactivate", "--sync", p.window)
        xdotool("key", "F1")
        keys = wait_for("F1 to show the key list", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Клавиши$"], capture_output=True,
            text=True).stdout.split("\n")[0], timeout=5)
        shown = [a.name for a in walk(p.app) if a.getRole() == pyatspi.ROLE_LABEL]
        check(any("man vardoke2" in t and "Ctrl+Q" in t for t in shown),
              "the key list reads %r" % shown)
        xdotool("windowactivate", "--sync", keys)
        xdotool("key", "Return")
        wait_for("the key list to close", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Клавиши$"],
            capture_output=True).returncode != 0, timeout=5)
        # Ctrl+Q, on the key where the Latin layout has Q, ends the program as Exit does.
        frame = frame_extents(p.window)
        xdotool("windowactivate", "--sync", p.window)
        xdotool("key", "ctrl+Cyrillic_shorti")
        try:
            status = p.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("Ctrl+Q did not end the program")
        check(status == 0, "the program ended with status %d" % status)
        with open(p.registry, encoding="ascii") as f:
            text = f.read()
        check(p.stored().get("Speed") == 12, "the settings were not stored: %r" % text)
        record = re.search(r'"WindowPos"=hex:([0-9a-f,]+)', text)
        check(record is not None, "no placement stored: %r" % text)
        fields = [int.from_bytes(bytes.fromhex(record.group(1).replace(",", ""))[i:i + 4],
                                 "little", signed=True) for i in range(0, 20, 4)]
        left, right, top, bottom = frame
        x, y, width, height = place
        expected = [0, y - top, x - left, width + left + right, height + top + bottom]
        check(fields == expected, "placement stored as %r, the frame was %r" % (fields, expected))
    finally:
        p.kill()
        subprocess.run(["setxkbmap", "-layout", "us"])
    print("menu bar inside the frame, %d px high, on a first run and after a move; menus, F1 and"
          " Ctrl+Q from the keyboard" % (place[3] - CLIENT_HEIGHT))


# The keys of a call's characters on the Russian layout, by the Latin character on the key.
RUSSIAN_KEYS = dict(zip(
    "QWERTYUIOPASDFGHJKLZXCVBNM/",
    ["Cyrillic_shorti", "Cyrillic_tse", "Cyrillic_u", "Cyrillic_ka", "Cyrillic_ie",
     "Cyrillic_en", "Cyrillic_ghe", "Cyrillic_sha", "Cyrillic_shcha", "Cyrillic_ze",
     "Cyrillic_ef", "Cyrillic_yeru", "Cyrillic_ve", "Cyrillic_a", "Cyrillic_pe", "Cyrillic_er",
     "Cyrillic_o", "Cyrillic_el", "Cyrillic_de", "Cyrillic_ya", "Cyrillic_che", "Cyrillic_es",
     "Cyrillic_em", "Cyrillic_i", "Cyrillic_te", "Cyrillic_softsign", "period"]))


def key_of(layout, latin):
    """What xdotool presses for the key marked `latin` (a letter, a digit or "/")."""
    if layout == "us":
        return {"/": "slash"}.get(latin, latin.lower())
    return RUSSIAN_KEYS.get(latin, latin)


def check_window_tree(window, title, role, figures):
    """The window's role and title, a name for everything the keyboard reaches, a label (or a
    name) for every combo box, and the figures read as shown."""
    window.clearCache()
    check(window.getRole() == role and window.name == title,
          "%r is a %s named %r" % (title, window.getRoleName(), window.name))
    controls = [a for a in walk(window) if a != window]
    for a in controls:
        if has(a, pyatspi.STATE_FOCUSABLE) and a.getRole() != pyatspi.ROLE_LIST_ITEM and \
                a.getRole() != pyatspi.ROLE_LIST:
            labelled = [r for r in a.getRelationSet()
                        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            check(a.name.strip() != "" or labelled,
                  "%r: a focusable %s has no name" % (title, a.getRoleName()))
        if a.getRole() == pyatspi.ROLE_COMBO_BOX:
            labelled = [r for r in a.getRelationSet()
                        if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            check(labelled, "%r: the combo box %r has no label" % (title, a.name))
    labels = [a.name for a in controls if a.getRole() == pyatspi.ROLE_LABEL]
    for figure in figures:
        check(any(re.fullmatch(figure, name) for name in labels),
              "%r: no label reads %r; the labels read %r" % (title, figure, labels))


def last_announcement(window):
    for a in walk(window):
        if a.getRole() == pyatspi.ROLE_NOTIFICATION and a.childCount > 0:
            line = a.getChildAtIndex(0)
            line.clearCache()
            return line.queryText().getText(0, -1)
    return None


def wait_announced(window, pattern, what, timeout=10.0):
    return wait_for("%s announced as %r (last: %r)" % (what, pattern, last_announcement(window)),
                    lambda: re.fullmatch(pattern, last_announcement(window) or ""), timeout)


def character_playing(reaction):
    """Whether the reaction window has sent a character and waits for its key."""
    for a in walk(reaction):
        if a.getRole() == pyatspi.ROLE_LABEL:
            a.clearCache()
            if a.name == "…":
                return True
    return False


def scenario_windows(program, work):
    # The Latin letters as the test type, so that the reaction window drills them.
    p = Program(program, work, settings={"Speed": 30, "Test": 1})
    try:
        for layout in ["us", "ru"]:
            subprocess.run(["setxkbmap", "-layout", layout], check=True)
            ctrl = (lambda latin: "ctrl+" + key_of(layout, latin.upper()))

            def open_window(letter, title):
                xdotool("windowfocus", "--sync", p.window)
                xdotool("key", ctrl(letter))
                window = wait_for("%s to open %r in the %s layout" % (ctrl(letter), title, layout),
                                  lambda: top_window(p, title), timeout=10)
                xdotool("windowfocus", "--sync", xdotool("search", "--onlyvisible", "--name",
                                                         "^%s$" % title).split("\n")[0])
                return window

            def closes(title):
                xdotool("key", "Escape")
                wait_for("Escape to close %r" % title, lambda: top_window(p, title) is None, 10)

            # The callsign run: a call typed on its keys in either layout is the Latin call.
            run = open_window("l", "Позывные")
            check_window_tree(run, "Позывные", pyatspi.ROLE_FRAME,
                              [r"Позывной 0 из 50", r"Скорость 30 wpm", r"Очки 0"])
            repeat = [a for a in walk(run) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                      a.name == "Повторить позывной"][0]
            copy = [a for a in walk(run) if a.getRole() == pyatspi.ROLE_TEXT and
                    a.name == "Принятый позывной"][0]

            def sounded():
                repeat.clearCache()
                return has(repeat, pyatspi.STATE_ENABLED)

            xdotool("key", "F5")
            wait_announced(run, r"Позывные: 50 позывных\. Скорость 30 wpm\.", "F5")
            wait_for("the first call to sound", sounded)
            xdotool("key", "F6")
            wait_for("F6 to play the call again", lambda: not sounded(), timeout=5)
            wait_for("the call to sound again", sounded)
            typed = "UA3ABC/P"
            xdotool("key", "--delay", "30", *[key_of(layout, c) for c in typed])
            wait_for("the copy to read %r in the %s layout" % (typed, layout),
                     lambda: copy.queryText().getText(0, -1) == typed, timeout=5)
            xdotool("key", "Return")
            wait_announced(run, r"Неверно: \S( \S)*\.", "the wrong call")
            check_window_tree(run, "Позывные", pyatspi.ROLE_FRAME,
                              [r"Позывной 2 из 50", r"Скорость 28 wpm", r"Очки 0",
                               r"\S+ — принято «UA3ABC/P», ошибок: \d+"])
            closes("Позывные")

            # The reaction window: a character answered by its key in either layout.
            reaction = open_window("r", "Мгновенное узнавание")
            check_window_tree(reaction, "Мгновенное узнавание", pyatspi.ROLE_FRAME, [])
            xdotool("key", "F5")
            wait_for("the first character", lambda: character_playing(reaction), timeout=10)
            xdotool("key", key_of(layout, "K"))
            wait_announced(reaction, r"(K — \d+ мс|Неверно: [A-Z], нажато K)(\. .*)?",
                           "the answer K")
            check_window_tree(reaction, "Мгновенное узнавание", pyatspi.ROLE_FRAME,
                              [r"(K — \d+ мс|Неверно: [A-Z], нажато K)",
                               r"Ответов: 1, верно: [01]\..*"])
            xdotool("key", "F5")
            wait_announced(reaction, r"Остановлено\. Ответов: 1, верно: [01]\.", "F5 again")
            closes("Мгновенное узнавание")

            # The band dialog: Space on the first control, Escape leaves the band as it was.
            band = open_window("e", "Эфир")
            check_window_tree(band, "Эфир", pyatspi.ROLE_DIALOG, [])
            on = [a for a in walk(band) if a.getRole() == pyatspi.ROLE_CHECK_BOX and
                  a.name == "Слушать тесты через эфир"][0]
            wait_for("the focus on the band's switch", lambda: (on.clearCache(), has(
                on, pyatspi.STATE_FOCUSED))[1], timeout=5)
            xdotool("key", "space")
            wait_for("Space to turn the band on", lambda: (on.clearCache(), has(
                on, pyatspi.STATE_CHECKED))[1], timeout=5)
            closes("Эфир")
            title = xdotool("getwindowname", p.window)
            check(" - SNR " not in title and " - band" not in title,
                  "Escape kept the band: the caption reads %r" % title)
        p.exit()
    finally:
        p.kill()
        subprocess.run(["setxkbmap", "-layout", "us"])
    print("the callsign run, reaction and band windows named and read; each opened and worked "
          "from the keyboard in the US layout and in the Russian layout alone")


def scenario_orca_windows(program, work):
    orca = Orca(work)
    p = Program(program, work, settings={"Speed": 30, "Test": 1})
    try:
        def expect(key, text, timeout=ORCA_WAIT):
            mark = orca.mark()
            if key:
                xdotool("key", key)
            wait_for("Orca to speak %r" % text, lambda: orca.said_since(mark, text), timeout)
            wait_for("Orca to braille %r" % text, lambda: orca.brailled_since(mark, text), ORCA_WAIT)

        def open_window(key, title):
            xdotool("windowfocus", "--sync", p.window)
            xdotool("key", key)
            window = wait_for("%s to open %r" % (key, title), lambda: top_window(p, title), 10)
            xdotool("windowfocus", "--sync", xdotool("search", "--onlyvisible", "--name",
                                                     "^%s$" % title).split("\n")[0])
            return window

        mark = orca.mark()
        run = open_window("ctrl+l", "Позывные")
        wait_for("Orca to speak the run window and its focus", lambda: orca.said_since(
            mark, "Позывные frame") and orca.said_since(mark, "Начать push button"), timeout=10)
        repeat = [a for a in walk(run) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                  a.name == "Повторить позывной"][0]
        expect("F5", "Позывные: 50 позывных. Скорость 30 wpm.")
        wait_for("the first call to sound", lambda: (repeat.clearCache(), has(
            repeat, pyatspi.STATE_ENABLED))[1])
        xdotool("type", "--delay", "20", "ua3abc")
        mark = orca.mark()
        expect("Return", "Неверно: ")
        # Said once, as it is: not after the word "notification", nor with the window read again.
        wait_for("the next call to sound", lambda: (repeat.clearCache(), has(
            repeat, pyatspi.STATE_ENABLED))[1])
        said = [text for kind, text in orca.output(mark) if kind == "SPEECH OUTPUT"]
        check("notification." not in said and not any("Позывные" in text for text in said) and
              len([text for text in said if "Неверно: " in text]) == 1,
              "Orca said, for the call answered: %r" % said)
        xdotool("key", "Escape")
        wait_for("the run window to close", lambda: top_window(p, "Позывные") is None)

        # The reaction window is read as a window; its state is told when it stops. (The answer
        # by key is checked in the windows scenario: under Orca a key reaches the window only once
        # Orca has let it pass, late on a loaded machine.)
        mark = orca.mark()
        reaction = open_window("ctrl+r", "Мгновенное узнавание")
        wait_for("Orca to speak the reaction window",
                 lambda: orca.said_since(mark, "Мгновенное узнавание frame"), timeout=10)
        xdotool("key", "F5")
        wait_for("the first character", lambda: character_playing(reaction), timeout=10)
        expect("F5", "Остановлено. Ответов: ")
        xdotool("key", "Escape")
        check(p.process.poll() is None, "the program ended")
        xdotool("windowfocus", "--sync", p.window)
        p.exit()
    finally:
        p.kill()
        orca.stop()
    print("Orca spoke and brailled the run window, the start of a run, a wrong call's result "
          "once, and the reaction window and its stop")


def main():
    scenario, program, work = sys.argv[1:4]
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    try:
        wait_for("the accessibility bus", lambda: pyatspi.Registry.getDesktop(0) is not None)
        {"tree": scenario_tree, "keys": scenario_keys, "orca": scenario_orca,
         "wm": scenario_wm, "windows": scenario_windows,
         "orca-windows": scenario_orca_windows}[scenario](program, work)
    except Failure as failure:
        subprocess.run(["import", "-window", "root", os.path.join(work, "failure.png")])
        print("FAIL: %s" % failure, file=sys.stderr)
        return 1
    finally:
        launcher.terminate()
    return 0


if __name__ == "__main__":
    sys.exit(main())
