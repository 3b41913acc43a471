#!/usr/bin/env python3
"""Tokenises sample.vsk with the TextMate grammar of editors/ and checks the scope at every
position of probes.tsv (a line number, a text found on that line, an offset into the text, and
the category expected there).

The tokeniser follows TextMate's rules for the grammar's shapes: at each position the pattern
whose match starts first wins, the earlier-listed one among equal starts; a begin/end rule holds
until its end pattern, its inner patterns tried at the same time. Python's engine reads the
subset of Oniguruma that the grammar uses.
"""

import json
import re
import sys
from pathlib import Path

# The grammar's repository entry whose scope each category expects; floats share numbers' scope.
REPOSITORY_OF = {"comment": "comment", "string": "string", "structure": "structure",
                 "command": "command", "type": "type", "heuristic": "heuristic",
                 "logic": "logic", "truth": "truth", "counter": "counter", "number": "number",
                 "float": "number", "date": "date", "variable": "variable",
                 "operator": "operator", "delimiter": "delimiter"}


def rules_of(grammar):
    repository = grammar["repository"]
    return [repository[entry["include"][1:]] for entry in grammar["patterns"]]


def earliest(candidates, line, pos):
    """The first-starting match among (rule, regex) candidates; ties go to the earlier one."""
    best = None
    for rule, regex in candidates:
        match = re.compile(regex).search(line, pos)
        if match and (best is None or match.start() < best[1].start()):
            best = (rule, match)
    return best


def scopes(grammar, lines):
    """For every line, a list with the innermost scope of each character (None for none)."""
    top = [(rule, rule.get("match") or rule["begin"]) for rule in rules_of(grammar)]
    result = []
    inside = None  # the begin/end rule still open at the end of the previous line
    for line in lines:
        marks = [None] * len(line)
        pos = 0
        while pos < len(line):
            if inside is not None:
                inner = [(rule, rule["match"]) for rule in inside.get("patterns", [])]
                found = earliest([("end", inside["end"])] + inner, line, pos)
                stop = found[1].end() if found else len(line)
                for i in range(pos, stop):
                    marks[i] = inside["name"]
                if found is None:
                    break
                rule, match = found
                if rule == "end":
                    inside = None
                else:
                    for i in range(match.start(), match.end()):
                        marks[i] = rule["name"]
                pos = max(match.end(), pos + 1)
                continue
            found = earliest(top, line, pos)
            if found is None:
                break
            rule, match = found
            for i in range(match.start(), match.end()):
                marks[i] = rule["name"]
            if "begin" in rule:
                inside = rule
            pos = max(match.end(), match.start() + 1)
        result.append(marks)
    return result


def main():
    root = Path(sys.argv[1]).resolve()
    grammar = json.loads((root / "editors/textmate/vesk.tmLanguage.json").read_text())
    failures = []
    if grammar.get("scopeName") != "source.vesk" or grammar.get("fileTypes") != ["vsk"]:
        failures.append("the grammar is not source.vesk for .vsk files")
    repository = grammar["repository"]
    expected_scope = {category: repository[entry]["name"]
                      for category, entry in REPOSITORY_OF.items()}
    expected_scope["escape"] = repository["string"]["patterns"][0]["name"]
    expected_scope["none"] = None
    lines = (root / "tests/editors/sample.vsk").read_text().split("\n")
    marks = scopes(grammar, lines)
    for probe in (root / "tests/editors/probes.tsv").read_text().splitlines():
        number, text, offset, category = probe.split("\t")
        line = lines[int(number) - 1]
        column = line.find(text)
        if column < 0:
            failures.append(f'line {number} has no "{text}"')
            continue
        scope = marks[int(number) - 1][column + int(offset)]
        if scope != expected_scope[category]:
            failures.append(f'line {number}, "{text}" at {offset}: {scope or "no scope"}, '
                            f"expected {category}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
