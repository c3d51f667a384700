"""Runs a command as the reaper of everything it starts, and ends what is left of it.

The D-Bus session starts the accessibility bus and registry as daemons that leave their parent;
without a reaper of our own they end as zombies of whatever runs as process 1 (in a container
often nothing reaps them), or outlive the test if they hang.
    reap.py COMMAND [ARG...]
Exits with the command's status.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
GRACE_S = 5


def children():
    """The processes this one has taken in, besides the command."""
    me = str(os.getpid())
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[1] == me:
            found.append(int(entry))
    return found


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def main():
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("reap.py: cannot become a subreaper; daemons of the test may be left", flush=True)
    status = subprocess.call(sys.argv[1:])
    # What the command started ends with the session; give it a moment, then end it.
    end = time.monotonic() + GRACE_S
    while time.monotonic() < end:
        reap()
        if not children():
            break
        time.sleep(0.1)
    for pid in children():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    time.sleep(0.1)
    reap()
    return status


if __name__ == "__main__":
    sys.exit(main())
