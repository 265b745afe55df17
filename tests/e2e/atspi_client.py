#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# What a screen reader sees of the running program, through AT-SPI:
#   atspi_client.py text NAME               prints the text of the control named NAME
#   atspi_client.py wait-text NAME TEXT S   waits up to S seconds until it is TEXT
#   atspi_client.py wait-shown NAME S       waits up to S seconds until a menu item NAME shows
#   atspi_client.py texts NAME...           prints the text of each control, one a line
#   atspi_client.py focused                 prints the name of the focused control
#   atspi_client.py centre NAME             prints the screen position of a text control's centre
#   atspi_client.py wait-focused NAME S     waits up to S seconds until NAME has the focus
#   atspi_client.py names                   prints role and name of every control
#   atspi_client.py listen FILE [keys]      appends the events that carry speech to FILE, one
#                                           line each: type, detail, source's name, text (the
#                                           source's role for showing and hiding); with "keys",
#                                           also listens to every key press and release, as a
#                                           screen reader does, which makes the program wait for
#                                           this client's answer before it handles each key
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = "kestrum"
# libatspi gives up on a call after 800 ms, and an event whose source's name cannot be read then
# is lost to the listener: a program under AddressSanitizer on a busy machine answers slower.
Atspi.set_timeout(20000, 30000)


def program():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name().lower() == PROGRAM:
            return app
    return None


def walk(node, into_lists=True):
    yield node
    if not into_lists and node.get_role() == Atspi.Role.COMBO_BOX:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, into_lists)


def find(name):
    app = program()
    if app is None:
        return None
    for node in walk(app):
        if node.get_name() == name and node.get_role() in (
                Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.EDITBAR):
            return node
    return None


def text_of(name):
    node = find(name)
    if node is None:
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def wait_text(name, expected, seconds):
    deadline = time.monotonic() + float(seconds)
    seen = None
    while time.monotonic() < deadline:
        seen = text_of(name)
        if seen == expected:
            return 0
        time.sleep(0.05)
    print(seen if seen is not None else "(no such control)")
    return 1


def shown(name):
    app = program()
    if app is None:
        return False
    for node in walk(app):
        if node.get_name() == name and node.get_role() == Atspi.Role.MENU_ITEM:
            states = node.get_state_set()
            if states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE):
                return True
    return False


def wait_shown(name, seconds):
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        if shown(name):
            return 0
        time.sleep(0.05)
    return 1


def focused_node(app):
    # A window that is not active can keep its focused control's state, and so can the chosen
    # entry of a drop-down list's closed popup (Qt 6.8 does both): the active window counts
    # first, and a drop-down list for its entries.
    windows = [app.get_child_at_index(i) for i in range(app.get_child_count())]
    windows = [w for w in windows if w is not None]
    windows.sort(key=lambda w: not w.get_state_set().contains(Atspi.StateType.ACTIVE))
    for window in windows:
        for node in walk(window, into_lists=False):
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return node
    return None


def focused():
    app = program()
    node = focused_node(app) if app is not None else None
    if node is None:
        return 1
    print(node.get_name())
    return 0


def centre(name):
    node = find(name)
    if node is None:
        return 1
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    print(box.x + box.width // 2, box.y + box.height // 2)
    return 0


def wait_focused(name, seconds):
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        app = program()
        node = focused_node(app) if app is not None else None
        if node is not None and node.get_name() == name:
            return 0
        time.sleep(0.02)
    return 1


def names():
    app = program()
    if app is None:
        return 1
    for node in walk(app):
        print(f"{node.get_role_name()}\t{node.get_name()}")
    return 0


def listen(path, keys):
    out = open(path, "a", encoding="utf-8", buffering=1)

    def describe(event):
        source = event.source.get_name() if event.source else ""
        data = event.any_data if isinstance(event.any_data, str) else ""
        if event.type.startswith("object:property-change:accessible-name"):
            data = source
        elif event.type.startswith("object:state-changed:showing") and event.source:
            data = event.source.get_role_name()
        elif event.type.startswith("object:property-change:accessible-description"):
            data = event.source.get_description() if event.source else ""
        return f"{event.type}\t{event.detail1}\t{source}\t{data}\n"

    def on_event(event):
        # An exception here would drop the event without a word: the log says so instead.
        try:
            out.write(describe(event))
        except GLib.Error as error:
            out.write(f"unreadable\t0\t{event.type}\t{error.message}\n")

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:announcement", "object:text-changed", "object:property-change",
                 "object:state-changed:showing", "window:activate", "object:notification"):
        listener.register(kind)
    if keys:
        # One registration per set of modifiers (a registration matches exactly one), the key
        # seen and never consumed.
        keystrokes = Atspi.DeviceListener.new(lambda event: False)
        sync = Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME
        presses_and_releases = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (
            1 << Atspi.EventType.KEY_RELEASED_EVENT)
        for modifiers in range(256):
            Atspi.register_keystroke_listener(keystrokes, None, modifiers, presses_and_releases, sync)
    out.write("listening\t0\t\t\n")
    Atspi.event_main()


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "text":
        value = text_of(sys.argv[2])
        print(value if value is not None else "(no such control)")
        sys.exit(0 if value is not None else 1)
    if command == "texts":
        for name in sys.argv[2:]:
            value = text_of(name)
            print(value if value is not None else "(no such control)")
        sys.exit(0)
    if command == "centre":
        sys.exit(centre(sys.argv[2]))
    if command == "wait-focused":
        sys.exit(wait_focused(sys.argv[2], sys.argv[3]))
    if command == "wait-text":
        sys.exit(wait_text(sys.argv[2], sys.argv[3], sys.argv[4]))
    if command == "wait-shown":
        sys.exit(wait_shown(sys.argv[2], sys.argv[3]))
    if command == "focused":
        sys.exit(focused())
    if command == "names":
        sys.exit(names())
    if command == "listen":
        listen(sys.argv[2], sys.argv[3:] == ["keys"])
    sys.exit(2)
