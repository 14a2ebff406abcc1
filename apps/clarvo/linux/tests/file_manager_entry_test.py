#!/usr/bin/env python3
"""A right-click entry run as a file manager runs it: `clarvo --save-clean-copies FOLDER` against a
stand-in notification service on the private session bus this test runs in (dbus-run-session).
Checks what was written, the one notification and its counts, and that its action opens the window
with the run's record. Usage: file_manager_entry_test.py CLARVO FIXTURES"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

clarvo, fixtures = sys.argv[1], sys.argv[2]
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
calls = []
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what, flush=True)


class Notifications(dbus.service.Object):
    invoke = False

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        calls.append({"app": str(app), "summary": str(summary), "body": str(body),
                      "actions": [str(a) for a in actions], "hints": {str(k): str(v) for k, v in hints.items()}})
        nid = dbus.UInt32(len(calls))
        if not Notifications.actions:
            return nid  # it never answers: the caller must not wait
        if Notifications.invoke:
            GLib.timeout_add(100, lambda: (self.ActionInvoked(nid, "show"), False)[1])
        else:
            GLib.timeout_add(100, lambda: (self.NotificationClosed(nid, dbus.UInt32(2)), False)[1])
        return nid

    actions = True

    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"] if Notifications.actions else ["body"]

    @dbus.service.signal("org.freedesktop.Notifications", signature="us")
    def ActionInvoked(self, nid, key):
        pass

    @dbus.service.signal("org.freedesktop.Notifications", signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


name = dbus.service.BusName("org.freedesktop.Notifications", bus)
Notifications(bus, "/org/freedesktop/Notifications")


def run(args, env):
    """Runs clarvo while the stand-in answers on this loop; its exit code."""
    process = subprocess.Popen([clarvo] + args, env=env)
    loop = GLib.MainLoop()
    deadline = time.time() + 60

    def poll():
        if process.poll() is not None or time.time() > deadline:
            loop.quit()
            return False
        return True

    GLib.timeout_add(50, poll)
    loop.run()
    if process.poll() is None:
        process.kill()
        check(False, "clarvo did not end")
    return process.wait()


root = tempfile.mkdtemp(prefix="clarvo-fm-")
try:
    photos = os.path.join(root, "photos")
    os.makedirs(os.path.join(photos, "inner"))
    shutil.copy(os.path.join(fixtures, "camera.jpg"), os.path.join(photos, "camera.jpg"))
    shutil.copy(os.path.join(fixtures, "plain.png"), os.path.join(photos, "plain.png"))
    shutil.copy(os.path.join(fixtures, "camera.jpg"), os.path.join(photos, "inner", "deep.jpg"))
    with open(os.path.join(photos, "notes.jpg"), "w") as f:
        f.write("not a photo\n")
    originals = {n: open(os.path.join(photos, n), "rb").read() for n in ("camera.jpg", "plain.png", "notes.jpg")}
    data = os.path.join(root, "data")
    os.makedirs(os.path.join(data, "clarvo"))
    with open(os.path.join(data, "clarvo", "settings.json"), "w") as f:
        json.dump({"locale": "de", "clv.thorough": "true"}, f)
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, TOLVAR_DATA_DIR=data, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen")
    env.pop("TOLVAR_LOCALE", None)

    # 1. A folder of photos, the notification closed unanswered.
    code = run(["--save-clean-copies", photos], env)
    check(code == 0, "exit code %d" % code)
    listed = sorted(os.listdir(photos))
    check(listed == ["camera.jpg", "camera_clean.jpg", "inner", "notes.jpg", "plain.png"], "folder %s" % listed)
    check(os.path.exists(os.path.join(photos, "inner", "deep_clean.jpg")), "the inner folder's copy")
    for n, content in originals.items():
        check(open(os.path.join(photos, n), "rb").read() == content, n + " untouched")
    check(len(calls) == 1, "one notification, got %d" % len(calls))
    if calls:
        c = calls[0]
        check(c["summary"] == "Saubere Kopien gespeichert", "title in the saved language: " + c["summary"])
        check("2" in c["body"] and "Bereinigt: 2" in c["body"] and "übersprungen: 2" in c["body"]
              and "fehlgeschlagen: 0" in c["body"], "counts: " + c["body"])
        check(c["actions"][:1] == ["show"], "the action: %s" % c["actions"])
        check(c["hints"].get("desktop-entry") == "clarvo", "desktop entry hint")
    check(os.listdir(runtime) == [], "no record left behind: %s" % os.listdir(runtime))

    # 2. The originals replaced, and the action taken: the window starts with the run's record.
    calls.clear()
    Notifications.invoke = True
    code = run(["--replace-originals", "--", os.path.join(photos, "camera.jpg"), os.path.join(photos, "notes.jpg")],
               env)
    check(code == 0, "exit code %d" % code)
    check(len(calls) == 1 and calls[0]["summary"] == "Originale ersetzt", "replace title %s" % calls)
    check(open(os.path.join(photos, "camera.jpg"), "rb").read() != originals["camera.jpg"], "camera.jpg cleaned")
    check(open(os.path.join(photos, "notes.jpg"), "rb").read() == originals["notes.jpg"], "notes.jpg untouched")
    # The window reads the record and removes it; then it is closed again (it is this test's own).
    deadline = time.time() + 30
    while time.time() < deadline and [n for n in os.listdir(runtime) if n.endswith(".clarvo-run")]:
        time.sleep(0.1)
    check(not [n for n in os.listdir(runtime) if n.endswith(".clarvo-run")], "the window took the record")
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("XDG_RUNTIME_DIR=" + runtime).encode() in f.read().split(b"\0"):
                    os.kill(int(pid), 15)
        except OSError:
            pass

    # 3. A server that shows no actions: the counts alone, and nothing waits or is left behind.
    calls.clear()
    Notifications.invoke = False
    Notifications.actions = False
    started = time.time()
    code = run(["--save-clean-copies", os.path.join(photos, "plain.png")], env)
    check(code == 0 and time.time() - started < 20, "ends at once without actions")
    check(len(calls) == 1 and calls[0]["actions"] == [], "no action offered: %s" % calls)
    check(not [n for n in os.listdir(runtime) if n.endswith(".clarvo-run")], "no record left behind")
finally:
    shutil.rmtree(root, ignore_errors=True)

print("ok" if not failures else "%d failed" % len(failures))
sys.exit(1 if failures else 0)
