#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks that the CMake presets agree with cmake/targets.tsv, the one list of targets: each target's
preset exists, builds into build/PRESET with the target's toolchain file, and that file exists.
Presets that are no target's (sanitizer, fuzz builds) are the Linux compiler's, with no toolchain.
Exits 1, naming each disagreement, when there is any."""
import json
import os
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))


def read_targets():
    targets = []
    with open(os.path.join(root, "cmake", "targets.tsv"), encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != 7:
                sys.exit(f"check_targets: cmake/targets.tsv:{number}: {len(fields)} columns, not 7")
            targets.append(dict(zip(("name", "preset", "system", "processor", "console", "windowless", "toolchain"),
                                    fields)))
    return targets


problems = []
with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as file:
    presets = {preset["name"]: preset for preset in json.load(file)["configurePresets"]}
for target in read_targets():
    preset = presets.get(target["preset"])
    where = f"target {target['name']}"
    if preset is None:
        problems.append(f"{where}: no preset named {target['preset']} in CMakePresets.json")
        continue
    expected_dir = "${sourceDir}/build/" + target["preset"]
    if preset.get("binaryDir") != expected_dir:
        problems.append(f"{where}: preset {target['preset']} builds into {preset.get('binaryDir')}, not {expected_dir}")
    toolchain = preset.get("toolchainFile")
    expected = None if target["toolchain"] == "-" else "${sourceDir}/cmake/" + target["toolchain"]
    if toolchain != expected:
        problems.append(f"{where}: preset {target['preset']} has toolchain {toolchain}, not {expected}")
    if expected and not os.path.isfile(os.path.join(root, "cmake", target["toolchain"])):
        problems.append(f"{where}: no toolchain file cmake/{target['toolchain']}")
    del presets[target["preset"]]
for name, preset in presets.items():
    if "toolchainFile" in preset:
        problems.append(f"preset {name} cross-compiles but is no target of cmake/targets.tsv")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
