#!/usr/bin/env python3
"""Doxygen's input filter for the public headers (INPUT_FILTER in Doxyfile.in).

The headers are commented in plain C and C++ comments, as a reader of the header wants
them; this filter hands Doxygen the same text with those comments made documentation
comments, so that the API reference is the headers' own words:

- a comment on lines of its own, directly above a declaration, documents it (`///`,
  `/**`); one followed by an empty line is a remark, and one above a declaration with a
  comment of its own heads a group: both stay plain comments;
- a comment after a declaration, and the lines of comment that continue it in the same
  column, document that declaration (`///<`, `/**<`);
- the comment that opens the file documents the class the header is named after, or
  else the file itself;
- in comment text, the characters Doxygen would read as commands, tags or links
  (\\ @ < > & # % $) stand for themselves, except within `code spans`.

Line numbers stay those of the header, so Doxygen's messages point at the header's lines.
Usage: doxygen-filter.py HEADER   (writes the filtered text to standard output)
"""
import os
import re
import sys

SPECIAL = re.compile(r"([\\@<>&#%$])")


def escape(text):
    """Comment text with Doxygen's special characters escaped outside `code spans`."""
    parts = text.split("`")
    for i in range(0, len(parts), 2):   # even parts lie outside code spans
        parts[i] = SPECIAL.sub(r"\\\1", parts[i])
    return "`".join(parts)


def comment_start(line):
    """(column, marker) of the first comment outside string and character literals, or
    (None, None)."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i) or line.startswith("/*", i):
            return i, line[i:i + 2]
        i += 1
    return None, None


def documents_code(code):
    """Whether the code before a trailing comment declares something it may document."""
    stripped = code.strip()
    if stripped.startswith("#"):
        return stripped.startswith("#define")
    return re.search(r"[A-Za-z_]", stripped) is not None and not stripped.startswith("}")


def documented_below(lines, i):
    """Whether a comment that ends above line `i` documents the declaration there: one
    follows at once and carries no comment of its own after it (a comment above such a
    declaration heads a group of them)."""
    if i >= len(lines) or not lines[i].strip():
        return False
    column, _ = comment_start(lines[i])
    return column is None or not lines[i][:column].strip() or not documents_code(lines[i][:column])


def subject(lines, name):
    """The Doxygen command that gives the opening comment its subject: the class the
    header is named after, qualified by the namespaces around it, or else the file."""
    text = "".join(lines)
    if re.search(r"\b(class|struct)\s+(\w+\s+)?%s\s*(final\s*)?[:{]" % re.escape(name), text):
        namespaces = re.findall(r"^\s*namespace\s+(\w+)\s*\{", text, re.M)
        return "\\class " + "::".join(namespaces + [name])
    return "\\file"


def filter_header(lines, name):
    out = list(lines)
    n = len(lines)

    # The opening comment: the first lines of the file, up to the first that is not one.
    first_code = 0
    if n and lines[0].lstrip().startswith("/*"):
        while first_code < n and "*/" not in lines[first_code]:
            first_code += 1
        last = first_code - 1 if lines[first_code].strip() == "*/" else first_code
        first_code += 1
    else:
        while first_code < n and lines[first_code].lstrip().startswith("//"):
            first_code += 1
        last = first_code - 1
    if first_code:
        for i in range(first_code):
            out[i] = convert_opening(lines[i], i == 0)
        out[last] = out[last].rstrip("\n") + " " + subject(lines, name) + "\n"

    in_block = False        # inside a /* */ comment that began on an earlier line
    trailing_column = None  # column of the trailing // comment a next line may continue
    i = first_code
    while i < n:
        line = lines[i]
        if in_block:
            end = line.find("*/")
            out[i] = escape_block_line(line if end < 0 else line[:end]) + ("" if end < 0 else line[end:])
            in_block = end < 0
            i += 1
            continue
        column, marker = comment_start(line)
        if column is None:
            trailing_column = None
            i += 1
            continue
        code, comment = line[:column], line[column + 2:]
        whole_line = code.strip() == ""
        if marker == "//" and comment.startswith(("/", "!")):
            trailing_column = None
            i += 1
            continue
        if marker == "//" and whole_line and column == trailing_column:
            out[i] = code + "///<" + escape(comment)          # continues a trailing comment
            i += 1
            continue
        trailing_column = None
        if marker == "//" and whole_line:
            # A run of comment lines documents what follows it directly.
            end = i
            while end < n and lines[end].lstrip().startswith("//"):
                end += 1
            if documented_below(lines, end):
                for j in range(i, end):
                    col = lines[j].index("//")
                    out[j] = lines[j][:col] + "///" + escape(lines[j][col + 2:])
            i = end
            continue
        if marker == "//":
            if documents_code(code):
                out[i] = code + "///<" + escape(comment)
                trailing_column = column
            i += 1
            continue
        # A /* */ comment, on its own lines or after a declaration.
        close = comment.find("*/")
        body, rest = (comment, "") if close < 0 else (comment[:close], comment[close:])
        if comment.startswith(("*", "!")):
            pass
        elif whole_line and (close < 0 or documented_below(lines, i + 1)):
            out[i] = code + "/**" + escape_block_line(body) + rest
        elif documents_code(code):
            out[i] = code + "/**<" + escape_block_line(body) + rest
        in_block = close < 0
        i += 1
    return out


def escape_block_line(text):
    """A line of a /* */ comment: its leading " * " kept, the rest escaped."""
    match = re.match(r"(\s*\*(?!/)\s?)?(.*)", text, re.S)
    return (match.group(1) or "") + escape(match.group(2))


def convert_opening(line, first):
    stripped = line.lstrip()
    indent = line[:len(line) - len(stripped)]
    if stripped.startswith("//"):
        return indent + "///" + escape(stripped[2:])
    if first:
        close = stripped.find("*/")
        body = stripped[2:] if close < 0 else stripped[2:close]
        return indent + "/**" + escape_block_line(body) + ("" if close < 0 else stripped[close:])
    close = line.find("*/")
    return escape_block_line(line if close < 0 else line[:close]) + ("" if close < 0 else line[close:])


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8") as header:
        lines = header.readlines()
    name = os.path.splitext(os.path.basename(path))[0]
    sys.stdout.write("".join(filter_header(lines, name)))


if __name__ == "__main__":
    main()
