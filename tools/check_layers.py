#!/usr/bin/env python3
"""Lists every include in the product code that runs against the layers, and every way around
the platform seam (_WIN32 tests outside platform/, windows.h but through its one wrapper, a
header other than the C library's in a layer of the ground below the platform).
Exits 1 when it finds any. The layer order is the build's own, from cmake/layers.cmake."""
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


layers = read_layers()
# The packager sits beside the subsystems: it may use any of them but the launcher.
allowed = {layer: set(layers[: index + 1]) for index, layer in enumerate(layers)}
allowed["wyr-pack"] = (set(layers) - {"launcher"}) | {"wyr-pack"}
seam_wrapper = "platform/win32/windows_api.h"
# The layers below the platform are plain code over bytes and text that every target and the
# launcher (which carries no C++ library) compile alike: they include the C library's headers alone.
ground = set(layers[: layers.index("platform")]) if "platform" in layers else set()
c_headers = {"stddef.h", "stdint.h", "string.h", "stdlib.h", "stdio.h", "stdarg.h", "limits.h"}

include_pattern = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
win32_test = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b_WIN32\b")
problems = []
for folder in allowed:
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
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
                        if target.lower().endswith("windows.h") and relative != seam_wrapper:
                            problems.append(f"{where}: includes {target} other than through {seam_wrapper}")
                    if win32_test.match(line) and folder != "platform":
                        problems.append(f"{where}: tests _WIN32 outside platform/")

for problem in problems:
    print(problem)
print(f"check_layers: {len(problems)} include(s) against the layers or around the seam")
sys.exit(1 if problems else 0)
