#!/usr/bin/env python3
"""A stand-in desktop portal for the dialog tests: owns org.freedesktop.portal.Desktop on the
(private) session bus, answers FileChooser.OpenFile with the URIs given as arguments, and prints
each call's title and options as one JSON line."""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
uris = sys.argv[1:]


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class FileChooser(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender):
        token = str(options.get("handle_token", "t"))
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
        request = Request(bus, path)
        filters = [[str(name), [[int(kind), str(pattern)] for kind, pattern in conditions]]
                   for name, conditions in options.get("filters", [])]
        print(json.dumps({"title": str(title), "multiple": bool(options.get("multiple", False)),
                          "filters": filters}), flush=True)

        def answer():
            request.Response(dbus.UInt32(0), {"uris": dbus.Array(uris, signature="s")})
            return False

        GLib.timeout_add(50, answer)
        return dbus.ObjectPath(path)


name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
FileChooser(bus, "/org/freedesktop/portal/desktop")
print("ready", flush=True)
GLib.MainLoop().run()
