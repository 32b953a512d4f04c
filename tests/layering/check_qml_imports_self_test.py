#!/usr/bin/env python3
"""The QML layer check's proof on small trees.

  check_qml_imports_self_test.py <check_qml_imports.py> <fixtures dir>

Each case folder holds a src/ tree, optionally allowed.txt, and expect.txt:
"pass", or a text the check must print while failing. Every case runs
against the fixtures' table.md.
"""
import os
import subprocess
import sys


def main(argv):
    check, fixtures = argv[1], argv[2]
    table = os.path.join(fixtures, "table.md")
    failures = 0
    cases = sorted(d for d in os.listdir(fixtures) if os.path.isdir(os.path.join(fixtures, d)))
    for case in cases:
        folder = os.path.join(fixtures, case)
        expect = open(os.path.join(folder, "expect.txt"), encoding="utf-8").read().strip()
        args = [sys.executable, check, os.path.join(folder, "src"), table]
        allowed = os.path.join(folder, "allowed.txt")
        if os.path.exists(allowed):
            args.append(allowed)
        run = subprocess.run(args, capture_output=True, text=True)
        output = run.stdout + run.stderr
        if expect == "pass":
            ok = run.returncode == 0
        else:
            ok = run.returncode == 1 and expect in output
        print(f"{'ok  ' if ok else 'FAIL'} {case}")
        if not ok:
            failures += 1
            print(f"  expected {expect!r}, exit {run.returncode}:\n{output}")
    if not cases:
        print("no fixture cases found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
