#!/usr/bin/python3
"""Derives the frequency-ranked word lists words-en.txt and words-ru.txt.

English: the World English Bible (public domain; Debian package sword-text-web, read with
mod2imp from libsword-utils) and The Devil's Dictionary by Ambrose Bierce, 1911 (public
domain; Debian package dict-devil). Each text's counts are turned into shares of its own
words and the two shares averaged, so that the larger text does not drown the other.
A word is kept when the SCOWL list of Debian's wamerican package has it in lower case.

Russian: the fortune files of Debian's fortunes-ru package (GPL-2+), quotations and jokes
in today's Russian. "ё" is counted as "е": the Morse table has no code for "Ё".

In both languages a word is counted only in its lower-case spelling; one that is written
with a capital more often than not (a name) is dropped, "I" excepted. Words with letters
the Morse table cannot sound (apostrophes, hyphens) are split off or dropped; obscene words
are dropped by their roots (STOP_ROOTS below).

Run: python3 derive_words.py /path/to/web.imp /usr/share/dictd/devil.dict.dz \
     /usr/share/games/fortunes/ru  (writes both lists beside this script)
"""
import collections
import gzip
import os
import re
import sys

TOP = 1500
HERE = os.path.dirname(os.path.abspath(__file__))


def count(text, letters):
    """Lower-case counts and capitalised counts of the words of `text`."""
    lower = collections.Counter()
    capital = collections.Counter()
    for token in re.findall(r"[%s]+(?:['’-][%s]+)*" % (letters, letters), text):
        if "'" in token or "’" in token or "-" in token:
            continue
        folded = token.lower().replace("ё", "е")
        if token[0].isupper() and not token.isupper() or token.isupper() and len(token) == 1:
            capital[folded] += 1
        elif token.islower():
            lower[folded] += 1
    return lower, capital


def shares(lower, capital, keep):
    total = sum(lower.values()) or 1
    return {w: n / total for w, n in lower.items()
            if keep(w) and n >= capital.get(w, 0)}


def write(path, header, ranked):
    with open(path, "w", encoding="utf-8") as out:
        for line in header:
            out.write("# " + line + "\n" if line else "#\n")
        for word, share in ranked:
            out.write("%s\t%d\n" % (word, round(share * 1e6)))


def english(web_imp, devil_dz):
    with open(web_imp, encoding="utf-8") as f:
        web = re.sub(r"<[^>]*>|^\$\$\$.*$", " ", f.read(), flags=re.M)
    with gzip.open(devil_dz, "rt", encoding="latin-1") as f:
        devil = f.read()
    with open("/usr/share/dict/american-english", encoding="utf-8") as f:
        scowl = {w.strip() for w in f if w.strip().isascii() and w.strip().islower()}
    scowl |= {"a", "i"}
    keep = lambda w: w in scowl and re.fullmatch(r"[a-z]+", w) and (len(w) > 1 or w in "ai")
    parts = []
    for text in (web, devil):
        lower, capital = count(text, "A-Za-z")
        lower["i"] += capital.pop("i", 0)
        parts.append(shares(lower, capital, keep))
    mixed = collections.Counter()
    for part in parts:
        for w, s in part.items():
            mixed[w] += s / len(parts)
    ranked = sorted(mixed.items(), key=lambda ws: (-ws[1], ws[0]))[:TOP]
    write(os.path.join(HERE, "words-en.txt"), [
        "The %d most common English words, most common first: a word, a tab, its share" % TOP,
        "of the words of the texts below in millionths.",
        "Source: word counts computed by derive_words.py (beside this file) from two",
        "public-domain texts: the World English Bible (Debian package sword-text-web) and",
        "The Devil's Dictionary by Ambrose Bierce, 1911 (Debian package dict-devil), each",
        "text's shares averaged; words checked against SCOWL (Debian package wamerican).",
        "Licence: GPL-3+ (this list); the texts counted are in the public domain.",
        "",
    ], ranked)


STOP_ROOTS = ("хуй", "хуе", "хуя", "хул", "пизд", "еба", "ебл", "ебу", "ебн", "ебё", "бля", "сука",
              "суки", "сучк", "жоп", "мудак", "мудил", "пидор", "пидар", "говн", "дерьм", "залуп",
              "шлюх", "сран", "хрен", "херн")
INNER_ROOTS = ("пизд", "хуй", "хуе", "ебат", "ебан", "ебал", "бляд")


def russian(folder):
    text = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if "." in name or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            # Without the lines that name a quotation's author.
            text.append(re.sub(r"^\s*--.*$", " ", f.read(), flags=re.M))
    lower, capital = count("\n".join(text), "А-Яа-яЁё")
    stop = lambda w: w.startswith(STOP_ROOTS) or any(r in w for r in INNER_ROOTS)
    keep = lambda w: re.fullmatch(r"[а-я]+", w) and not stop(w) and (len(w) > 1 or w in "авиксяуо")
    ranked = sorted(shares(lower, capital, keep).items(), key=lambda ws: (-ws[1], ws[0]))[:TOP]
    write(os.path.join(HERE, "words-ru.txt"), [
        "The %d most common Russian words, most common first: a word, a tab, its share" % TOP,
        "of the words of the texts below in millionths; \"ё\" written as \"е\".",
        "Source: word counts computed by derive_words.py (beside this file) from the",
        "fortune files of Debian's fortunes-ru package (fortune-mod-ru, 2003 Pavel",
        "Maryanov, GPL-2+).",
        "Licence: GPL-2+ (a work derived from fortune-mod-ru).",
        "",
    ], ranked)


if __name__ == "__main__":
    english(sys.argv[1], sys.argv[2])
    russian(sys.argv[3])
