#!/usr/bin/python3
# Stages the native build's resources for the page: every file but the fonts goes to the package
# folder; each font is cut down (fonttools) to the characters the page can show, for separate download.
#   stage-resources.py TEXT_LIST RESOURCES PACKAGE_DIR FONT_DIR
# TEXT_LIST names the files whose texts the page shows (its sources, the content), one a line.
import os
import shutil
import subprocess
import sys

import page_texts


def characters(list_file):
    """Printable ASCII, CJK punctuation, and every other character the listed files' texts hold."""
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update("，。！？、：；（）《》“”‘’·—…")
    for path in page_texts.read_list(list_file):
        try:
            for _, text in page_texts.texts(path):
                chars.update(c for c in text if ord(c) >= 0x80)
        except UnicodeDecodeError:
            continue  # binary files show no text
    return "".join(sorted(chars))


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: stage-resources.py TEXT_LIST RESOURCES PACKAGE_DIR FONT_DIR")
    text_list, resources, package, fonts = sys.argv[1:]
    if not os.path.isdir(resources):
        sys.exit(f"no resources at {resources}: build the native tree's resources first")
    shutil.rmtree(package, ignore_errors=True)
    os.makedirs(fonts, exist_ok=True)
    text_file = os.path.join(fonts, "characters.txt")
    with open(text_file, "w", encoding="utf-8") as f:
        f.write(characters(text_list))
    for root, dirs, files in os.walk(resources):
        rel = os.path.relpath(root, resources)
        os.makedirs(os.path.join(package, rel), exist_ok=True)
        for name in files:
            src = os.path.join(root, name)
            if name.endswith((".ttf", ".ttc", ".otf")):
                # The fonts are collections: face 0 is the one the desktop opens.
                subprocess.run([sys.executable, "-m", "fontTools.subset", src, "--font-number=0", f"--text-file={text_file}",
                                "--layout-features=*", f"--output-file={os.path.join(fonts, name)}"], check=True)
            else:
                shutil.copy2(src, os.path.join(package, rel, name))


if __name__ == "__main__":
    main()
