"""What names.py and keys.py share: waiting on the accessibility tree with a deadline, walking it,
finding zemtab's windows, and the check that every control a listener meets is named in words.
"""

import os
import re
import signal
import struct
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

DEADLINE_S = 30
# A call into the program waits this long for its answer: long enough for a busy machine.
CALL_TIMEOUT_MS = 10000
PRESS_TIMEOUT_MS = 500

# What a listener is told of or can go to: these roles are checked for a name.
INFORMATIVE = {
    "alert", "check box", "combo box", "dialog", "frame", "icon", "image", "label", "list",
    "list box", "menu", "menu bar", "menu item", "page tab", "page tab list", "popup menu",
    "progress bar", "push button", "radio button", "scroll bar", "slider", "spin button",
    "status bar", "table", "text", "toggle button", "tool bar", "tree", "tree table",
}
# A name that is a control's identifier rather than words: "FrDia", "TabGrid", "Memo1".
# (A table's title from a file, such as "t1", is data and stays as it is.)
IDENTIFIER = re.compile(r"^[A-Za-z]*[a-z][A-Z][A-Za-z0-9_]*$|^[A-Z][A-Za-z_]*[0-9]+$")

failures = []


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
        time.sleep(0.05)
    print("timed out waiting for " + what, flush=True)
    return None


def walk(node, depth=0):
    """Every node below node, depth first, leaving out the cells of tables and lists: the
    editor's grid has thousands, each one more round trip to the program."""
    if node is None or depth > 40:
        return
    yield node
    if node.getRoleName() in ("table", "list", "tree", "tree table"):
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


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def windows():
    """zemtab's top-level windows that show."""
    desktop = pyatspi.Registry.getDesktop(0)
    found = []
    for app in desktop:
        if app is None:
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and showing(window):
                found.append(window)
    return found


def window(title):
    for w in windows():
        if w.name == title:
            return w
    return None


def window_with(probe):
    """The first showing window for which probe(window) holds."""
    for w in windows():
        if probe(w):
            return w
    return None


def focused():
    """The object that has the keyboard's focus, in any of zemtab's windows."""
    for w in windows():
        for node in walk(w):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return node
    return None


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return node.name


def unnamed(root):
    """What a listener meets in root without a name, or under an identifier."""
    found = []
    for node in walk(root):
        if not showing(node):
            continue
        role = node.getRoleName()
        state = node.getState()
        if role not in INFORMATIVE and not state.contains(pyatspi.STATE_FOCUSABLE):
            continue
        name = node.name or ""
        # A label that shows nothing says nothing; a field is read by its content as well.
        if role == "label" and not text_of(node):
            continue
        if not name.strip():
            parent = node.parent
            found.append("%s without a name in %s %r" % (
                role, parent.getRoleName() if parent else "", parent.name if parent else ""))
        elif IDENTIFIER.match(name.strip()):
            found.append("%s named %r" % (role, name))
    return found


def check_names(root, what):
    found = unnamed(root)
    return check(not found, "every control of %s is named in words%s" %
                 (what, "" if not found else " (" + "; ".join(found) + ")"))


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


def journal_lines(work):
    try:
        with open(os.path.join(work, "journal.tsv"), encoding="utf-8", errors="replace") as f:
            return len(f.readlines())
    except OSError:
        return 0


# The names announced, as changes of an object's name, in their order (the object's name when the
# event was taken in).
name_changes = []


def on_name_change(event):
    name_changes.append(event.source.name if event.source is not None else "")


def listen():
    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")


def unit_command(work, give, what):
    """Gives a unit command (give()) until it has run, and waits for its end: a command given
    within the lock-out after the last operation is ignored, which shows as no announcement (the
    busy text) and no new line in the journal, where each operation ends. True when it ran."""
    before = journal_lines(work)
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        announced = len(name_changes)
        give()
        if wait_for(what + " to start", lambda: len(name_changes) > announced or
                    journal_lines(work) > before, 2):
            return wait_for(what + " to end", lambda: journal_lines(work) > before) is not None
    return False


def settings_record(show_traffic, forms_folder=""):
    """The 275-byte settings file: COM1 at 9600 8E1, a time-out of 2000 ms."""
    folder = forms_folder.encode()[:259]
    return (bytes([0xAA, 0x1F, 0x70, 0x0C, 1 if show_traffic else 0, 0, 7, 2, 4, 0, 0]) +
            struct.pack("<i", 2000) + folder + bytes(260 - len(folder)))


# How long a start may take to fail on the display before it counts as started.
START_GRACE_S = 3
STARTS = 3


def start(zemtab_program, log, env):
    """Starts zemtab with its output in log. A start that could not connect to the display, as
    happens now and then on a loaded machine although the display answers, is tried again, up to
    STARTS times; any other end of the program is left to the checks."""
    for attempt in range(1, STARTS + 1):
        log.flush()
        mark = os.path.getsize(log.name)
        program = subprocess.Popen([zemtab_program], stdout=log, stderr=subprocess.STDOUT, env=env)
        try:
            program.wait(timeout=START_GRACE_S)
        except subprocess.TimeoutExpired:
            return program
        with open(log.name, errors="replace") as f:
            f.seek(mark)
            said = f.read()
        if "could not connect to display" not in said or attempt == STARTS:
            return program
        print("atspi: zemtab could not connect to the display; starting it again", flush=True)
    return program


def run(checks, zemtab_program, work, env=None):
    """Starts zemtab (with env added to the environment), runs checks(program), ends zemtab in
    any case. True when every check so far held."""
    log = open(os.path.join(work, "zemtab.log"), "a")
    program = start(zemtab_program, log, dict(os.environ, **(env or {})))
    Atspi.set_timeout(CALL_TIMEOUT_MS, CALL_TIMEOUT_MS)
    try:
        checks(program)
    except Exception as e:  # a broken tree or a lost program: a failure, with what happened
        check(False, "the checks ran to their end (%r)" % e)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=5)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        log.close()
    return not failures


def finish(work):
    """The test's exit status; WORKDIR/passed when every check held, else zemtab's output."""
    if failures:
        with open(os.path.join(work, "zemtab.log")) as f:
            sys.stdout.write("zemtab's output:\n" + f.read())
        print("%d check(s) failed" % len(failures), flush=True)
        return 1
    open(os.path.join(work, "passed"), "w").close()
    return 0
