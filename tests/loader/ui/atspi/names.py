"""zemtab through AT-SPI, as a screen reader sees it.

Started by ./run inside a D-Bus session on an Xvfb display, with a simulated unit that holds the
sample tables on the line in UNIT_LINE:
    names.py ZEMTAB WORKDIR SOURCE_DIR
Starts zemtab with the traffic window shown and checks that every control of the main window, the
traffic window, the "Канал" dialog, a message box and the table editor is named in words; that the
status panels are read as the texts they show ("ПРОЕКТ", "ОРТАНА", the unit version, the result)
and a change of those texts is announced; and that the editor's file panel, readout and graph are
named and described. In "Связь" it gives COM1 the unit's line as its device (no SORK_COM1 is set),
reads the unit's tables through it, and finds the choice again after a restart. Writes
WORKDIR/passed when every check held; ends zemtab in any case.
"""

import os
import sys
import time

import pyatspi

import common
from common import check, check_names, named, names_of, press, showing, wait_for, walk, window


def open_link_dialog(main):
    """The main menu's "Связь": the link settings dialog "Канал"."""
    item = wait_for("the menu item \"Связь\"", lambda: named(main, "Связь", "menu item"))
    if not check(item is not None, "the menu item \"Связь\" is reachable"):
        return None
    press(item)
    dialog = wait_for("the dialog \"Канал\"", lambda: window("Канал"))
    check(dialog is not None, "the link settings dialog \"Канал\" is in the tree")
    return dialog


def device_field(dialog):
    return named(dialog, "Устройство порта", "text")


def choose_device(main):
    """COM1, the port of a first start, given the unit's line as its device; OK."""
    dialog = open_link_dialog(main)
    if dialog is None:
        return False
    check_names(dialog, "the dialog \"Канал\"")
    # A list is read by its choice and labelled by its label.
    ports = [n for n in walk(dialog) if n.getRoleName() == "combo box"]
    labels = [t.name for n in ports for r in n.getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
    check("порт" in labels, "the port list is labelled \"порт\" (%r)" % labels)
    field = wait_for("the device field", lambda: device_field(dialog))
    if not check(field is not None, "the device field is named \"Устройство порта\""):
        return False
    check(field.queryText().getText(0, -1) == "/dev/ttyS0", "COM1's device reads \"/dev/ttyS0\"")
    wait = named(dialog, "Ожидание байта, мс", "text")
    check(wait is not None, "the byte wait's field is named \"Ожидание байта, мс\"")
    field.queryEditableText().setTextContents(os.environ["UNIT_LINE"])
    press(named(dialog, "OK", "push button"))
    closed = wait_for("the dialog to close", lambda: window("Канал") is None)
    return check(closed is not None, "OK closes the dialog")


def checks_after_restart(program):
    main = wait_for("the main window again", lambda: window("Zemtab 1.03"))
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

def checks(program, work):
    main = wait_for("the main window \"Zemtab 1.03\"", lambda: window("Zemtab 1.03"))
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

    # COM1 on the unit's line, chosen in the dialog: the read below goes through it.
    if not choose_device(main):
        return

    # "Чтение из Ортаны": it runs once the lock-out after start-up has passed.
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
    with open(os.path.join(work, "zemtab.cfg"), "wb") as f:
        f.write(common.settings_record(show_traffic=True))
    if common.run(lambda program: checks(program, work), zemtab_program, work):
        common.run(checks_after_restart, zemtab_program, work)
    return common.finish(work)


if __name__ == "__main__":
    sys.exit(main())
