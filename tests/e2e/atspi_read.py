#!/usr/bin/python3
"""atspi_read.py [--within MS] WHAT [ARG]: reads the trainer's windows as a screen reader does.

  status           the main window's status bar text
  echo             the text window's text (the read-only text of the main window)
  text NAME        the text of the text field whose accessible name is NAME
  dialog TITLE     the texts of the labels of the message box titled TITLE, one a line
  button NAME      "enabled" or "disabled": the push button whose accessible name is NAME
  label KEY        the name of the label described as KEY, or else of the first label whose
                   name is KEY and a space and more (a figure read with its word: "Очки 20")
  announced TITLE  what the window titled TITLE last gave the screen reader to announce
  ready            exits 0 once the trainer's application is on the bus
Prints the answer; exits 1 when it is not there (yet). With --within, a trainer that takes
longer than MS milliseconds to answer any one question makes the read fail (exit 2), as a
screen reader would find a window that does not answer.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def trainer():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name in ("vardoke2", "Vardoke2"):
            return app
    return None


def text_of(node):
    t = node.queryText()
    return t.getText(0, -1)


def main():
    args = sys.argv[1:]
    if args[:1] == ["--within"]:
        limit = int(args[1])
        Atspi.set_timeout(limit, limit)
        args = args[2:]
    what = args[0]
    try:
        return read(what, args[1:])
    except Exception as error:  # a question that was not answered in time, or at all
        print(f"atspi_read.py: {error}", file=sys.stderr)
        return 2


def read(what, rest):
    app = trainer()
    if app is None:
        return 1
    if what == "ready":
        return 0
    for node in walk(app):
        role = node.getRoleName()
        if what == "status" and role == "status bar":
            print(node.name)
            return 0
        if what == "echo" and role == "text" and node.parent is not None:
            window = node
            while window.parent is not None and window.parent.getRoleName() != "application":
                window = window.parent
            if window.name.startswith("Vardoke2 - ") and not node.getState().contains(
                    pyatspi.STATE_EDITABLE):
                print(text_of(node))
                return 0
        if what == "text" and node.name == rest[0] and role == "text":
            print(text_of(node))
            return 0
        if what == "dialog" and role in ("alert", "dialog") and node.name == rest[0]:
            for part in walk(node):
                if part.getRoleName() == "label" and part.name:
                    print(part.name.replace("\r\n", "\n"))
            return 0
        if what == "label" and role == "label" and (
                node.description == rest[0] or node.name.startswith(rest[0] + " ")):
            print(node.name)
            return 0
        if what == "announced" and role in ("dialog", "frame") and node.name == rest[0]:
            for part in walk(node):
                if part.getRoleName() == "notification" and part.childCount > 0:
                    print(text_of(part.getChildAtIndex(0)))
                    return 0
            return 1
        if what == "button" and role == "push button" and node.name == rest[0]:
            print("enabled" if node.getState().contains(pyatspi.STATE_ENABLED) else "disabled")
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
