#!/usr/bin/env bash
# The documents agree with the program: wyr-pack --help, the manual page and the guide's options
# table name the same flags; the guide's message table holds exactly the ids and texts of
# resources/messages.tsv; every relative link leads to a file and heading that exist. The tree
# passes, and a copy with one fault planted per case fails with that fault named.
# SPDX-License-Identifier: Apache-2.0
source "$(dirname "$0")/lib.sh"

cat >"$scratch/check_docs.py" <<'PY'
"""check_docs.py ROOT HELP: prints each disagreement between the documents under ROOT and the
help text in the file HELP, one line each, and exits 1 when there is one."""
import glob
import os
import re
import sys

root, help_file = sys.argv[1], sys.argv[2]
problems = []
FLAG = re.compile(r"--[a-z][a-z0-9-]*")


def read(path):
    with open(os.path.join(root, path), encoding="utf-8") as source:
        return source.read()


def help_flags(text):
    # The usage block up to its first blank line, and the first flag of each option line; prose
    # such as "--flag=VALUE" documents no flag.
    usage, _, rest = text.partition("\n\n")
    flags = set(FLAG.findall(usage))
    for line in rest.splitlines():
        match = re.match(r"\s+(?:-o, )?(--[a-z][a-z0-9-]*)", line)
        if match:
            flags.add(match.group(1))
    return flags


def manual_flags(text):
    # An option's entry is the line after .TP; groff writes a minus as \-.
    lines = text.replace("\\-", "-").splitlines()
    return {flag for before, line in zip(lines, lines[1:]) if before.strip() == ".TP" for flag in FLAG.findall(line)}


def guide_flags(text):
    # The rows of the options table: a first cell of flags in backquotes.
    flags = set()
    for line in text.splitlines():
        cells = line.split("|")
        if line.startswith("| `-") and len(cells) > 2:
            flags.update(FLAG.findall(cells[1]))
    return flags


sources = {
    "--help": help_flags(open(help_file, encoding="utf-8").read()),
    "the manual page": manual_flags(read("resources/wyr-pack.1")),
    "the guide": guide_flags(read("docs/packaging.md")),
}
for flag in sorted(set().union(*sources.values())):
    having = [name for name, flags in sources.items() if flag in flags]
    for name, flags in sources.items():
        if flag not in flags:
            problems.append("%s: in %s, not in %s" % (flag, " and ".join(having), name))

# The message table of the guide against the string table's source.
texts = {}
for line in read("resources/messages.tsv").splitlines():
    if line and not line.startswith("#"):
        ident, _, language, text = line.split("\t", 3)
        texts.setdefault(ident, {})[language] = text.strip()
rows = {}
for line in read("docs/messages.md").splitlines():
    cells = [cell.strip() for cell in line.split("|")]
    if len(cells) == 7 and cells[2].isdigit():
        if cells[2] in rows:
            problems.append("message %s: more than one row in the guide" % cells[2])
        rows[cells[2]] = {"1033": cells[3], "2052": cells[4]}
for ident in sorted(set(texts) | set(rows), key=int):
    if ident not in rows:
        problems.append("message %s: in messages.tsv, not in the guide's table" % ident)
    elif ident not in texts:
        problems.append("message %s: in the guide's table, not in messages.tsv" % ident)
    else:
        for language in ("1033", "2052"):
            if rows[ident][language] != texts[ident].get(language, ""):
                problems.append("message %s: the guide's %s text '%s' is not messages.tsv's '%s'" % (
                    ident, language, rows[ident][language], texts[ident].get(language, "")))


# Relative links, outside code spans, to files that exist and to headings that exist in them. Lines
# indented as code are read too: a list's continuation lines are indented alike.
def anchors(path):
    found = set()
    for line in open(path, encoding="utf-8").read().splitlines():
        match = re.match(r"#+ (.*)", line)
        if match:
            found.add(re.sub(r"[^\w\- ]", "", match.group(1).strip().lower()).replace(" ", "-"))
    return found


documents = ["README.md", "ARCHITECTURE.md", "CONTRIBUTING.md"] + sorted(
    os.path.relpath(path, root) for path in glob.glob(os.path.join(root, "docs", "*.md")))
for document in documents:
    for line in read(document).splitlines():
        for target in re.findall(r"\]\(([^)\s]+)\)", re.sub(r"`[^`]*`", "", line)):
            if re.match(r"[a-z]+:", target):
                continue
            name, _, anchor = target.partition("#")
            path = os.path.normpath(os.path.join(root, os.path.dirname(document), name)) if name else \
                os.path.join(root, document)
            if not os.path.exists(path):
                problems.append("%s: link %s: no such file" % (document, target))
            elif anchor and path.endswith(".md") and anchor not in anchors(path):
                problems.append("%s: link %s: no such heading" % (document, target))

print("\n".join(problems))
sys.exit(1 if problems else 0)
PY

check() { # root help-file
  python3 "$scratch/check_docs.py" "$1" "$2" 2>&1
}

"$WYR_LINUX_DIR/wyr-pack" --help >"$scratch/help.txt" || fail "wyr-pack --help failed"
report=$(check "$WYR_SOURCE_DIR" "$scratch/help.txt") || fail "the documents disagree:"$'\n'"$report"

# Each case plants one fault in a fresh copy: a file, a python expression on its text t, and the
# line the check is to print; '@' parts them, as the messages' table holds '|'.
while IFS='@' read -r what file edit expected; do
  copy=$scratch/copy
  rm -rf "$copy"
  mkdir -p "$copy/resources"
  cp -r "$WYR_SOURCE_DIR/docs" "$WYR_SOURCE_DIR/README.md" "$WYR_SOURCE_DIR/ARCHITECTURE.md" \
    "$WYR_SOURCE_DIR/CONTRIBUTING.md" "$WYR_SOURCE_DIR/LICENSE" "$copy/"
  cp "$WYR_SOURCE_DIR/resources/messages.tsv" "$WYR_SOURCE_DIR/resources/wyr-pack.1" "$copy/resources/"
  cp "$scratch/help.txt" "$copy/help.txt"
  python3 - "$copy/$file" "$edit" <<'PY' || fail "$what: the fault could not be planted"
import sys
path, edit = sys.argv[1], sys.argv[2]
t = open(path, encoding="utf-8").read()
changed = eval(edit)
if changed == t:
    sys.exit(1)
open(path, "w", encoding="utf-8").write(changed)
PY
  status=0
  output=$(check "$copy" "$copy/help.txt") || status=$?
  expect_eq "$what: status" 1 "$status"
  expect_contains "$what" "$expected" "$output"
done <<'CASES'
a flag only in --help@help.txt@t.replace("  --gui ", "  --frobnicate X\n  --gui ")@--frobnicate: in --help, not in the manual page
a flag only in --help, not in the guide@help.txt@t.replace("  --gui ", "  --frobnicate X\n  --gui ")@--frobnicate: in --help, not in the guide
a usage-only flag missing from the manual page@resources/wyr-pack.1@t.replace(".TP\n.B \\-\\-version", ".TP\n.B \\-\\-verzion")@--version: in --help and the guide, not in the manual page
a flag the manual page documents alone@resources/wyr-pack.1@t.replace(".SH EXIT STATUS", ".TP\n.B \\-\\-gone\nNothing.\n.SH EXIT STATUS")@--gone: in the manual page, not in --help
the guide's row of a flag gone@docs/packaging.md@"\n".join(l for l in t.split("\n") if not l.startswith("| `--minjre"))@--minjre: in --help and the manual page, not in the guide
an English text changed in messages.tsv@resources/messages.tsv@t.replace("274\tServiceInstallFailed\t1033\tService '%s' install failed.", "274\tServiceInstallFailed\t1033\tService '%s' could not be installed.")@message 274: the guide's 1033 text
a Chinese text changed in the guide@docs/messages.md@t.replace("服务 '%s' 已暂停。", "服务 '%s' 暂停了。")@message 278: the guide's 2052 text '服务 '%s' 暂停了。'
a message the guide leaves out@docs/messages.md@"\n".join(l for l in t.split("\n") if "| 1024 |" not in l)@message 1024: in messages.tsv, not in the guide's table
a message the string table lacks@docs/messages.md@t.replace("| 0 | 273 |", "| 1 | 999 | Gone. | 没了。 | never |\n| 0 | 273 |")@message 999: in the guide's table, not in messages.tsv
a link to a heading that is not there@README.md@t.replace("(docs/settings.md)", "(docs/settings.md#setings)")@README.md: link docs/settings.md#setings: no such heading
a link within a chapter to a heading not there@docs/services.md@t.replace("](#the-sandbox-of-the-linux-unit)", "](#the-sandbox)")@docs/services.md: link #the-sandbox: no such heading
a link to a file that is not there@README.md@t.replace("(docs/trace.md)", "(docs/tracing.md)")@README.md: link docs/tracing.md: no such file
CASES
finish
