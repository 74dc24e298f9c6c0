#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Runs a command on a terminal of its own and types each line once its prompt shows, in turn;
prints all that the terminal showed.
Usage: answer_prompt.py PROMPT LINE COMMAND [ARGUMENT...]
   or: answer_prompt.py PROMPT LINE [PROMPT LINE]... -- COMMAND [ARGUMENT...]"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time


def echoing(terminal):
    """True while the terminal still echoes what is typed, as it does before the program (under
    wine: its console) has taken the terminal over; a line typed then is shown and dropped."""
    return bool(termios.tcgetattr(terminal)[3] & termios.ECHO)


def main():
    if "--" in sys.argv:
        split = sys.argv.index("--")
        answers, command = sys.argv[1:split], sys.argv[split + 1:]
    else:
        answers, command = sys.argv[1:3], sys.argv[3:]
    pending = [(answers[i].encode(), answers[i + 1].encode()) for i in range(0, len(answers), 2)]
    pid, terminal = pty.fork()
    if pid == 0:
        # A terminal of no size is one that a console program cannot lay its lines out on.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        os.execvp(command[0], command)
    shown, seen = b"", 0

    def answer():
        """Types the next line when its prompt has shown since the last line was typed."""
        nonlocal seen
        if pending and pending[0][0] in shown[seen:] and not echoing(terminal):
            seen = shown.index(pending[0][0], seen) + len(pending[0][0])
            os.write(terminal, pending.pop(0)[1] + b"\r")

    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 0.2)
        if not ready:
            answer()
            continue
        try:
            chunk = os.read(terminal, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
        answer()
    sys.stdout.buffer.write(shown)
    # A command still waiting for its line when time is up is ended.
    for _ in range(50):
        ended, status = os.waitpid(pid, os.WNOHANG)
        if ended:
            sys.exit(os.waitstatus_to_exitcode(status))
        time.sleep(0.1)
    os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
