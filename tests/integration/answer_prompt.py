#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Runs a command on a terminal of its own and types one line once the prompt shows; prints all
that the terminal showed. Usage: answer_prompt.py PROMPT LINE COMMAND [ARGUMENT...]"""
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
    prompt, line, command = sys.argv[1].encode(), sys.argv[2].encode(), sys.argv[3:]
    pid, terminal = pty.fork()
    if pid == 0:
        # A terminal of no size is one that a console program cannot lay its lines out on.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        os.execvp(command[0], command)
    shown, typed = b"", False
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        ready, _, _ = select.select([terminal], [], [], 0.2)
        if not ready:
            if not typed and prompt in shown and not echoing(terminal):
                os.write(terminal, line + b"\r")
                typed = True
            continue
        try:
            chunk = os.read(terminal, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
        if not typed and prompt in shown and not echoing(terminal):
            os.write(terminal, line + b"\r")
            typed = True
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
