#!/usr/bin/env python3
"""Checks the QML against the module table of docs/architecture.md.

  check_qml_imports.py <src dir> <architecture.md> [<allowed crossings>]

The table (the block marked `qml-modules`) names each QML module, the
folder of src/ its files live in and the modules it may import (`*` for
any, `-` for none besides its own). Every .qml file belongs to the module
of the longest folder that holds it. A file fails when it

- imports a Wyrmlight module its own module may not import,
- names a QML type of such a module, or
- names a C++ type (registered with QML_ELEMENT, QML_NAMED_ELEMENT or
  QML_VALUE_TYPE, all of them reached through `import Wyrmlight`) whose
  header lives in the folder of such a module,

and the check fails when a .qml file is in no module's folder, when two
files of different modules share a type name, or when the modules' imports
(the table's and the allowed crossings' imports and QML types; a C++ type
comes through `import Wyrmlight` and adds no module edge) make a cycle. Known crossings
still being removed are listed one a line, `file-of-src module reason`.
"""
import os
import re
import sys

BASE = "Wyrmlight"


def read_table(doc):
    text = open(doc, encoding="utf-8").read()
    match = re.search(r"```qml-modules\n(.*?)```", text, re.S)
    if not match:
        raise SystemExit(f"{doc}: no ```qml-modules block")
    table = {}
    for line in match.group(1).splitlines():
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        if len(line) < 3:
            raise SystemExit(f"{doc}: a qml-modules row needs a module, a folder and its imports: {' '.join(line)}")
        module, folder, imports = line[0], line[1].strip("/"), line[2:]
        table[module] = (folder, set() if imports == ["-"] else set(imports))
    return table


def read_allowed(path):
    allowed = set()
    if path and os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            words = line.split("#", 1)[0].split()
            if len(words) >= 2:
                allowed.add((words[0], words[1]))
    return allowed


def strip_code(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(?:\\.|[^"\\])*"', '""', text)
    return re.sub(r"'(?:\\.|[^'\\])*'", "''", text)


CLASS = re.compile(r"^\s*(?:class|struct)\s+(?:APP_EXPORT\s+)?(\w+)\b[^;]*$")
NAMED = re.compile(r"\bQML_(?:NAMED_ELEMENT|VALUE_TYPE)\((\w+)\)")


def cpp_types(src):
    """Each QML name of a C++ type, with the folder of src/ of its header."""
    types = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith(".h"):
                continue
            path = os.path.join(root, name)
            current = None
            for line in open(path, encoding="utf-8", errors="replace"):
                match = CLASS.match(line)
                if match:
                    current = match.group(1)
                named = NAMED.search(line)
                if named:
                    types[named.group(1)] = os.path.relpath(root, src)
                elif current and re.search(r"\bQML_ELEMENT\b", line):
                    types[current] = os.path.relpath(root, src)
    return types


def module_of(rel, table):
    best = None
    for module, (folder, _) in table.items():
        if rel == folder or rel.startswith(folder + "/"):
            if best is None or len(folder) > len(table[best][0]):
                best = module
    return best


def may_use(module, other, table):
    if other is None or other == module:
        return True
    imports = table[module][1]
    return "*" in imports or other in imports


def find_cycle(edges):
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt] if nxt in path else [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    src, doc = argv[1], argv[2]
    table = read_table(doc)
    allowed = read_allowed(argv[3] if len(argv) > 3 else None)
    problems = []
    used_allowances = set()

    qml_types = {}
    files = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith(".qml"):
                rel = os.path.relpath(os.path.join(root, name), src)
                module = module_of(rel, table)
                if module is None:
                    problems.append(f"{rel}: in no QML module's folder")
                    continue
                files.append((rel, module))
                type_name = name[:-4]
                if type_name in qml_types and qml_types[type_name] != module:
                    problems.append(f"{rel}: the type {type_name} is in {qml_types[type_name]} too")
                qml_types[type_name] = module
    cpp = {name: module_of(folder, table) for name, folder in cpp_types(src).items()}

    qml_types_of = {}
    edges = {module: {m for m in imports if m in table} for module, (_, imports) in table.items()}
    for rel, module in sorted(files):
        text = open(os.path.join(src, rel), encoding="utf-8").read()
        wanted = {}
        imported_here = set()
        for imported in re.findall(r"^import\s+(Wyrmlight(?:\.\w+)*)\b", text, re.M):
            if imported == BASE:
                continue
            if imported not in table:
                problems.append(f"{rel}: imports {imported}, which the module table does not name")
                continue
            wanted[imported] = f"imports {imported}"
            imported_here.add(imported)
        body = strip_code(re.sub(r"^import[^\n]*", "", text, flags=re.M))
        for word in sorted(set(re.findall(r"\b[A-Za-z_]\w*\b", body))):
            other = qml_types.get(word) or cpp.get(word)
            if other and other != BASE and other != module:
                wanted.setdefault(other, f"uses {word} of {other}")
                if word in qml_types:
                    qml_types_of.setdefault(rel, set()).add(other)
        for other, why in sorted(wanted.items()):
            if may_use(module, other, table):
                continue
            if (rel, other) in allowed:
                used_allowances.add((rel, other))
                # A C++ type comes through `import Wyrmlight`: no module
                # imports another for it.
                if other in imported_here or other in qml_types_of.get(rel, ()):
                    edges.setdefault(module, set()).add(other)
                continue
            problems.append(f"{rel} ({module}) {why}, which it may not")

    for rel, other in sorted(allowed - used_allowances):
        problems.append(f"allowed crossing {rel} {other} no longer happens: remove it from the list")
    cycle = find_cycle(edges)
    if cycle:
        problems.append("the QML modules import each other: " + " -> ".join(cycle))

    for problem in problems:
        print(problem)
    print(f"{len(files)} QML files in {len(table)} modules, {len(used_allowances)} allowed crossings, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
