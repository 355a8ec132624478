#!/usr/bin/python3
"""Checks the HTML export files: valid HTML5 and readable as data tables.

usage: check_html.py FILE...

Each file is parsed by html5lib in strict mode, which stops at the first error
of the HTML5 parsing rules (a missing doctype, a stray or unclosed tag, a bare
"<" or an unknown character reference, a duplicate attribute, a cell outside a
table). The parser does not judge how a table reads, so the tree is then
checked for what a screen reader needs: a language, a charset and a title; only
tables in the body, each with its caption first, one header row of
<th scope="col">, rows that fill exactly the columns (colspan and rowspan
counted), header cells never empty, cells holding text only, no layout
attributes.

Prints one line per file; exits 0 when every file passes, 1 when one fails,
2 when html5lib is not installed (scripts/setup.sh installs python3-html5lib).
"""

import sys

try:
    import html5lib
except ImportError:
    print("check_html.py: html5lib is missing (Debian package python3-html5lib)")
    sys.exit(2)

LAYOUT_ATTRIBUTES = {"align", "valign", "width", "height", "border", "bgcolor",
                     "cellpadding", "cellspacing", "style", "summary"}
CELL_ATTRIBUTES = {"scope", "colspan", "rowspan", "class"}


class Invalid(Exception):
    pass


def text_of(element):
    return "".join(element.itertext())


def blank(text):
    return text is None or text.strip() == ""


def children(element, tag=None):
    return [c for c in element if isinstance(c.tag, str) and (tag is None or c.tag == tag)]


def no_loose_text(element, where):
    """Text directly inside a table part would be moved out of the table."""
    if not blank(element.text):
        raise Invalid(f"text directly in {where}: {element.text.strip()!r}")
    for child in element:
        if not blank(child.tail):
            raise Invalid(f"text directly in {where}: {child.tail.strip()!r}")


def span(cell, name):
    value = cell.get(name, "1")
    if not value.isdigit() or int(value) < 1:
        raise Invalid(f"{name}={value!r}")
    return int(value)


def check_cell(cell, where):
    for name in cell.attrib:
        if name not in CELL_ATTRIBUTES:
            raise Invalid(f"{where}: attribute {name}")
    if children(cell):
        raise Invalid(f"{where}: markup inside a cell: <{children(cell)[0].tag}>")
    if cell.tag == "th" and blank(text_of(cell)):
        raise Invalid(f"{where}: an empty header cell")


def check_table(table, number):
    name = f"table {number}"
    no_loose_text(table, name)
    parts = children(table)
    if not parts or parts[0].tag != "caption" or blank(text_of(parts[0])):
        raise Invalid(f"{name}: no caption first")
    name = f"table \u300c{text_of(parts[0]).strip()}\u300d"
    if [p.tag for p in parts[1:3]] != ["thead", "tbody"] or len(parts) != 3:
        raise Invalid(f"{name}: parts {[p.tag for p in parts]}, not caption, thead, tbody")
    thead, tbody = parts[1], parts[2]
    for part in (thead, tbody):
        no_loose_text(part, name + " " + part.tag)
    head_rows = children(thead)
    if len(head_rows) != 1 or head_rows[0].tag != "tr":
        raise Invalid(f"{name}: the head is not one row")
    no_loose_text(head_rows[0], name + " header row")
    heads = children(head_rows[0])
    if not heads:
        raise Invalid(f"{name}: no column headers")
    for h in heads:
        check_cell(h, name + " header")
        if h.tag != "th" or h.get("scope") != "col" or span(h, "colspan") != 1 or span(h, "rowspan") != 1:
            raise Invalid(f"{name}: a column header that is not <th scope=\"col\">: {text_of(h)!r}")
    columns = len(heads)

    rows = children(tbody)
    if not rows:
        raise Invalid(f"{name}: no rows")
    covered = [0] * columns  # rows still taken by a rowspan from above
    for r, row in enumerate(rows, 1):
        where = f"{name} row {r}"
        if row.tag != "tr":
            raise Invalid(f"{where}: <{row.tag}> in the body")
        no_loose_text(row, where)
        col = 0
        for cell in children(row):
            check_cell(cell, where)
            if cell.tag == "th" and cell.get("scope") != "row":
                raise Invalid(f"{where}: a header cell in the body that is not scope=\"row\"")
            while col < columns and covered[col]:
                col += 1
            width, height = span(cell, "colspan"), span(cell, "rowspan")
            if col + width > columns or any(covered[col:col + width]):
                raise Invalid(f"{where}: more cells than the {columns} columns")
            if r - 1 + height > len(rows):
                raise Invalid(f"{where}: a rowspan beyond the last row")
            for c in range(col, col + width):
                covered[c] = height
            col += width
        while col < columns and covered[col]:
            col += 1
        if col != columns:
            raise Invalid(f"{where}: cells for {col} of the {columns} columns")
        covered = [max(0, c - 1) for c in covered]


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Invalid(f"not UTF-8: {e}")
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        root = parser.parse(text)
    except html5lib.html5parser.ParseError as e:
        raise Invalid(f"HTML5 parse error: {e}")
    if root.get("lang") != "ja":
        raise Invalid("no lang=\"ja\" on <html>")
    head, body = root.find("head"), root.find("body")
    if not any(m.get("charset", "").lower() == "utf-8" for m in head.iter("meta")):
        raise Invalid("no <meta charset=\"utf-8\">")
    titles = head.findall("title")
    if len(titles) != 1 or blank(text_of(titles[0])):
        raise Invalid("not one title with text")
    for element in root.iter():
        if isinstance(element.tag, str):
            for name in element.attrib:
                if name in LAYOUT_ATTRIBUTES:
                    raise Invalid(f"layout attribute {name} on <{element.tag}>")
    no_loose_text(body, "body")
    tables = children(body)
    if not tables or any(t.tag != "table" for t in tables):
        raise Invalid(f"the body holds {[t.tag for t in tables]}, not tables only")
    for number, table in enumerate(tables, 1):
        if table.find(".//table") is not None:
            raise Invalid("a table inside a table")
        check_table(table, number)


def main(paths):
    if not paths:
        print(__doc__)
        return 2
    failed = False
    for path in paths:
        try:
            check(path)
            print(f"OK {path}")
        except (Invalid, OSError) as e:
            print(f"INVALID {path}: {e}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
