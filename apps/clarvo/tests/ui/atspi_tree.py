#!/usr/bin/env python3
"""Reads the running window's accessibility tree the way a screen reader does, over AT-SPI: the
card's GPS warning, its close button and what cleaning leaves, and the About dialog's name. Run by
atspi_tree_test.sh inside a private session bus under a virtual display, with the window started
on a photo with a GPS position and a plain one, in English. Exits non-zero naming what is missing."""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

GPS_WARNING = "This photo contains GPS coordinates — worth removing before sharing."
NOTHING_LEFT = "Nothing — cleaning removes it all"


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def find(root, role, name=None, prefix=None, timeout=20):
    """The first showing node of the role whose name is `name` (or starts with `prefix`)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for node in walk(root):
            if node.get_role_name() != role or not showing(node):
                continue
            text = node.get_name() or ""
            if (name is None or text == name) and (prefix is None or text.startswith(prefix)):
                return node
        time.sleep(0.3)
    return None


def click(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def main():
    Atspi.init()
    app = None
    deadline = time.time() + 30
    while app is None and time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            candidate = desktop.get_child_at_index(i)
            if candidate is not None and candidate.get_name() == "Clarvo":
                app = candidate
        time.sleep(0.3)
    if app is None:
        sys.exit("no application named Clarvo on the accessibility bus")

    failures = []
    row = find(app, "list item", prefix="gps.jpg")
    if row is None:
        sys.exit("no row for gps.jpg")
    click(row)
    if find(app, "label", name=GPS_WARNING) is None:
        failures.append("the GPS warning is not exposed")
    if find(app, "push button", name="Close") is None:
        failures.append("the card's close button is not named Close")

    row = find(app, "list item", prefix="plain.png")
    if row is None:
        sys.exit("no row for plain.png")
    click(row)
    if find(app, "label", name=NOTHING_LEFT) is None:
        failures.append("\"" + NOTHING_LEFT + "\" is not exposed")

    # The photo list as read: its rows in screen order, and only the rows still listed.
    def rows():
        lst = find(app, "list", prefix="2 photos", timeout=2) or find(app, "list", prefix="1 photo", timeout=2) \
            or find(app, "list", prefix="0 photos", timeout=2)
        items = [n for n in walk(lst) if n.get_role_name() == "list item"] if lst is not None else []
        return [(n.get_name() or "").split(",")[0] for n in items], \
               [(n.get_name() or "").split(",")[0] for n in sorted(items, key=lambda n: n.get_extents(Atspi.CoordType.SCREEN).y)
                if showing(n)]
    in_tree, on_screen = rows()
    if in_tree != ["gps.jpg", "plain.png"] or on_screen != in_tree:
        failures.append("rows read %s, shown %s" % (in_tree, on_screen))
    subprocess.run(["xdotool", "key", "Delete"], check=True)  # plain.png, selected, leaves the list
    time.sleep(1.5)
    in_tree, on_screen = rows()
    if in_tree != ["gps.jpg"]:
        failures.append("after Delete the rows read %s" % in_tree)

    menu_button = find(app, "push button", name="Show menu")
    if menu_button is None:
        sys.exit("no menu button")
    click(menu_button)
    about = find(app, "menu item", name="About")
    if about is None:
        for node in walk(app):
            if showing(node):
                print(node.get_role_name(), "|", node.get_name(), file=sys.stderr)
        sys.exit("no About entry in the menu")
    click(about)
    if find(app, "dialog", prefix="About") is None:
        failures.append("the About dialog has no name")

    # The licence page above it scrolls with the mouse wheel (a real one, from the X server), also
    # beside the About dialog it covers.
    view = find(app, "push button", name="View licenses")
    if view is None:
        sys.exit("no View licenses button")
    click(view)
    page = find(app, "list", name="Licenses", timeout=10)
    if page is None:
        failures.append("no licence page")
    else:
        box = page.get_extents(Atspi.CoordType.SCREEN)

        def first_top():
            for node in walk(page):
                if node is not page and node.get_role_name() in ("label", "static", "text", "paragraph"):
                    return node.get_extents(Atspi.CoordType.SCREEN).y
            return None

        before = first_top()
        subprocess.run(["xdotool", "mousemove", str(box.x + 12), str(box.y + box.height - 12),
                        "click", "5", "click", "5", "click", "5"], check=True)
        time.sleep(1.0)
        after = first_top()
        if before is None or after is None or after >= before:
            failures.append("the licence page did not scroll with the wheel (%s, %s)" % (before, after))

    for failure in failures:
        print(failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


main()
