#!/usr/bin/python3
# Fails (exit 1) when a text the page can show has a character none of its fonts draws, naming the
# file, line, text and character; otherwise says how many texts it checked.
#   check-glyphs.py LIST_FILE FONT...   LIST_FILE: the page's source and text files, one a line
import sys

from fontTools.ttLib import TTFont

import page_texts

# Line breaks, tabs and the like are laid out, not drawn.
_LAID_OUT = set("\n\r\t")


def covered(fonts):
    chars = set()
    for path in fonts:
        font = TTFont(path, fontNumber=0, lazy=True)
        chars.update(chr(c) for c in font.getBestCmap())
    return chars


def missing(sources, fonts):
    """(path, line, text, char) for each shown character no font has."""
    have = covered(fonts) | _LAID_OUT
    found = []
    for path in sources:
        for line, text in page_texts.texts(path):
            for c in sorted(set(text) - have):
                found.append((path, line, text, c))
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: check-glyphs.py LIST_FILE FONT...")
    sources = page_texts.read_list(sys.argv[1])
    found = missing(sources, sys.argv[2:])
    for path, line, text, c in found:
        print(f'{path}:{line}: "{text.strip()[:60]}" shows {c!r} (U+{ord(c):04X}), which the page\'s fonts lack',
              file=sys.stderr)
    if found:
        sys.exit(f"{len(found)} character(s) the page shows are missing from its fonts: use others, or a font that has them")
    print(f"every character of {len(sources)} files' texts is in the page's fonts")


if __name__ == "__main__":
    main()
