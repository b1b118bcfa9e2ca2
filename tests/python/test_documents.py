"""The Python examples of the README and of the package's docstrings do
what they show."""

import doctest
import re

import pytest

from conftest import SOURCE


def readme_sessions():
    text = (SOURCE / "README.md").read_text(encoding="utf-8")
    return re.findall(r"^```pycon\n(.*?)^```$", text, re.S | re.M)


def test_readme_sessions_print_what_they_show():
    sessions = readme_sessions()
    assert sessions, "no pycon block in the README"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for number, session in enumerate(sessions):
        test = parser.get_doctest(session, {}, f"README session {number}", "README.md", 0)
        runner.run(test)
    assert runner.failures == 0


@pytest.mark.parametrize("module", ["whereabouts", "whereabouts.pandas"])
def test_docstring_examples(module):
    if module == "whereabouts.pandas":
        pytest.importorskip("pandas")
    imported = __import__(module, fromlist=["_"])
    failures, tried = doctest.testmod(imported)
    assert tried > 0 and failures == 0
