#!/usr/bin/python3
"""Reads the tables of a running program over AT-SPI the way a screen reader
does, as fast as it can, until the program ends: cell lookups inside and far
outside the table, row and column lookups by child index, headers, spans,
selection, and the name of every cell that receives the focus.

usage: a11y_client.py PID [SECONDS]
Prints a summary line; exits 0 when it read cells and focus events, 1 when it
could not read anything (the bridge or the bus did not work), 2 on setup errors.
"""
import os
import sys
import time

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
from atspi_app import accessibility_bus, application_of  # noqa: E402
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ATSPI = "org.a11y.atspi."
PROPS = "org.freedesktop.DBus.Properties"
NULL_PATH = "/org/a11y/atspi/null"


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    DBusGMainLoop(set_as_default=True)
    bus = accessibility_bus()
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", introspect=False)
    for event in ("object:", "focus:", "window:"):
        try:
            registry.RegisterEvent(event, dbus.Array([], signature="s"), "", dbus_interface=ATSPI + "Registry")
        except dbus.DBusException:
            registry.RegisterEvent(event, dbus_interface=ATSPI + "Registry")

    stats = {"calls": 0, "errors": 0, "cells": 0, "tables": 0, "focus": []}

    def proxy(ref):
        return bus.get_object(str(ref[0]), str(ref[1]), introspect=False)

    def call(o, iface, method, *args):
        stats["calls"] += 1
        try:
            return getattr(o, method)(*args, dbus_interface=ATSPI + iface)
        except dbus.DBusException:
            stats["errors"] += 1  # an object that went away: fine, it must only not crash
            return None

    def prop(o, iface, name):
        stats["calls"] += 1
        try:
            return o.Get(ATSPI + iface, name, dbus_interface=PROPS)
        except dbus.DBusException:
            stats["errors"] += 1
            return None

    def tables(app_ref):
        found, queue, seen = [], [app_ref], 0
        while queue and seen < 400:
            ref = queue.pop(0)
            seen += 1
            o = proxy(ref)
            role = call(o, "Accessible", "GetRoleName")
            if role == "table":
                found.append(o)
                continue
            for child in call(o, "Accessible", "GetChildren") or []:
                if str(child[1]) != NULL_PATH:
                    queue.append(child)
        return found

    def read_cell(ref):
        if ref is None or str(ref[1]) == NULL_PATH:
            return
        cell = proxy(ref)
        name = prop(cell, "Accessible", "Name")
        if name is not None:
            stats["cells"] += 1
        call(cell, "Accessible", "GetState")
        call(cell, "TableCell", "GetRowColumnSpan")
        prop(cell, "TableCell", "Table")
        call(cell, "Accessible", "GetIndexInParent")

    def hammer(table):
        stats["tables"] += 1
        rows = prop(table, "Table", "NRows") or 0
        cols = prop(table, "Table", "NColumns") or 0
        for r, c in ((-1, -1), (0, 0), (rows - 1, cols - 1), (rows, cols), (999, 999), (0, 99)):
            read_cell(call(table, "Table", "GetAccessibleAt", r, c))
            call(table, "Table", "GetIndexAt", r, c)
            call(table, "Table", "IsSelected", r, c)
            call(table, "Table", "GetColumnExtentAt", r, c)
            call(table, "Table", "GetRowExtentAt", r, c)
            call(table, "Table", "GetRowHeader", r)
            call(table, "Table", "GetColumnHeader", c)
        count = prop(table, "Accessible", "ChildCount") or 0
        for i in (0, 1, cols + 2, count - 1, count, 10 ** 6):
            call(table, "Table", "GetRowColumnExtentsAtIndex", i)
            call(table, "Table", "GetRowAtIndex", i)
            call(table, "Table", "GetColumnAtIndex", i)
            read_cell(call(table, "Accessible", "GetChildAtIndex", i))
        call(table, "Table", "GetSelectedRows")
        call(table, "Table", "GetSelectedColumns")
        call(table, "Accessible", "GetState")

    def on_event(*args, **kw):
        member, sender, path = kw.get("member"), kw.get("sender"), kw.get("path")
        if member == "StateChanged" and len(args) >= 2 and str(args[0]) == "focused" and int(args[1]) == 1:
            name = prop(proxy((sender, path)), "Accessible", "Name")
            role = call(proxy((sender, path)), "Accessible", "GetRoleName")
            if role in ("cell", "table cell") and name is not None:
                stats["focus"].append(str(name))
        elif member == "ActiveDescendantChanged" and len(args) >= 4:
            try:
                read_cell(args[3])
            except Exception:
                pass

    bus.add_signal_receiver(on_event, dbus_interface=ATSPI + "Event.Object", member_keyword="member",
                            sender_keyword="sender", path_keyword="path")
    bus.add_signal_receiver(on_event, dbus_interface=ATSPI + "Event.Focus", member_keyword="member",
                            sender_keyword="sender", path_keyword="path")

    loop = GLib.MainLoop()
    started = time.monotonic()
    state = {"app": None}

    def tick():
        if not os.path.exists("/proc/%d" % pid) or time.monotonic() - started > seconds:
            loop.quit()
            return False
        try:
            if state["app"] is None:
                state["app"] = application_of(bus, pid)
            if state["app"] is not None:
                for t in tables(state["app"]):
                    hammer(t)
        except dbus.DBusException:
            stats["errors"] += 1
        return True

    GLib.timeout_add(10, tick)
    loop.run()
    focus = stats["focus"]
    print("a11y client: %d calls (%d refused), %d tables walked, %d cells read, %d cells focused, e.g. %s"
          % (stats["calls"], stats["errors"], stats["tables"], stats["cells"], len(focus),
             " | ".join(sorted(set(focus))[:6])))
    return 0 if stats["cells"] > 0 and stats["tables"] > 0 else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except dbus.DBusException as e:
        print("a11y client: no accessibility bus:", e)
        sys.exit(2)
