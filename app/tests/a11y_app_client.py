#!/usr/bin/python3
"""Reads the windows of a running saifuna2 over AT-SPI as Orca finds them and
checks what a screen-reader user needs from each:
- every window has a name (its caption);
- every control that takes the focus has a label (the label that labels it, or
  its name; a combo box only the former, as on Linux its name is its value), and
  never an English object name such as "Grid1" or "Edit1";
- every table has a name, column headers named as the columns' descriptions,
  and answers each position with a cell; a merged cell answers for every
  position it covers (same object, same index, its spans), the child slots of
  the covered positions are empty, and no covered cell is among the children.

usage: a11y_app_client.py PID SECONDS EXPECT...
EXPECT is CAPTION_PART:FEATURES: a window whose name holds CAPTION_PART must
be seen and walked, FEATURES a "+" list of: table (it has a table), span (a
table with a merged cell), rowheader (a table whose rows have named headers),
controls (named controls besides tables). Each window is walked once its name
has stayed the same for a moment; a window that closes while it is being walked
is walked again when it comes back.
Prints what it found; exits 0 when every expectation is met and nothing is
wrong, 1 otherwise, 2 when there is no accessibility bus.
"""
import os
import re
import sys
import time

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
from atspi_app import accessibility_bus, application_of  # noqa: E402

ATSPI = "org.a11y.atspi."
PROPS = "org.freedesktop.DBus.Properties"
NULL_PATH = "/org/a11y/atspi/null"
STATE_FOCUSABLE = 11
STATE_SHOWING = 25
RELATION_LABELLED_BY = 2
CONTROL_ROLES = {"push button", "check box", "radio button", "combo box", "text", "password text", "entry",
                 "list", "table", "tree", "tree table", "spin button", "page tab list", "slider"}
# An object name a screen reader must never read: an ASCII identifier with a
# digit ("Grid1", "Edit1"), in camel case ("MainMenu", "listBox") or a
# capitalised word ("Memo"); not a caption such as "OK", "CANCEL" or "E_Mail".
OBJECT_NAME = re.compile(r"^(?=[A-Za-z_0-9]+$)(?:.*[0-9].*|.*[a-z][A-Z].*|[A-Z][a-z]+)$")


class Gone(Exception):
    """The window went away while it was read."""


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2])
    expectations = []
    for arg in sys.argv[3:]:
        part, _, features = arg.partition(":")
        expectations.append((part, set(f for f in features.split("+") if f)))
    bus = accessibility_bus()
    problems = []
    walked = {}  # window name -> features found

    def proxy(ref):
        return bus.get_object(str(ref[0]), str(ref[1]), introspect=False)

    def call(o, iface, method, *args):
        try:
            return getattr(o, method)(*args, dbus_interface=ATSPI + iface)
        except dbus.DBusException as e:
            raise Gone(str(e))

    def prop(o, iface, name):
        try:
            return o.Get(ATSPI + iface, name, dbus_interface=PROPS)
        except dbus.DBusException as e:
            raise Gone(str(e))

    def states(o):
        words = call(o, "Accessible", "GetState")
        bits = set()
        for i, word in enumerate(words):
            for b in range(32):
                if int(word) & (1 << b):
                    bits.add(i * 32 + b)
        return bits

    def labelled_by(o):
        """The names of the labels that label o (the LABELLED_BY relation, as Orca reads it)."""
        names = []
        for kind, targets in call(o, "Accessible", "GetRelationSet"):
            if int(kind) == RELATION_LABELLED_BY:
                names += [str(prop(proxy(t), "Accessible", "Name")) for t in targets if str(t[1]) != NULL_PATH]
        return " ".join(n for n in names if n)

    def walk_table(table, where, found, wrong):
        name = str(prop(table, "Accessible", "Name"))
        if not name:
            wrong.append("%s: a table without a name" % where)
        elif OBJECT_NAME.match(name):
            wrong.append("%s: a table named by its object name \"%s\"" % (where, name))
        rows = int(prop(table, "Table", "NRows"))
        cols = int(prop(table, "Table", "NColumns"))
        for c in range(cols):
            header = call(table, "Table", "GetColumnHeader", c)
            description = str(call(table, "Table", "GetColumnDescription", c))
            if str(header[1]) == NULL_PATH:
                wrong.append("%s: column %d has no header" % (where, c))
            elif str(prop(proxy(header), "Accessible", "Name")) != description:
                wrong.append("%s: column %d's header is not \"%s\"" % (where, c, description))
        limit = min(rows, 120)
        at = {}
        for r in range(limit):
            for c in range(cols):
                ref = call(table, "Table", "GetAccessibleAt", r, c)
                if str(ref[1]) == NULL_PATH:
                    wrong.append("%s: no cell at %d,%d" % (where, r, c))
                    continue
                at[(r, c)] = (str(ref[1]), int(call(table, "Table", "GetIndexAt", r, c)))
        cells = {}
        for (r, c), (path, index) in sorted(at.items()):
            if path in cells:
                continue
            base_r = int(call(table, "Table", "GetRowAtIndex", index))
            base_c = int(call(table, "Table", "GetColumnAtIndex", index))
            spans = (int(call(table, "Table", "GetRowExtentAt", r, c)), int(call(table, "Table", "GetColumnExtentAt", r, c)))
            cells[path] = (base_r, base_c, spans)
            if (base_r, base_c) != (r, c):
                wrong.append("%s: the cell first met at %d,%d says it is at %d,%d" % (where, r, c, base_r, base_c))
            if spans != (1, 1):
                found.add("span")
                for rr in range(base_r, base_r + spans[0]):
                    for cc in range(base_c, base_c + spans[1]):
                        if rr < limit and at.get((rr, cc), (None, None))[0] != path:
                            wrong.append("%s: %d,%d is covered by the cell at %d,%d but answers with another"
                                         % (where, rr, cc, base_r, base_c))
                        if (rr, cc) != (base_r, base_c):
                            # Qt numbers a table's children row by row after a corner and
                            # the column headers, each row led by its row header.
                            slot = call(table, "Accessible", "GetChildAtIndex", (rr + 1) * (cols + 1) + cc + 1)
                            if str(slot[1]) != NULL_PATH:
                                wrong.append("%s: the covered cell %d,%d is shown" % (where, rr, cc))
        # No covered cell among the children: every cell child is one GetAccessibleAt gives.
        if rows <= limit:
            for child in call(table, "Accessible", "GetChildren"):
                if str(child[1]) == NULL_PATH:
                    continue
                role = str(call(proxy(child), "Accessible", "GetRoleName"))
                if role in ("table cell", "cell") and str(child[1]) not in cells:
                    wrong.append("%s: a child cell that no position answers with" % where)
            for r in range(rows):
                header = call(table, "Table", "GetRowHeader", r)
                if str(header[1]) != NULL_PATH and str(prop(proxy(header), "Accessible", "Name")):
                    found.add("rowheader")
        found.add("table")
        return "table \"%s\" %dx%d, %d cells" % (name, rows, cols, len(cells))

    def walk_window(ref):
        window = proxy(ref)
        name = str(prop(window, "Accessible", "Name"))
        found, wrong, notes = set(), [], []
        if not name:
            wrong.append("a window without a name")
        queue, seen = [(ref, name)], 0
        while queue and seen < 2000:
            ref, where = queue.pop(0)
            seen += 1
            o = proxy(ref)
            role = str(call(o, "Accessible", "GetRoleName"))
            if role == "table":
                notes.append(walk_table(o, "%s / table" % name, found, wrong))
                continue
            if role in CONTROL_ROLES:
                label = labelled_by(o)
                if not label and role != "combo box":  # on Linux a combo box's name is its value
                    label = str(prop(o, "Accessible", "Name"))
                bits = states(o)
                if STATE_FOCUSABLE in bits and STATE_SHOWING in bits:
                    found.add("controls")
                    notes.append("%s \"%s\"" % (role, label))
                    if not label:
                        wrong.append("%s: a %s without a label" % (name, role))
                    elif OBJECT_NAME.match(label):
                        wrong.append("%s: a %s named by its object name \"%s\"" % (name, role, label))
                if role in ("combo box", "list"):
                    continue  # their items are not controls
            for child in call(o, "Accessible", "GetChildren"):
                if str(child[1]) != NULL_PATH:
                    queue.append((child, where))
        return name, found, wrong, notes

    started = time.monotonic()
    app = None
    stable = {}  # window path -> (name, first seen)
    while os.path.exists("/proc/%d" % pid) and time.monotonic() - started < seconds:
        time.sleep(0.1)
        if app is None:
            app = application_of(bus, pid)
            continue
        try:
            windows = call(proxy(app), "Accessible", "GetChildren")
        except Gone:
            continue
        for ref in windows:
            if str(ref[1]) == NULL_PATH:
                continue
            try:
                name = str(prop(proxy(ref), "Accessible", "Name"))
                showing = STATE_SHOWING in states(proxy(ref))
            except Gone:
                continue
            if not showing or name in walked:
                continue
            key = str(ref[1])
            if stable.get(key, (None,))[0] != name:
                stable[key] = (name, time.monotonic())
                continue
            if time.monotonic() - stable[key][1] < 0.4:
                continue
            began = time.monotonic()
            try:
                name, found, wrong, notes = walk_window(ref)
            except Gone:
                continue  # closed or changed while read: tried again if it is still there
            walked[name] = found
            problems.extend(wrong)
            print("walked \"%s\" in %.1f s: %s" % (name, time.monotonic() - began, ", ".join(sorted(found)) or "nothing"))
            for note in notes:
                print("  " + note)
    for part, features in expectations:
        matches = [found for name, found in walked.items() if part in name]
        if not matches:
            problems.append("no window \"%s\" was walked" % part)
        elif not any(features <= found for found in matches):
            problems.append("window \"%s\" lacks %s" % (part, ", ".join(sorted(features - set().union(*matches)))))
    for p in problems:
        print("PROBLEM: " + p)
    print("a11y app client: %d windows walked, %d problems" % (len(walked), len(problems)))
    return 0 if not problems else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except dbus.DBusException as e:
        print("a11y app client: no accessibility bus:", e)
        sys.exit(2)
