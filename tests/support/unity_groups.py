#!/usr/bin/env python3
"""Groups a test program's files for compiling together, and checks groups.

Files compiled as one share their file-scope names: two files that both
define `kChannel`, `struct Env` or `static QString join(...)` fail to
compile together, and two overloads of one name could even call each
other's code. So a file joins a group only when none of the names it defines
at file scope (in or out of an anonymous namespace: types, functions,
variables, aliases, macros, Q_DECLARE_METATYPE types) is defined by a file
already in the group.

    unity_groups.py --batch N --programs LIST
                                         LIST has "PROGRAM<TAB>FILE" lines;
                                         prints "FILE<TAB>PROGRAM_GROUP" per
                                         file, grouping each program's files
    unity_groups.py --check GROUPS_FILE  checks the files of such a list
                                         again (after an edit): exit 1 and
                                         one line per clash
"""
import argparse
import collections
import re
import sys

KEYWORDS = {
    "alignas", "const", "constexpr", "consteval", "constinit", "extern", "inline", "static", "thread_local",
    "volatile", "mutable", "typename", "unsigned", "signed", "long", "short", "int", "char", "bool", "void",
    "double", "float", "auto", "operator", "noexcept", "override", "final", "return", "new", "delete",
}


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
    """The text without comments, literals and preprocessor lines."""
    text = LEXEMES.sub(blank_lexeme, text)
    return re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", " ", text, flags=re.M)


def declared_name(head):
    """The name a namespace-scope declaration whose text before its body or
    `;` is `head` declares, or None."""
    head = re.sub(r"\btemplate\s*<[^{};]*?>\s*(?=[A-Za-z_])", " ", head).strip()
    if not head:
        return None
    m = re.match(r"(?:\w+\s+)*?(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:alignas\([^)]*\)\s*)?(\w+)", head)
    if m and not re.search(r"[(=]", head[: m.start(1)]):
        return m.group(1)
    m = re.match(r"using\s+(\w+)\s*=", head)
    if m:
        return m.group(1)
    if re.match(r"(using|namespace|friend|static_assert|extern\s+\"|typedef)\b", head):
        m = re.search(r"\btypedef\b.*?(\w+)\s*$", head, flags=re.S)
        return m.group(1) if m else None
    # A function or a variable: the identifier before the first top-level
    # `(`, `=`, `[` or `{`, unless it names a member (`Foo::bar`) or a macro.
    depth = 0
    for i, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif depth == 0 and ch in "(=[{":
            before = head[:i].rstrip()
            break
    else:
        before = head.rstrip()
    m = re.search(r"(::\s*)?(~?\w+)\s*$", before)
    if not m or m.group(1) or m.group(2) in KEYWORDS or re.fullmatch(r"[A-Z][A-Z0-9_]*", m.group(2)):
        return None
    return m.group(2)


def file_scope_names(path):
    with open(path, encoding="utf-8") as f:
        raw = f.read()
    names = set()
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)", raw, flags=re.M):
        names.add("macro " + m.group(1))
    code = code_of(raw)
    for m in re.finditer(r"\bQ_DECLARE_METATYPE\s*\(([^;]*?)\)\s*(?=\n|$)", code, flags=re.M):
        names.add("metatype " + re.sub(r"\s+", "", m.group(1)))
    code = re.sub(r"\b[A-Z][A-Z0-9_]*\s*\((?:[^()]|\([^()]*\))*\)\s*(?=\n)", " ", code)

    scopes = []  # one per open brace: True for a namespace
    pos = 0
    for m in re.finditer(r"[{};]", code):
        text = code[pos : m.start()]
        pos = m.end()
        at_file_scope = all(scopes)
        if m.group(0) == "{":
            if at_file_scope:
                statement = text.strip()
                is_namespace = re.search(r"\bnamespace\s*[\w:]*\s*$", statement) is not None or statement.endswith('extern ""')
                if not is_namespace:
                    name = declared_name(statement)
                    if name:
                        names.add(name)
                scopes.append(is_namespace)
            else:
                scopes.append(False)
        elif m.group(0) == "}":
            if scopes:
                scopes.pop()
        else:  # ;
            if at_file_scope:
                name = declared_name(text.strip())
                if name:
                    names.add(name)
    return names


def group(files, batch):
    groups = []  # [names, files]
    placed = {}
    for path in files:
        names = file_scope_names(path)
        for index, (taken, members) in enumerate(groups):
            if len(members) < batch and not (taken & names):
                taken |= names
                members.append(path)
                placed[path] = index
                break
        else:
            groups.append([set(names), [path]])
            placed[path] = len(groups) - 1
    return placed


def check(groups_file):
    members = collections.defaultdict(list)
    with open(groups_file, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                path, index = line.rstrip("\n").split("\t")
                members[index].append(path)
    clashes = 0
    for index, paths in sorted(members.items()):
        seen = {}
        for path in paths:
            for name in sorted(file_scope_names(path)):
                if name in seen:
                    clashes += 1
                    print(f"{path} and {seen[name]} are compiled together and both define {name}: "
                          "configure again (cmake <build dir>) to regroup them, or rename one")
                else:
                    seen[name] = path
    return 1 if clashes else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--batch", type=int, default=4)
    parser.add_argument("--check", metavar="GROUPS_FILE")
    parser.add_argument("--programs", metavar="LIST")
    args = parser.parse_args()
    if args.check:
        return check(args.check)
    files = collections.defaultdict(list)
    with open(args.programs, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                program, path = line.rstrip("\n").split("\t")
                if path not in files[program]:
                    files[program].append(path)
    for program, paths in sorted(files.items()):
        for path, index in group(paths, args.batch).items():
            print(f"{path}\t{program}_{index}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
