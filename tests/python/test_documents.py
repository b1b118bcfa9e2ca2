"""The Python examples of the README, of the pages in docs/ and of the
package's docstrings do what they show."""

import doctest
import re

import pytest

from conftest import SOURCE


DOCUMENTS = [SOURCE / "README.md", *sorted((SOURCE / "docs").glob("*.md"))]


def sessions(document):
    text = document.read_text(encoding="utf-8")
    return re.findall(r"^```pycon\n(.*?)^```$", text, re.S | re.M)


def test_document_sessions_print_what_they_show():
    found = {document.name: sessions(document) for document in DOCUMENTS}
    assert found["README.md"] and found["python.md"], "no pycon block in the README or docs/python.md"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for name, blocks in found.items():
        for number, session in enumerate(blocks):
            test = parser.get_doctest(session, {}, f"{name} session {number}", name, 0)
            runner.run(test)
    assert runner.failures == 0


@pytest.mark.parametrize("module", ["whereabouts", "whereabouts.pandas"])
def test_docstring_examples(module):
    if module == "whereabouts.pandas":
        pytest.importorskip("pandas")
    imported = __import__(module, fromlist=["_"])
    failures, tried = doctest.testmod(imported)
    assert tried > 0 and failures == 0
