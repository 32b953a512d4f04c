#!/usr/bin/env python3
"""The tests of one folder are linked into one program, so two of its test
files must not define a type of the same name outside an anonymous
namespace: the linker keeps one copy of each inline member function of such
a type, and a test would then run the other file's code without a word.
(A class of the same name with a meta-object, or a function that is not
inline, fails the link instead.)

    check_test_names.py TESTS_DIR

Prints each clash and exits with 1; prints nothing and exits with 0
otherwise.
"""
import collections
import os
import re
import sys

TOKENS = re.compile(
    r"\bnamespace\s*(?P<ns>[\w:]*)\s*\{"
    r"|(?P<type>\b(?:class|struct|union|enum\s+class|enum\s+struct|enum)\s+(?P<name>\w+)\s*(?:final\s*)?(?:[:{]))"
    r"|(?P<open>\{)|(?P<close>\})"
)


LEXEMES = re.compile(
    r'R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)"'  # raw string
    r'|"(?:\\.|[^"\\\n])*"'                                 # string
    r"|(?<![0-9A-Fa-f])'(?:\\.|[^'\\\n])*'"                 # character (not 20'000)
    r"|//[^\n]*|/\*(?:.|\n)*?\*/"                            # comments
)


def blank_lexeme(m):
    text = m.group(0)
    if text.startswith(("//", "/*")):
        return " " * (text.count("\n") == 0) + "\n" * text.count("\n")
    return "''" if text.startswith("'") else '""'


def code_of(text):
    """The text without comments, string and character literals."""
    return LEXEMES.sub(blank_lexeme, text)


def shared_types(path):
    """Types defined outside anonymous namespaces and outside any other
    braces (classes, functions) of the file."""
    names = set()
    scopes = []  # "anonymous", "named" or "block"
    with open(path, encoding="utf-8") as f:
        code = code_of(f.read())
    for m in TOKENS.finditer(code):
        if m.group("ns") is not None and m.group(0).startswith("namespace"):
            scopes.append("named" if m.group("ns") else "anonymous")
        elif m.group("type"):
            if all(s == "named" for s in scopes):
                names.add(m.group("name"))
            if m.group(0).endswith("{"):
                scopes.append("block")
        elif m.group("open"):
            scopes.append("block")
        elif m.group("close") and scopes:
            scopes.pop()
    return names


def main(tests_dir):
    clashes = 0
    for folder, _, files in sorted(os.walk(tests_dir)):
        owners = collections.defaultdict(list)
        for name in sorted(files):
            if name.startswith("tst_") and name.endswith(".cpp"):
                for type_name in shared_types(os.path.join(folder, name)):
                    owners[type_name].append(name)
        for type_name, in_files in sorted(owners.items()):
            if len(in_files) > 1:
                clashes += 1
                print(f"{folder}: {type_name} is defined in {', '.join(in_files)}; "
                      "rename it or put it in an anonymous namespace")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
