"""zemtab through AT-SPI, as a screen reader sees it.

Started by ./run inside a D-Bus session on an Xvfb display, with COM1 on a simulated unit that
holds the sample tables:
    names.py ZEMTAB WORKDIR
Starts zemtab, waits for its main window in the accessibility tree, and checks that the status
panels are read as the texts they show ("ПРОЕКТ", "ОРТАНА", the unit version, the result), that
a change of those texts is announced, and that the table editor's file panel, readout and graph
are named and described. In "Связь" it gives COM1 the unit's line as its device (no SORK_COM1 is
set), reads the unit's tables through it, and finds the choice again after a restart.
Writes WORKDIR/passed when every check held; ends zemtab in any case.
"""

import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

DEADLINE_S = 30
# A call into the program waits this long for its answer: long enough for a busy machine.
CALL_TIMEOUT_MS = 10000
PRESS_TIMEOUT_MS = 500
OBJECT_NAMES = {"ProjPanel0", "ProjPanel1", "UnitPanel0", "UnitPanel1", "UnitPanel2", "ToolBar1"}

failures = []
name_changes = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def pump():
    """Delivers the AT-SPI events that have come in."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, seconds=DEADLINE_S):
    """probe() until it gives something true, or None after the deadline."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        try:
            found = probe()
        except Exception:  # the tree changes under the walk; try again
            found = None
        if found:
            return found
        time.sleep(0.1)
    print("timed out waiting for " + what, flush=True)
    return None


def walk(node, depth=0):
    """Every node below node, depth first, leaving out the cells of tables: the editor's grid
    has thousands, each one more round trip to the program, and no check reads them."""
    if node is None or depth > 40:
        return
    yield node
    if node.getRoleName() == "table":
        return
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def named(root, name, role=None):
    for node in walk(root):
        if node.name == name and (role is None or node.getRoleName() == role):
            return node
    return None


def names_of(root, role):
    return [node.name for node in walk(root) if node.getRoleName() == role]


def zemtab_frame(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title:
                return window
    return None


def press(node):
    """The node's first action (a button's press, a menu item's trigger). Qt answers only when
    the command returns, so a command that opens a modal window would hold the call until its
    time-out: the call waits briefly, and the checks after it wait for what the command shows."""
    Atspi.set_timeout(PRESS_TIMEOUT_MS, PRESS_TIMEOUT_MS)
    try:
        node.queryAction().doAction(0)
    except Exception:
        pass
    finally:
        Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)


def on_name_change(event):
    name_changes.append(event.source.name if event.source is not None else "")


def run(zemtab_program, work, body):
    log = open(os.path.join(work, "zemtab.log"), "a")
    program = subprocess.Popen([zemtab_program], stdout=log, stderr=subprocess.STDOUT)
    try:
        body(program)
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=5)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        log.close()
        if failures:
            with open(os.path.join(work, "zemtab.log")) as f:
                sys.stdout.write("zemtab's output:\n" + f.read())


def open_link_dialog(main):
    """The main menu's "Связь": the link settings dialog "Канал"."""
    item = wait_for("the menu item \"Связь\"", lambda: named(main, "Связь", "menu item"))
    if not check(item is not None, "the menu item \"Связь\" is reachable"):
        return None
    press(item)
    dialog = wait_for("the dialog \"Канал\"", lambda: zemtab_frame("Канал"))
    check(dialog is not None, "the link settings dialog \"Канал\" is in the tree")
    return dialog


def device_field(dialog):
    return named(dialog, "Устройство порта", "text")


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def choose_device(main):
    """COM1, the port of a first start, given the unit's line as its device; OK."""
    dialog = open_link_dialog(main)
    if dialog is None:
        return False
    field = wait_for("the device field", lambda: device_field(dialog))
    if not check(field is not None, "the device field is named \"Устройство порта\""):
        return False
    check(field.queryText().getText(0, -1) == "/dev/ttyS0", "COM1's device reads \"/dev/ttyS0\"")
    wait = named(dialog, "Ожидание байта, мс", "text")
    check(wait is not None, "the byte wait's field is named \"Ожидание байта, мс\"")
    field.queryEditableText().setTextContents(os.environ["UNIT_LINE"])
    press(named(dialog, "OK", "push button"))
    closed = wait_for("the dialog to close", lambda: not showing(zemtab_frame("Канал")))
    return check(closed is not None, "OK closes the dialog")


def checks_after_restart(program):
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    main = wait_for("the main window again", lambda: zemtab_frame("Zemtab 1.03"))
    if not check(main is not None, "zemtab's main window is there after a restart"):
        return
    dialog = open_link_dialog(main)
    if dialog is None:
        return
    line = os.environ["UNIT_LINE"]
    port = wait_for("the chosen port", lambda: named(dialog, "COM1  " + line, "combo box"))
    check(port is not None, "after a restart the port list shows COM1 with its device")
    field = wait_for("the device field", lambda: device_field(dialog))
    check(field is not None and field.queryText().getText(0, -1) == line,
          "after a restart COM1's device field reads the device chosen")
    press(named(dialog, "Cancel", "push button"))


def checks(program):
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    main = wait_for("the main window \"Zemtab 1.03\"", lambda: zemtab_frame("Zemtab 1.03"))
    if not check(main is not None, "zemtab's main window is in the AT-SPI tree"):
        return
    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")

    labels = names_of(main, "label")
    check("ПРОЕКТ" in labels, "the project bar's first panel reads \"ПРОЕКТ\"")
    check("ОРТАНА" in labels, "the unit bar's first panel reads \"ОРТАНА\"")
    check("?" in labels, "the unit version panel reads \"?\" at start-up")
    left = sorted(OBJECT_NAMES & set(n for n in (x.name for x in walk(main))))
    check(not left, "no panel or bar is read by its object name (found: %s)" % ", ".join(left))

    # COM1 on the unit's line, chosen in the dialog: the read below goes through it.
    if not choose_device(main):
        return

    # "Чтение из Ортаны": once the lock-out after start-up has passed, the unit's tables come in.
    button = wait_for("the toolbar button", lambda: named(main, "Чтение из Ортаны", "push button"))
    if not check(button is not None, "the toolbar button \"Чтение из Ортаны\" is reachable"):
        return
    time.sleep(1.2)
    press(button)
    done = wait_for("\"Готов\"", lambda: named(main, "Готов", "label"))
    check(done is not None, "the result panel reads \"Готов\" after the read")
    labels = names_of(main, "label")
    check("Ортана" in labels, "the project name panel reads \"Ортана\"")
    check(any(n.strip() == "570" for n in labels), "the unit version panel reads \"570 \"")
    wait_for("the announcements", lambda: "Готов" in name_changes and "Ортана" in name_changes, 5)
    check("Готов" in name_changes, "the new result text was announced as a name change")
    check("Ортана" in name_changes, "the new project name was announced as a name change")

    # "Контроль таблиц" opens the editor on the project.
    edit = named(main, "Контроль таблиц", "push button")
    if not check(edit is not None, "the toolbar button \"Контроль таблиц\" is reachable"):
        return
    press(edit)
    editor = wait_for("the editor", lambda: zemtab_frame("Редактор таблиц"))
    if not check(editor is not None, "the table editor \"Редактор таблиц\" is in the tree"):
        return
    graph = wait_for("the graph", lambda: named(editor, "График"))
    if check(graph is not None, "the graph is named \"График\""):
        description = graph.description
        check("уровень 0…" in description and "объём" in description and "л" in description,
              "the graph's description names its ranges (%r)" % description)
    labels = names_of(editor, "label")
    check("Ортана" in labels, "the editor's file panel reads the project name")
    check("FrDia" in labels, "the readout reads what it shows (\"FrDia\")")
    tabs = names_of(editor, "page tab")
    check(len(tabs) == 4 and all(tabs), "the four tabs are read by their titles (%r)" % tabs)
    if graph is not None and tabs:
        check(graph.description.startswith(tabs[0]), "the graph's description names the table")
    check(program.poll() is None, "zemtab is still running")


def main():
    zemtab_program, work = sys.argv[1], sys.argv[2]
    run(zemtab_program, work, checks)
    if not failures:
        run(zemtab_program, work, checks_after_restart)
    if failures:
        print("%d check(s) failed" % len(failures), flush=True)
        return 1
    open(os.path.join(work, "passed"), "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
