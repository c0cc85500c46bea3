"""A native Wayland window of one known colour, rgb(40, 120, 200), maximised: the ordinary window
the pet must stay above under a Wayland compositor. Prints "mapped" once it is on screen."""
import os

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

Gdk.set_allowed_backends("wayland")
Gtk.init([])
display = Gdk.Display.get_default()
if display is None or display.get_name() != os.environ.get("WAYLAND_DISPLAY"):
    raise SystemExit("not on the Wayland display")
css = Gtk.CssProvider()
css.load_from_data(b"window { background: rgb(40, 120, 200); }")
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_USER)
window = Gtk.Window(title="e2e-wayland")
window.set_decorated(False)
window.maximize()
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *_: print("mapped", flush=True))
window.show_all()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, Gtk.main_quit)
Gtk.main()
