"""zemtab through AT-SPI, as a screen reader sees it.

Started by ./run inside a D-Bus session on an Xvfb display, with COM1 on a simulated unit that
holds the sample tables:
<<<<<<< HEAD
    names.py ZEMTAB WORKDIR SOURCE_DIR
Starts zemtab with the traffic window shown and checks that every control of the main window, the
traffic window, the "Канал" dialog, a message box and the table editor is named in words; that the
status panels are read as the texts they show ("ПРОЕКТ", "ОРТАНА", the unit version, the result)
and a change of those texts is announced; and that the editor's file panel, readout and graph are
named and described. Writes WORKDIR/passed when every check held; ends zemtab in any case.
=======
    names.py ZEMTAB WORKDIR
Starts zemtab, waits for its main window in the accessibility tree, and checks that the status
panels are read as the texts they show ("ПРОЕКТ", "ОРТАНА", the unit version, the result), that
a change of those texts is announced, and that the table editor's file panel, readout and graph
are named and described. In "Связь" it gives COM1 the unit's line as its device (no SORK_COM1 is
set), reads the unit's tables through it, and finds the choice again after a restart.
Writes WORKDIR/passed when every check held; ends zemtab in any case.
>>>>>>> main
"""

import os
import sys
import time

import pyatspi

import common
from common import check, check_names, named, names_of, press, wait_for, walk, window

<<<<<<< HEAD
def checks(program, work):
    main = wait_for("the main window \"Zemtab 1.03\"", lambda: window("Zemtab 1.03"))
=======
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
>>>>>>> main
    if not check(main is not None, "zemtab's main window is in the AT-SPI tree"):
        return
    common.listen()
    check_names(main, "the main window")

    traffic = wait_for("the traffic window", lambda: window("Обмен"))
    if check(traffic is not None, "the traffic window is read as \"Обмен\""):
        check_names(traffic, "the traffic window")

    labels = names_of(main, "label")
    check("ПРОЕКТ" in labels, "the project bar's first panel reads \"ПРОЕКТ\"")
    check("ОРТАНА" in labels, "the unit bar's first panel reads \"ОРТАНА\"")
    check("?" in labels, "the unit version panel reads \"?\" at start-up")

<<<<<<< HEAD
    # "Чтение из Ортаны": it runs once the lock-out after start-up has passed.
=======
    # COM1 on the unit's line, chosen in the dialog: the read below goes through it.
    if not choose_device(main):
        return

    # "Чтение из Ортаны": once the lock-out after start-up has passed, the unit's tables come in.
>>>>>>> main
    button = wait_for("the toolbar button", lambda: named(main, "Чтение из Ортаны", "push button"))
    if not check(button is not None, "the toolbar button \"Чтение из Ортаны\" is reachable"):
        return
    check(common.unit_command(work, lambda: press(button), "the read"), "the read ran")
    done = wait_for("\"Готов\"", lambda: named(main, "Готов", "label"))
    check(done is not None, "the result panel reads \"Готов\" after the read")
    labels = names_of(main, "label")
    check("Ортана" in labels, "the project name panel reads \"Ортана\"")
    check(any(n.strip() == "570" for n in labels), "the unit version panel reads \"570 \"")
    heard = common.name_changes
    wait_for("the announcements", lambda: "Готов" in heard and "Ортана" in heard, 5)
    check("Готов" in heard, "the new result text was announced as a name change")
    check("Ортана" in heard, "the new project name was announced as a name change")
    check_names(main, "the main window with the unit's tables")

    # "Связь": the dialog, its first field focused, every control named.
    link = named(main, "Связь", "menu item")
    if check(link is not None, "the menu item \"Связь\" is reachable"):
        press(link)
        dialog = wait_for("the dialog \"Канал\"", lambda: window("Канал"))
        if check(dialog is not None, "the dialog \"Канал\" comes up"):
            check_names(dialog, "the dialog \"Канал\"")
            # A list is read by its choice and labelled by its label.
            ports = [n for n in walk(dialog) if n.getRoleName() == "combo box"]
            labels = [t.name for n in ports for r in n.getRelationSet()
                      if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                      for t in (r.getTarget(i) for i in range(r.getNTargets()))]
            check("порт" in labels, "the port list is labelled \"порт\" (%r)" % labels)
            cancel = named(dialog, "Cancel", "push button")
            if cancel is not None:
                press(cancel)
            check(wait_for("the dialog to close", lambda: window("Канал") is None, 10),
                  "Cancel closes it")

    # "Новый" over the modified project read from the unit: the box is read by its question.
    new = named(main, "Новый", "menu item")
    if check(new is not None, "the menu item \"Новый\" is reachable"):
        press(new)
        box = wait_for("the box \"Сохранить проект?\"", lambda: window("Сохранить проект?"))
        if check(box is not None, "the save question is read as \"Сохранить проект?\""):
            check_names(box, "the box \"Сохранить проект?\"")
            buttons = sorted(names_of(box, "push button"))
            check(buttons == ["Да", "Нет", "Отмена"], "its buttons speak Russian (%r)" % buttons)
            cancel = named(box, "Отмена", "push button")
            if cancel is not None:
                press(cancel)
            check(wait_for("the box to close", lambda: window("Сохранить проект?") is None, 10),
                  "\"Отмена\" closes it")

    # "Контроль таблиц" opens the editor on the project.
    edit = named(main, "Контроль таблиц", "push button")
    if not check(edit is not None, "the toolbar button \"Контроль таблиц\" is reachable"):
        return
    press(edit)
    editor = wait_for("the editor", lambda: window("Редактор таблиц"))
    if not check(editor is not None, "the table editor \"Редактор таблиц\" is in the tree"):
        return
    graph = wait_for("the graph", lambda: named(editor, "График"))
    if check(graph is not None, "the graph is named \"График\""):
        check(graph.getRoleName() == "image", "the graph's role is an image")
        description = graph.description
        check("уровень 0…" in description and "объём" in description and "л" in description,
              "the graph's description names its ranges (%r)" % description)
    check_names(editor, "the table editor")
    labels = names_of(editor, "label")
    check("Ортана" in labels, "the editor's file panel reads the project name")
    check("Курсор L = 0" in labels, "the readout reads the cursor's place from the start")
    tabs = names_of(editor, "page tab")
    check(len(tabs) == 4 and all(tabs), "the four tabs are read by their titles (%r)" % tabs)
    if graph is not None and tabs:
        check(graph.description.startswith(tabs[0]), "the graph's description names the table")
    grids = [n for n in walk(editor) if n.getRoleName() == "table"]
    check(len(grids) == 1 and tabs and grids[0].name.endswith("«" + tabs[0] + "»"),
          "the record grid is read with its table's title (%r)" % [g.name for g in grids])
    check(program.poll() is None, "zemtab is still running")


def main():
    zemtab_program, work = sys.argv[1], sys.argv[2]
<<<<<<< HEAD
    with open(os.path.join(work, "zemtab.cfg"), "wb") as f:
        f.write(common.settings_record(show_traffic=True))
    return common.run(lambda program: checks(program, work), zemtab_program, work)
=======
    run(zemtab_program, work, checks)
    if not failures:
        run(zemtab_program, work, checks_after_restart)
    if failures:
        print("%d check(s) failed" % len(failures), flush=True)
        return 1
    open(os.path.join(work, "passed"), "w").close()
    return 0
>>>>>>> main


if __name__ == "__main__":
    sys.exit(main())
