# The texts the page can show, read from its sources: the string literals of C++ and JavaScript
# (comments left out) and an HTML file's text; used to cut the fonts down and to check them.


def _literals_c_like(text, javascript):
    """Yields (line, literal) for each string literal of C++ or JavaScript source `text`."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif not javascript and c == "R" and text.startswith('"', i + 1) and (i == 0 or not text[i - 1].isalnum()):
            # Raw string: R"delim( ... )delim"
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end
            yield line, text[open_paren + 1:end]
            line += text.count("\n", i, end)
            i = end + len(delim) + 2
        elif c in "\"'" or (javascript and c == "`"):
            start, i = i + 1, i + 1
            while i < n and text[i] != c and (c == "`" or text[i] != "\n"):
                i += 2 if text[i] == "\\" else 1
            yield line, text[start:i]
            line += text.count("\n", start, i)
            i += 1
        else:
            i += 1


def _text_html(text):
    """Yields (line, text) for every line of an HTML file outside its comments."""
    out, i = [], 0
    while True:
        start = text.find("<!--", i)
        out.append(text[i:] if start < 0 else text[i:start])
        if start < 0:
            break
        end = text.find("-->", start)
        out.append("\n" * text.count("\n", start, end if end >= 0 else len(text)))
        if end < 0:
            break
        i = end + 3
    for number, line in enumerate("".join(out).split("\n"), 1):
        yield number, line


def texts(path):
    """(line, text) of everything `path` can put on screen: its literals, or its text when not code."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if path.endswith((".cpp", ".h", ".cc", ".hpp")):
        return list(_literals_c_like(text, javascript=False))
    if path.endswith(".js"):
        return list(_literals_c_like(text, javascript=True))
    if path.endswith((".html", ".htm")):
        return list(_text_html(text))
    return list(enumerate(text.split("\n"), 1))


def read_list(list_file):
    """The paths listed in `list_file`, one a line."""
    with open(list_file, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]
