#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Runs a notify service and sends it COUNT pause/continue pairs, each after the last was answered.

usage: control_pairs.py SOCKET COUNT COMMAND...
A signal does not queue, so each pair waits for the state it asked for before the next; the
service's other reports (a handler's registration repeats the state) are passed over. Ends the
service with SIGTERM and exits with its exit status, or 90 when an answer or the end never came.
"""
import os
import signal
import socket
import subprocess
import sys
import time

path, count, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
listener.bind(path)
listener.settimeout(10)
service = subprocess.Popen(command, env=dict(os.environ, NOTIFY_SOCKET=path))


def wait_for(prefix):
    # Ten seconds in all: the other reports may keep coming while the answer does not.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            datagram = listener.recv(4096).decode()
        except socket.timeout:
            return False
        if datagram.startswith(prefix):
            return True
    return False


def give_up(what):
    print("control_pairs: no answer to " + what, file=sys.stderr)
    service.kill()
    service.wait()
    sys.exit(90)


# Running, then running again once the first handler offers pause.
if not wait_for("READY=1") or not wait_for("READY=1"):
    give_up("the start")
for pair in range(count):
    service.send_signal(signal.SIGTSTP)
    if not wait_for("STATUS=paused"):
        give_up("pause %d" % (pair + 1))
    service.send_signal(signal.SIGCONT)
    if not wait_for("READY=1"):
        give_up("continue %d" % (pair + 1))
service.send_signal(signal.SIGTERM)
# Reading on until the end, as a service manager does: a service may wait for its reports to go out.
listener.settimeout(0.1)
deadline = time.monotonic() + 30
while service.poll() is None and time.monotonic() < deadline:
    try:
        listener.recv(4096)
    except socket.timeout:
        pass
if service.poll() is None:
    give_up("the stop")
sys.exit(service.returncode)
