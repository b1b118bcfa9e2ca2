"""The README's short examples are excerpts of the examples that the pages
of docs/ show and the tests run: every fenced block of code in the README
(but pycon sessions, which run as they stand) is, line by line, an ordered
subset of one block of the same language on a page. Lines are compared
without their indentation; a line "..." stands for lines left out.

    check_readme_excerpts.py SOURCE_DIR
"""

import re
import sys
from pathlib import Path

RUN_AS_THEY_STAND = {"pycon"}
FENCE = re.compile(r"^```(\w+)\n(.*?)^```$", re.S | re.M)


def blocks(path):
    return [(language, body) for language, body in FENCE.findall(path.read_text(encoding="utf-8"))]


def lines(body):
    return [line.strip() for line in body.splitlines() if line.strip() and line.strip() != "..."]


def is_excerpt(part, whole):
    rest = iter(whole)
    return all(any(line == candidate for candidate in rest) for line in part)


def main(source):
    pages = [(page, language, lines(body)) for page in sorted((source / "docs").glob("*.md"))
             for language, body in blocks(page)]
    failures = 0
    excerpts = [(language, body) for language, body in blocks(source / "README.md")
                if language not in RUN_AS_THEY_STAND]
    for language, body in excerpts:
        part = lines(body)
        found = [page.name for page, page_language, whole in pages
                 if page_language == language and is_excerpt(part, whole)]
        if not found:
            failures += 1
            print(f"FAIL: the README's {language} block is in no {language} block of docs/, in this order:\n"
                  + body)
    print(f"{len(excerpts)} excerpt(s) in the README, {failures} not found in docs/")
    return 1 if failures or not excerpts else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))
