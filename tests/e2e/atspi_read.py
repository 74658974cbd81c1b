#!/usr/bin/python3
"""atspi_read.py WHAT [ARG]: reads the trainer's windows as a screen reader does (AT-SPI).

  status           the main window's status bar text
  echo             the text window's text (the read-only text of the main window)
  text NAME        the text of the text field whose accessible name is NAME
  ready            exits 0 once the trainer's application is on the bus
Prints the answer; exits 1 when it is not there (yet).
"""
import sys

import pyatspi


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
    what = sys.argv[1]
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
        if what == "text" and node.name == sys.argv[2] and role == "text":
            print(text_of(node))
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
