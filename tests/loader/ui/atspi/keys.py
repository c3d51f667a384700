"""zemtab's main job with the keyboard alone, as an operator without a mouse does it.

Started by ./run --wm inside a D-Bus session on an Xvfb display with openbox, COM1 on a simulated
unit:
    keys.py ZEMTAB WORKDIR SOURCE_DIR
Keys go to the display through xdotool, as a keyboard's would; the accessibility tree tells when
the program is ready for the next one (what has the focus, which window shows), so no step waits
a fixed time. The job: open a form file, edit a cell in the import dialog's table editor, import,
write to the unit, read back, compare, save, make the record, leave. Every window met on the way is
walked for controls without a name. The file saved at the end must hold the edited volume. Writes
WORKDIR/passed when every check held; ends zemtab in any case.
"""

import os
import shutil
import subprocess
import sys

import pyatspi

import common
from common import check, check_names, named, text_of, wait_for, walk, window

# The last object that took the keyboard's focus, as the focus events tell it.
last_focus = [None]


# The window the keys go to, as the activation events tell it.
active = [None]


def on_activate(event):
    active[0] = event.source


def on_deactivate(event):
    if active[0] == event.source:
        active[0] = None


def on_focus(event):
    if event.detail1 == 1 and event.source is not None:
        last_focus[0] = event.source


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "30"] + list(keys), check=True)


def main_key(*keys):
    """Keys for the main window, once it is the window the keys go to again (a dialog or a box
    over it has just closed)."""
    check(wait_for("the main window to be active", lambda: name(active[0]) == "Zemtab 1.03")
          is not None, "the main window takes the keys " + "+".join(keys))
    key(*keys)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "10", text], check=True)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def focus_on(what, probe, seconds=common.DEADLINE_S):
    """Waits until the object with the focus is one probe(node) takes; that object, or None."""
    def found():
        # Qt moves its focus in a window before the window manager has made that window the
        # one the keys go to: both must have happened.
        node = last_focus[0]
        return node if node is not None and probe(node) and top(node) == active[0] else None
    node = wait_for(what, found, seconds)
    if node is None:
        last = last_focus[0]
        print("the focus is on %s %r in %r, the active window %r; windows: %r" % (
            role(last), name(last), name(top(last)), name(active[0]),
            [(role(w), name(w)) for w in common.windows()]), flush=True)
    check(node is not None, "the focus is on " + what)
    return node


def top(node):
    """The window an object is in."""
    while node is not None:
        parent = node.parent
        if parent is None or role(parent) == "application":
            return node
        node = parent
    return None


def menu(main, *steps):
    """Opens menus by their letters and gives the last letter to the item: steps are (keys, the
    menu that must show before the next key)."""
    for keys, shows in steps:
        if shows == "Проект":
            main_key(keys)
        else:
            key(keys)
        if shows is not None:
            shown = wait_for("the menu \"%s\"" % shows, lambda: next(
                (n for n in walk(main) if role(n) == "popup menu" and n.name == shows and
                 common.showing(n)), None), 10)
            if not check(shown is not None, "the menu \"%s\" opens by its letter" % shows):
                return False
    return True


def answer_box(title, keys, what):
    """Waits for the box read as title, checks its names, answers it with keys."""
    button = focus_on("a button of the box \"%s\"" % title,
                      lambda n: top(n) is not None and name(top(n)) == title)
    if not check(button is not None, what):
        return False
    check_names(top(button), "the box \"%s\"" % title)
    key(*keys)
    return check(wait_for("the box to go", lambda: window(title) is None, 10) is not None,
                 "the box \"%s\" answered by its key" % title)


def file_dialog(path, what):
    """In the file dialog that comes up: the name typed over what it proposes, then Enter."""
    field = focus_on("the file dialog's name field", lambda n: role(n) == "text" and
                     role(top(n)) == "dialog" and top(n).name not in ("Импорт", "Канал"))
    if field is None:
        return False
    check_names(top(field), what)
    key("ctrl+a")
    type_text(path)
    key("Return")
    return True


def data_lines(cli, path):
    out = subprocess.run([cli, "convert", path], capture_output=True, text=True)
    return [line for line in out.stdout.splitlines() if not line.startswith("#")]


def checks(program, work, cli):
    main = wait_for("the main window \"Zemtab 1.03\"", lambda: window("Zemtab 1.03"))
    if not check(main is not None, "zemtab's main window is up"):
        return
    focus_on("the first toolbar button", lambda n: name(n) == "Новый проект")

    # Ctrl+O, the form file's name, Enter: the import dialog, its list focused.
    form = os.path.join(work, "form.fs")
    main_key("ctrl+o")
    if not file_dialog(form, "the open dialog"):
        return
    grid = focus_on("the import dialog's list",
                    lambda n: role(n) == "table" and name(n) == "Таблицы файла-формы")
    if grid is None:
        return
    check_names(top(grid), "the import dialog")

    # Alt+Р: the table editor, its records focused; Down twice and Enter edit the volume of the
    # third record (20 mm).
    key("alt+Cyrillic_er")
    records = focus_on("the editor's records", lambda n: role(n) in ("table", "table cell") and
                       top(n) is not None and top(n).name == "Редактор таблиц")
    if records is None:
        return
    editor = top(records)
    check_names(editor, "the table editor")
    key("Down", "Down", "Return")
    box = focus_on("the edit box", lambda n: role(n) == "text" and "строка 3" in name(n))
    if box is None:
        return
    check("V" in name(box) and name(box).startswith("Записи таблицы канала 1"),
          "the edit box is named by its cell (%r)" % name(box))
    check_names(top(box), "the edit box")
    old = text_of(box)
    new = str(int(old) + 1)
    key("ctrl+a")
    type_text(new)
    key("Return")
    table = next((n for n in walk(editor) if role(n) == "table"), None)
    edited = wait_for("the cell to show " + new, lambda: table.queryTable().getAccessibleAt(
        2, 1).name == new, 10)
    check(edited is not None, "the cell shows the typed volume %s (was %s)" % (new, old))

    # Ctrl+W closes the editor; Alt+O is the import's OK, whose question about the changed form
    # Alt+Н answers No.
    key("ctrl+w")
    focus_on("the import dialog's list again", lambda n: top(n) is not None and
             name(top(n)).startswith("Импорт "))
    key("alt+o")
    if not answer_box("Сохранить форму?", ["alt+Cyrillic_en"], "OK asks about the changed form"):
        return
    grid = focus_on("the main window's grid",
                    lambda n: role(n) in ("table", "table cell") and top(n) is not None and
                    top(n).name == "Zemtab 1.03")
    check_names(main, "the main window with the imported tables")

    # "Проект" > "Ортана" > "Запись", by their letters.
    ran = common.unit_command(work, lambda: menu(main, ("alt+Cyrillic_pe", "Проект"),
                                                 ("Cyrillic_o", "Ортана"),
                                                 ("Cyrillic_ze", None)), "the write")
    check(ran, "the write ran")
    check(wait_for("\"Готов\"", lambda: named(main, "Готов", "label"), 10) is not None,
          "the write ended with \"Готов\"")

    # "Чтение" back from the unit, then "Сравнение", whose "OKEY" Enter closes.
    ran = common.unit_command(work, lambda: menu(main, ("alt+Cyrillic_pe", "Проект"),
                                                 ("Cyrillic_o", "Ортана"),
                                                 ("Cyrillic_che", None)), "the read")
    check(ran, "the read ran")
    check(wait_for("the project \"Ортана\"", lambda: named(main, "Ортана", "label"), 10)
          is not None, "the unit's tables came back as the project \"Ортана\"")
    ran = common.unit_command(work, lambda: menu(main, ("alt+Cyrillic_pe", "Проект"),
                                                 ("Cyrillic_o", "Ортана"),
                                                 ("Cyrillic_es", None)), "the compare")
    check(ran, "the compare ran")
    answer_box("OKEY", ["Return"], "the compare says \"OKEY\"")

    # Ctrl+S saves the project; "Отчёт..." (Alt+П, Т) makes the record, which says where.
    saved = os.path.join(work, "saved.fs")
    main_key("ctrl+s")
    if file_dialog(saved, "the save dialog"):
        check(wait_for("the saved file", lambda: os.path.exists(saved), 10) is not None,
              "Ctrl+S wrote the project")
    record = os.path.join(work, "record.pdf")
    if menu(main, ("alt+Cyrillic_pe", "Проект"), ("Cyrillic_te", None)) and \
            file_dialog(record, "the record's save dialog"):
        said = "Отчёт записан: " + record
        heard = wait_for("the record's announcement", lambda: any(
            said in n for n in common.name_changes), 10)
        check(heard is not None, "the record says where it was written")
        with open(record, "rb") as f:
            check(f.read(5) == b"%PDF-", "the record is a PDF file")

    # Ctrl+Q leaves: the project is saved, so nothing is asked.
    main_key("ctrl+q")
    try:
        status = program.wait(timeout=common.DEADLINE_S)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, "Ctrl+Q ended zemtab with status 0 (%r)" % status)

    # What was saved holds the edited volume, and only that differs from the form file.
    before = data_lines(cli, form)
    after = data_lines(cli, saved)
    changed = [(b, a) for b, a in zip(before, after) if b != a]
    check(len(before) == len(after) and changed == [("20\t" + old, "20\t" + new)],
          "the saved tables differ from the form file in the edited volume alone (%r)" %
          changed[:3])


def main():
    zemtab_program, work, src = sys.argv[1], sys.argv[2], sys.argv[3]
    cli = os.environ.get("ZEMTAB_CLI", os.path.join(os.path.dirname(zemtab_program), "..",
                                                    "cli", "zemtab-cli"))
    # A Latin and a Russian layout, as an operator's keyboard has them: the Cyrillic letters
    # then have keys of their own, so xdotool need not lend them one for each press (which the
    # program may see after the key is given back).
    subprocess.run(["setxkbmap", "-layout", "us,ru"], check=True)
    shutil.copy(os.path.join(src, "examples", "tank.fs"), os.path.join(work, "form.fs"))
    with open(os.path.join(work, "zemtab.cfg"), "wb") as f:
        f.write(common.settings_record(show_traffic=False, forms_folder=work + "/"))
    # Listening before the program starts: its main window's activation comes first of all.
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_activate, "window:activate")
    pyatspi.Registry.registerEventListener(on_deactivate, "window:deactivate")
    common.listen()
    # COM1 is the unit's line.
    common.run(lambda program: checks(program, work, cli), zemtab_program, work,
               {"SORK_COM1": os.environ["UNIT_LINE"]})
    return common.finish(work)


if __name__ == "__main__":
    sys.exit(main())
