#!/usr/bin/python3
"""russian_literals_test.py SOURCE_DIR: every Russian text literal of the window's sources goes
to the screen through the translation system. A literal with Cyrillic in it must be an argument
of tr(), QCoreApplication::translate(), QT_TR_NOOP(), QT_TRANSLATE_NOOP() or EngineText(), or be
one of the few texts that stay as they are in every language (a language naming itself).
Complements the offscreen walk of the English interface, which reaches only what it opens."""

import pathlib
import re
import sys

TRANSLATING = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3",
               "EngineText"}
SAME_IN_EVERY_LANGUAGE = {"Русский"}
CYRILLIC = re.compile("[\u0400-\u04FF]")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def literals(text):
    """Yields (line, literal, enclosing call) for each string literal outside comments."""
    calls = []  # the callee of each open parenthesis, innermost last
    last_word = None
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c in "\"'":
            start_line, j = line, i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            literal = text[i + 1:j]
            line += literal.count("\n")
            if c == '"':
                yield start_line, literal, calls[-1] if calls else None
            i = j + 1
        elif c == "(":
            calls.append(last_word)
            last_word = None
            i += 1
        elif c == ")":
            if calls:
                calls.pop()
            last_word = None
            i += 1
        else:
            m = IDENTIFIER.match(text, i)
            if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
                last_word = m.group(0)
                i = m.end()
            else:
                if not c.isspace() and c != ":":
                    last_word = None
                i += 1


def main():
    app = pathlib.Path(sys.argv[1]) / "src" / "app"
    found = []
    for path in sorted(list(app.glob("*.cpp")) + list(app.glob("*.h"))):
        for line, literal, call in literals(path.read_text(encoding="utf-8")):
            if CYRILLIC.search(literal) and call not in TRANSLATING and \
                    literal not in SAME_IN_EVERY_LANGUAGE:
                found.append(f"{path.name}:{line}: \"{literal}\" (in {call or 'no call'}())")
    if found:
        print("FAIL: Russian texts that never reach the translation system:", file=sys.stderr)
        print("\n".join(found), file=sys.stderr)
        return 1
    print(f"every Russian literal of {app} goes through the translation system")
    return 0


if __name__ == "__main__":
    sys.exit(main())
