"""Drives a running vemo-search over the accessibility bus, as a screen reader
would: finds its windows, reads the location box, presses the start button and
follows the status bar. Prints one line per finding; exit status 0 when every
expectation held.

atspi-search.py PID FOLDER FOUND (PID: the program or its parent)
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

pid, folder, found = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
failures = []
name_changes = []  # the panel of each name change, in order


def expect(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def pump(seconds, until=lambda: False):
    """Runs the main loop (events arrive through it) until until() or timeout."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        if until():
            return True
        time.sleep(0.02)
    return until()


def parent_of(process):
    try:
        with open(f"/proc/{process}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return None


def application():
    """The program: the process started, or its child (it runs under timeout)."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and pid in (app.get_process_id(), parent_of(app.get_process_id())):
            return app
    return None


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def first(node, role, test=lambda n: True):
    return next((n for n in descendants(node) if n.get_role() == role and test(n)), None)


def panels(bar):
    return [bar.get_child_at_index(i).get_name() for i in range(bar.get_child_count())
            if bar.get_child_at_index(i).get_role() == Atspi.Role.LABEL]


def on_name_change(event):
    # Qt's event names the object, not the text: the text is read back, by
    # which time a quick search has moved on. So what counts is which panel
    # spoke and how often.
    # Only the status bar's panels: the viewer's labels speak too when the
    # first result is previewed.
    parent = event.source.get_parent()
    if (event.source.get_role() == Atspi.Role.LABEL and parent is not None
            and parent.get_role() == Atspi.Role.STATUS_BAR):
        name_changes.append(event.source.get_index_in_parent())


app = None
pump(20, lambda: (globals().__setitem__("app", application()) or app is not None) and app.get_child_count() >= 2)
if app is None:
    print("FAIL the program never appeared on the accessibility bus")
    sys.exit(1)
app.set_cache_mask(Atspi.Cache.NONE)

windows = {app.get_child_at_index(i).get_name(): app.get_child_at_index(i) for i in range(app.get_child_count())}
for caption in ("Vemo Search ", "Vemo  ビューワ"):
    window = windows.get(caption)
    expect(window is not None and window.get_role() == Atspi.Role.FRAME,
           f"a window captioned {caption!r} (windows: {sorted(windows)!r}, roles: "
           f"{[w.get_role().value_nick for w in windows.values()]!r})")
search_window = windows.get("Vemo Search ")
if search_window is None:
    sys.exit(1)

texts = [Atspi.Text.get_text(n, 0, -1) for n in descendants(search_window)
         if n.get_role() in (Atspi.Role.ENTRY, Atspi.Role.TEXT)]
expect(folder + "/" in texts, f"the location box holds {folder + '/'!r} (text boxes: {texts!r})")

bar = first(search_window, Atspi.Role.STATUS_BAR)
expect(bar is not None and panels(bar) == ["", ""], "the status bar starts empty")
listener = Atspi.EventListener.new(on_name_change)
listener.register("object:property-change:accessible-name")

start = first(search_window, Atspi.Role.PUSH_BUTTON, lambda n: n.get_name().startswith("検索開始"))
expect(start is not None, "a button named 検索開始")
Atspi.Action.do_action(start, 0)
count_text = f"{found}個見つかりました。"
pump(20, lambda: bar is not None and panels(bar) == [count_text, "検索完了"])
expect(panels(bar) == [count_text, "検索完了"], f"after the search the panels read {panels(bar)!r}")
labels = [i for i in range(bar.get_child_count()) if bar.get_child_at_index(i).get_role() == Atspi.Role.LABEL]
# Panel 1: "検索中", then the count; panel 2: "検索開始", the folder, "検索完了".
expected = {labels[0]: 2, labels[1]: 3}
pump(5, lambda: len(name_changes) >= 5)
announced = {i: name_changes.count(i) for i in set(name_changes)}
expect(announced == expected, f"each change of a panel was announced (by panel: {announced!r}, expected {expected!r})")
listener.deregister("object:property-change:accessible-name")
sys.exit(1 if failures else 0)
