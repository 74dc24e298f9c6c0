#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Every source file of the tree (C, C++, Java, Python, shell, CMake, the Makefile, .ci/run) names its
licence in an SPDX line right below its opening comment and shebang: lists the files that do not, or
with --add writes the line into them. usage: check_spdx.py [--add] [TREE]. Exits 1 when a file lacks
it and --add was not given."""
import os
import subprocess
import sys

LINE = "SPDX-License-Identifier: Apache-2.0"
SLASHES = (".cpp", ".h", ".c", ".java")
HASHES = (".py", ".sh", ".cmake")
HASH_NAMES = ("CMakeLists.txt", "Makefile", "run")

arguments = [argument for argument in sys.argv[1:] if argument != "--add"]
add = len(arguments) < len(sys.argv) - 1
root = os.path.abspath(arguments[0] if arguments else os.path.join(os.path.dirname(__file__), ".."))


def comment_for(path):
    name = os.path.basename(path)
    if name.endswith(SLASHES):
        return "// " + LINE
    if name.endswith(HASHES) or name in HASH_NAMES:
        return "# " + LINE
    return None


def opening_end(lines, comment):
    """The index after the shebang and the opening comment: a /* block, or the run of comment lines."""
    index = 1 if lines and lines[0].startswith("#!") else 0
    if index < len(lines) and lines[index].lstrip().startswith("/*"):
        while index < len(lines) and "*/" not in lines[index]:
            index += 1
        return min(index + 1, len(lines))
    marker = comment.split(" ")[0] + " "
    while index < len(lines) and lines[index].startswith(marker):
        index += 1
    return index


files = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True,
                       text=True).stdout.split("\0")
missing = []
for relative in files:
    if not relative or relative.startswith("tests/fuzz/corpus/"):
        continue
    if relative == ".ci/run" or os.path.basename(relative) != "run":
        comment = comment_for(relative)
    else:
        comment = None
    if comment is None:
        continue
    path = os.path.join(root, relative)
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    if any(LINE in line for line in lines[:opening_end(lines, comment) + 1]):
        continue
    if add:
        at = opening_end(lines, comment)
        lines.insert(at, comment)
        with open(path, "w", encoding="utf-8") as file:
            file.write("\n".join(lines))
    else:
        missing.append(relative)
for relative in missing:
    print(f"{relative}: no '{LINE}' line at its top")
sys.exit(1 if missing else 0)
