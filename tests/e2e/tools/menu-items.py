#!/usr/bin/python3
"""Prints the items of an exported menu (com.canonical.dbusmenu on the session bus), one a line:
its label, a tab, and its shortcut as the keys joined by "+" (empty when it has none).

    menu-items.py BUS-NAME MENU-OBJECT-PATH
"""
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
reply = bus.call_sync(sys.argv[1], sys.argv[2], "com.canonical.dbusmenu", "GetLayout",
                      GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)


def walk(node):
    _, properties, children = node
    if "label" in properties:
        shortcut = "+".join(properties.get("shortcut", [[]])[0])
        print(f"{properties['label']}\t{shortcut}")
    for child in children:
        walk(child)


walk(reply.unpack()[1])
