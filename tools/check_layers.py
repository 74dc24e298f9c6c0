#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Lists every include in the product code that runs against the layers, every way around the
platform seam (_WIN32 tests outside platform/, windows.h but through its one wrapper, a header other
than the C library's in a layer of the ground below the platform), every include that points up
wyr-pack's folders, and every pair of units (a .h/.cpp pair of one stem) that include each other.
Exits 1 when it finds any. The layer order is the build's own, from cmake/layers.cmake, and the
subsystems wyr-pack may use are its include view's, from wyr-pack/CMakeLists.txt; wyr-pack's folder
order is kept here."""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))


def read_layers():
    with open(os.path.join(root, "cmake", "layers.cmake"), encoding="utf-8") as file:
        match = re.search(r"set\(WYR_LAYERS\s+([^)]*)\)", file.read())
    if not match:
        sys.exit("check_layers: no set(WYR_LAYERS ...) in cmake/layers.cmake")
    return match.group(1).split()


def read_pack_view():
    with open(os.path.join(root, "wyr-pack", "CMakeLists.txt"), encoding="utf-8") as file:
        match = re.search(r"wyr_include_view\(wyr-pack\s+([^)]*)\)", file.read())
    if not match:
        sys.exit("check_layers: no wyr_include_view(wyr-pack ...) in wyr-pack/CMakeLists.txt")
    return set(match.group(1).split())


layers = read_layers()
allowed = {layer: set(layers[: index + 1]) for index, layer in enumerate(layers)}
# The packager sits beside the subsystems and uses those its include view shows.
allowed["wyr-pack"] = read_pack_view() | {"wyr-pack"}
seam_wrapper = "platform/win32/windows_api.h"
# The layers below the platform are plain code over bytes and text that every target and the
# launcher (which carries no C++ library) compile alike: they include the C library's headers alone.
ground = set(layers[: layers.index("platform")]) if "platform" in layers else set()
c_headers = {"stddef.h", "stdint.h", "string.h", "stdlib.h", "stdio.h", "stdarg.h", "limits.h"}
# wyr-pack's folders bottom up: each may include only itself and those before it.
pack_folders = ["io", "zip", "image", "jar", "package", "folder", "inspect", "cli"]

include_pattern = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
win32_test = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b_WIN32\b")
problems = []
# Which unit includes which: a unit is a file's path without its ending, so that a header and its
# source count as one.
uses = {}


def unit_of(relative):
    return os.path.splitext(relative)[0]


def pack_folder_problem(relative, target):
    """Why a wyr-pack file may not include 'target', or None."""
    parts = relative.split("/")
    if len(parts) != 3 or parts[1] not in pack_folders:
        return f"not in one of wyr-pack's folders ({', '.join(pack_folders)})"
    if not target.startswith("wyr-pack/"):
        return None
    target_parts = target.split("/")
    if len(target_parts) != 3 or target_parts[1] not in pack_folders:
        return f"wyr-pack/{parts[1]}/ includes {target}, which is not in one of wyr-pack's folders"
    if pack_folders.index(target_parts[1]) > pack_folders.index(parts[1]):
        return f"wyr-pack/{parts[1]}/ includes {target}, a folder above it"
    return None


for folder in allowed:
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            if folder == "wyr-pack" and relative.count("/") != 2:
                problems.append(f"{relative}: {pack_folder_problem(relative, '')}")
            with open(path, encoding="utf-8") as file:
                for number, line in enumerate(file, 1):
                    where = f"{relative}:{number}"
                    match = include_pattern.match(line)
                    if match:
                        kind, target = match.groups()
                        top = target.split("/")[0]
                        if kind == '"' and top in allowed and top not in allowed[folder]:
                            problems.append(f"{where}: {folder}/ includes {target}, a layer above it")
                        if kind == "<" and folder in ground and target not in c_headers:
                            problems.append(f"{where}: {folder}/ includes <{target}>, not a C library header")
                        if kind == '"' and folder == "wyr-pack" and relative.count("/") == 2:
                            problem = pack_folder_problem(relative, target)
                            if problem:
                                problems.append(f"{where}: {problem}")
                        if kind == '"' and os.path.isfile(os.path.join(root, target)):
                            uses.setdefault(unit_of(relative), {}).setdefault(unit_of(target), where)
                        if target.lower().endswith("windows.h") and relative != seam_wrapper:
                            problems.append(f"{where}: includes {target} other than through {seam_wrapper}")
                    if win32_test.match(line) and folder != "platform":
                        problems.append(f"{where}: tests _WIN32 outside platform/")

# Two units that include each other are one idea in two files, or two ideas knotted together.
for unit in sorted(uses):
    for other, where in sorted(uses[unit].items()):
        if unit < other and unit in uses.get(other, {}):
            problems.append(f"{where}: {unit} and {other} include each other (also {uses[other][unit]})")

for problem in problems:
    print(problem)
print(f"check_layers: {len(problems)} include(s) against the layers or around the seam, or mutual")
sys.exit(1 if problems else 0)
