#!/usr/bin/env python3
"""Builds the symbol picker's catalogue data/symbols.dat from the table
data/symbols/symbols.txt (see the table's header for its format).

    python3 scripts/make_symbols.py            # rewrites data/symbols.dat
    python3 scripts/make_symbols.py --check    # fails when data/symbols.dat is out of date

The catalogue is JSON in UTF-8: {"符号": {title: {key: {"name", "value", "xIndex",
"yIndex"}}}}, categories and symbols in table order, every member a string. The program
reads every backslash-u-hex4 sequence of the file as one UTF-16 code unit before parsing,
so the file must not hold such a sequence except as an intended escape: the script refuses
to write one.
"""
import json
import os
import re
import sys

COLUMNS = 12
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "data", "symbols", "symbols.txt")
OUTPUT = os.path.join(ROOT, "data", "symbols.dat")


def fail(line_no, message):
    sys.exit(f"{TABLE}:{line_no}: {message}")


def read_table():
    categories = []  # (title, [(key, entry)])
    keys = set()
    column = row = 0
    code = None
    with open(TABLE, encoding="utf-8") as table:
        for line_no, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("# ") or line == "#":
                continue
            if line.startswith("[") and "\t" not in line:
                match = re.fullmatch(r"\[(.+)\] ([a-z]+)", line)
                if not match:
                    fail(line_no, "a category line is '[title] code'")
                title, code = match.groups()
                if any(title == t for t, _ in categories):
                    fail(line_no, f"category {title} appears twice")
                categories.append((title, []))
                column = row = 0
                continue
            if not categories:
                fail(line_no, "a symbol before the first category")
            if line == "-":
                if column:
                    column, row = 0, row + 1
                continue
            parts = line.split("\t")
            if len(parts) != 2 or not parts[0] or not parts[1].strip():
                fail(line_no, "a symbol line is 'symbol<TAB>name'")
            value, name = parts[0], parts[1].strip()
            key = code + "-" + "-".join(f"{ord(ch):04X}" for ch in value)
            if key in keys:
                fail(line_no, f"{value} appears twice in its category")
            keys.add(key)
            categories[-1][1].append(
                (key, {"name": name, "value": value, "xIndex": str(column), "yIndex": str(row)}))
            column += 1
            if column == COLUMNS:
                column, row = 0, row + 1
    return categories


def render(categories):
    document = {"符号": {title: dict(symbols) for title, symbols in categories}}
    text = json.dumps(document, ensure_ascii=False, indent=1) + "\n"
    if re.search(r"\\u[0-9A-Fa-f]{4}", text):
        sys.exit("the catalogue would hold a backslash-u sequence, which the program reads as "
                 "an escape")
    return text


def main():
    categories = read_table()
    text = render(categories)
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, encoding="utf-8") as current:
            if current.read() != text:
                sys.exit(f"{OUTPUT} is out of date: run scripts/make_symbols.py")
        return
    with open(OUTPUT, "w", encoding="utf-8") as out:
        out.write(text)
    total = sum(len(symbols) for _, symbols in categories)
    for title, symbols in categories:
        print(f"{title}: {len(symbols)}")
    print(f"{len(categories)} categories, {total} symbols -> {OUTPUT}")


if __name__ == "__main__":
    main()
