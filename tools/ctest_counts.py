#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Counts one ctest run from its --output-junit file: prints "PASSED FAILED SKIPPED".

A test ctest could not start at all (its program missing, a fixture that failed) is reported as not
run, like one that asked to be skipped; only the second is a skip, the first counts as failed. A
missing or unreadable file means ctest itself did not run: one failure.
"""
import sys
import xml.etree.ElementTree as ElementTree


def counts(path):
    try:
        suite = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"ctest wrote no readable results to {path}: {error}", file=sys.stderr)
        return 0, 1, 0
    passed = failed = skipped = 0
    for case in suite.iter("testcase"):
        status = case.get("status")
        skip = case.find("skipped")
        if status == "run":
            passed += 1
        elif status == "disabled" or (status == "notrun" and skip is not None
                                      and skip.get("message", "").startswith("SKIP_")):
            # SKIP_RETURN_CODE or SKIP_REGULAR_EXPRESSION: the test itself said it could not run here.
            skipped += 1
        else:
            failed += 1
            reason = skip.get("message") if skip is not None else status
            print(f"failed: {case.get('name')} ({reason})", file=sys.stderr)
    return passed, failed, skipped


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: ctest_counts.py JUNIT-FILE")
    print(*counts(sys.argv[1]))
