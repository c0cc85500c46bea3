#!/usr/bin/python3
"""Stand-ins for the two services that tell a language change, on the bus at $E2E_SYSTEM_BUS.

org.freedesktop.locale1 (/org/freedesktop/locale1): the property Locale (as), starting as the
arguments ("LANG=ja_JP.UTF-8"), else ["LANG=en_US.UTF-8"]. SetLocale(as, b), as on the real service, changes it and announces the new value
with PropertiesChanged. SendGarbage() announces a Locale that is a number, not a list.

org.freedesktop.Accounts: FindUserById(x) names one user (/org/freedesktop/Accounts/User<uid>) whose
property Language (s) starts empty. SetLanguage(s) changes it and announces it with PropertiesChanged
and the service's own Changed signal.

Prints "ready" once both names are owned.
"""
import sys

from gi.repository import Gio, GLib

USER_PATH = "/org/freedesktop/Accounts/User%d"
NODE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.locale1">
    <property name="Locale" type="as" access="read"/>
    <method name="SetLocale"><arg type="as" direction="in"/><arg type="b" direction="in"/></method>
    <method name="SendGarbage"/>
  </interface>
  <interface name="org.freedesktop.Accounts">
    <method name="FindUserById"><arg type="x" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.Accounts.User">
    <property name="Language" type="s" access="read"/>
    <method name="SetLanguage"><arg type="s" direction="in"/></method>
    <signal name="Changed"/>
  </interface>
</node>""")
PROPERTIES = "org.freedesktop.DBus.Properties"
state = {"Locale": GLib.Variant("as", sys.argv[1:] or ["LANG=en_US.UTF-8"]), "Language": GLib.Variant("s", "")}


def changed(conn, path, iface, name, value):
    conn.emit_signal(None, path, PROPERTIES, "PropertiesChanged", GLib.Variant("(sa{sv}as)", (iface, {name: value}, [])))


def localed_call(conn, sender, path, iface, method, params, invocation):
    invocation.return_value(None)
    if method == "SetLocale":
        state["Locale"] = GLib.Variant("as", params.unpack()[0])
        changed(conn, path, iface, "Locale", state["Locale"])
    else:
        changed(conn, path, iface, "Locale", GLib.Variant("i", 7))


def accounts_call(conn, sender, path, iface, method, params, invocation):
    invocation.return_value(GLib.Variant("(o)", (USER_PATH % params.unpack()[0],)))
    if not registered.get(params.unpack()[0]):
        registered[params.unpack()[0]] = conn.register_object(
            USER_PATH % params.unpack()[0], NODE.lookup_interface("org.freedesktop.Accounts.User"), user_call,
            get_property, None)


def user_call(conn, sender, path, iface, method, params, invocation):
    invocation.return_value(None)
    state["Language"] = GLib.Variant("s", params.unpack()[0])
    changed(conn, path, iface, "Language", state["Language"])
    conn.emit_signal(None, path, iface, "Changed", None)


def get_property(conn, sender, path, iface, name):
    return state[name]


def own(conn, name):
    reply = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", (name, 4)), None, Gio.DBusCallFlags.NONE, -1, None)
    if reply.unpack()[0] != 1:
        raise SystemExit("cannot own " + name)


registered = {}
system = Gio.DBusConnection.new_for_address_sync(
    GLib.getenv("E2E_SYSTEM_BUS"),
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
system.register_object("/org/freedesktop/locale1", NODE.lookup_interface("org.freedesktop.locale1"), localed_call,
                       get_property, None)
system.register_object("/org/freedesktop/Accounts", NODE.lookup_interface("org.freedesktop.Accounts"), accounts_call,
                       None, None)
own(system, "org.freedesktop.locale1")
own(system, "org.freedesktop.Accounts")
print("ready", flush=True)
GLib.MainLoop().run()
