"""The map holds: every relative link of the README and of the pages in
docs/ leads to a file that exists, and to a heading of it where the link
names one; with --names, instead, every path, file and function that
docs/architecture.md and the README's table of documents name in
backticks exists in the source tree DIR.

    check_document_links.py DIR [--names]

DIR holds README.md and docs/, as the source tree and an installed
documentation folder do.
"""

import re
import sys
from pathlib import Path

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#+ (.*)$", re.M)
FENCE = re.compile(r"^```.*?^```$", re.S | re.M)
CODE = re.compile(r"`([^`\n]+)`")
FILE_NAME = re.compile(r"^[\w.-]+\.(h|c|cpp|cmake|py|sh|md|txt|def|in|map|cs)$")
FUNCTION = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*(?:::[A-Za-z_][A-Za-z0-9_]*)*)\(\)$")
SKIPPED_FOLDERS = {".git", "__pycache__"}
SOURCE_SUFFIXES = {".h", ".c", ".cpp", ".py", ".cs", ".sql", ".in"}


def anchor(heading):
    """The anchor that Markdown renderers give a heading."""
    text = re.sub(r"[`*_]", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def documents(folder):
    return [folder / "README.md", *sorted((folder / "docs").glob("*.md"))]


def check_links(folder):
    failures = []
    for document in documents(folder):
        text = FENCE.sub("", document.read_text(encoding="utf-8"))
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue
            path, _, name = target.partition("#")
            linked = (document.parent / path).resolve() if path else document
            if not linked.is_file():
                failures.append(f"{document.name}: link to {target}: no such file")
            elif name and name not in {anchor(h) for h in HEADING.findall(linked.read_text(encoding="utf-8"))}:
                failures.append(f"{document.name}: link to {target}: no such heading")
    return failures


def tree_files(source):
    found = []
    for path in source.rglob("*"):
        relative = path.relative_to(source)
        if relative.parts and (relative.parts[0].startswith("build") or SKIPPED_FOLDERS & set(relative.parts)):
            continue
        found.append(relative)
    return found


def named_in(source):
    """What docs/architecture.md and the README's table of documents name."""
    named = []
    architecture = source / "docs" / "architecture.md"
    if architecture.is_file():
        named += CODE.findall(FENCE.sub("", architecture.read_text(encoding="utf-8")))
    table = [line for line in (source / "README.md").read_text(encoding="utf-8").splitlines()
             if line.startswith("|")]
    named += CODE.findall("\n".join(table))
    return named


def check_tree(source):
    files = tree_files(source)
    names = {path.name for path in files}
    sources = [source / path for path in files if path.suffix in SOURCE_SUFFIXES]
    failures = []
    for name in sorted(set(named_in(source))):
        function = FUNCTION.match(name)
        if function:
            needle = function.group(1).split("::")[-1] + "("
            if not any(needle in path.read_text(encoding="utf-8", errors="replace") for path in sources):
                failures.append(f"function {name}: defined nowhere")
        elif "/" in name and not name.startswith("/") and " " not in name:
            pattern = name.rstrip("/")
            if not (any(source.glob(pattern)) if "*" in pattern else (source / pattern).exists()):
                failures.append(f"path {name}: not in the tree")
        elif FILE_NAME.match(name) and name not in names:
            failures.append(f"file {name}: not in the tree")
    return failures


def main(arguments):
    folder = Path(arguments[0])
    names = "--names" in arguments
    failures = check_tree(folder) if names else check_links(folder)
    for failure in failures:
        print("FAIL:", failure)
    checked = f"{len(set(named_in(folder)))} name(s)" if names else f"{len(documents(folder))} document(s)"
    print(f"{checked} checked, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
