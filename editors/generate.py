#!/usr/bin/env python3
"""Writes the Vim and TextMate syntax files of Vesk from the keyword list of the scanner.

The scanner (src/frontend/scanner.ll) is the one list of the language's words and symbols: every
rule whose pattern is a quoted spelling (or alternatives of them) returning a token is a keyword,
a counter, a truth value or a symbol. Run without arguments to rewrite the files; with --check
to fail, without writing, when a committed file differs from what the scanner gives.
"""

import argparse
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCANNER = ROOT / "src" / "frontend" / "scanner.ll"
VIM_SYNTAX = ROOT / "editors" / "vim" / "syntax" / "vesk.vim"
TEXTMATE = ROOT / "editors" / "textmate" / "vesk.tmLanguage.json"

# Tokens are sorted into categories by their names; a word token of none of these sets is a
# structure keyword, so a keyword added to the scanner is highlighted without touching this file.
COMMAND_TOKENS = {"IMPORT", "PRINT", "CLEAR", "EXECUTE", "DEBUG", "ENABLE", "DISABLE", "HELP",
                  "EXIT"}
HEURISTIC_TOKENS = {"RANDOM", "COMPOSITE_FIRST", "GOAL_PROBING", "NONE",
                    "DISALLOW_FAILED_PRECONDITIONS", "INCREASE_RATING_ONLY",
                    "STRICT_INCREASE_RATING_ONLY"}
LOGIC_OPERATOR_TOKENS = {"BEL", "AS", "FORALL", "EXISTS", "IN"}
TRUTH_VALUE_TOKEN = "LOGIC"
DELIMITERS = set(",.:(){}[]")

# Categories in the order of the generated files, with their Vim group, the Vim group it links
# to, and the TextMate scope.
CATEGORIES = [
    ("structure", "veskStructure", "Keyword", "keyword.other.vesk"),
    ("command", "veskCommand", "Statement", "keyword.control.command.vesk"),
    ("type", "veskType", "Type", "storage.type.vesk"),
    ("heuristic", "veskHeuristic", "Special", "support.constant.heuristic.vesk"),
    ("logic", "veskLogicOperator", "Operator", "keyword.operator.logic.vesk"),
    ("truth", "veskTruthValue", "Boolean", "constant.language.truth-value.vesk"),
]

WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
QUOTED = r'"(?:[^"\\]|\\.)*"'
RULE = re.compile(r"(%s(?:\|%s)*)(.*)\Z" % (QUOTED, QUOTED), re.S)

# Identifier characters: a word, number or variable that directly follows one of them (or one of
# them and a minus sign) continues an identifier instead of starting a token of its own.
ID_CHARS = "A-Za-z0-9_"
ID_CHARS_MINUS = "A-Za-z0-9_-"


class Language:
    """The words and symbols of the scanner, sorted into the categories above."""

    def __init__(self):
        self.words = {name: set() for name, _, _, _ in CATEGORIES}
        self.counters = set()
        self.operators = set()
        self.delimiters = set()
        self.comment = None


def unquote(spelling):
    return re.sub(r"\\(.)", r"\1", spelling[1:-1])


def scanner_rules(text):
    """Yields (pattern, action) for every rule of the normal start state."""
    sections = re.split(r"^%%[ \t]*$", text, flags=re.M)
    if len(sections) < 3:
        raise SystemExit(f"{SCANNER}: no rules section between two %% lines")
    rule = None
    for line in sections[1].splitlines():
        if line and not line[0].isspace() and not line.startswith("<"):
            if rule:
                yield rule
            rule = [line, ""]
        elif line.startswith("<"):
            if rule:
                yield rule
            rule = None
        elif rule:
            rule[1] += line + "\n"
    if rule:
        yield rule


def read_language(text):
    language = Language()
    for head, more in scanner_rules(text):
        match = RULE.match(head)
        if not match:
            continue
        spellings = [unquote(quoted) for quoted in re.findall(QUOTED, match.group(1))]
        rest = match.group(2)
        token = re.search(r"return\s+Token::(\w+)", rest + more)
        if not rest[:1].isspace():
            # A quoted start followed by more pattern: a comment runs from that start to the end
            # of the line when the rule returns nothing.
            if token is None and len(spellings) == 1 and rest.startswith("[^\\n]*"):
                language.comment = spellings[0]
            continue
        if token is None:
            continue
        token = token.group(1)
        for spelling in spellings:
            if token == TRUTH_VALUE_TOKEN:
                language.words["truth"].add(spelling)
            elif spelling.startswith("#"):
                language.counters.add(spelling)
            elif WORD.match(spelling):
                if token.endswith("_T"):
                    category = "type"
                elif token in COMMAND_TOKENS:
                    category = "command"
                elif token in HEURISTIC_TOKENS:
                    category = "heuristic"
                elif token in LOGIC_OPERATOR_TOKENS:
                    category = "logic"
                else:
                    category = "structure"
                language.words[category].add(spelling)
            elif spelling in DELIMITERS:
                language.delimiters.add(spelling)
            else:
                language.operators.add(spelling)
    for name, words in language.words.items():
        if not words:
            raise SystemExit(f"{SCANNER}: found no {name} words; has the scanner's form changed?")
    if not language.counters or not language.operators or language.comment is None:
        raise SystemExit(f"{SCANNER}: found no counters, operators or comment rule")
    return language


def longest_first(spellings):
    return sorted(spellings, key=lambda s: (-len(s), s))


# ---- Vim ------------------------------------------------------------------------------------

VIM_SPECIAL = set("\\.*[]~^$/")


def vim_escape(spelling):
    return "".join("\\" + c if c in VIM_SPECIAL else c for c in spelling)


def vim_alternatives(spellings):
    return "\\%(" + "\\|".join(vim_escape(s) for s in longest_first(spellings)) + "\\)"


VIM_NOT_AFTER_ID = f"\\%([{ID_CHARS}]-\\=\\)\\@<!"
VIM_NOT_BEFORE_ID = f"[{ID_CHARS_MINUS}]\\@!"
VIM_NUMBER = "-\\=\\%(0\\|[1-9]\\d*\\)"
VIM_DATE = "[0-3]\\d-[01]\\d-[12]\\d\\{3}"


def vim_syntax(language):
    lines = [
        '" Vim syntax file',
        '" Language: Vesk (a rule language over a four-valued logic)',
        '" Generated by editors/generate.py from the keywords of src/frontend/scanner.ll;',
        '" change the generator or the scanner, not this file.',
        "",
        'if exists("b:current_syntax")',
        "  finish",
        "endif",
        "let s:cpo_save = &cpo",
        "set cpo&vim",
        "",
        "syn case match",
        "",
        '" At one position the item defined last wins: operators over delimiters (":-" over',
        '" ":"), keywords over variables, numbers over the minus sign, dates over numbers,',
        '" comments over the division sign.',
        '" Identifiers run over letters, digits, underscores and minus signs, so a word that',
        '" continues one is not a keyword.',
        "",
        '" Symbols.',
    ]
    delimiters = "".join(sorted(language.delimiters)).replace("]", "").replace("[", "")
    lines.append(f"syn match veskDelimiter /[\\[\\]{delimiters}]/")
    operators = [vim_escape(s) for s in longest_first(language.operators) if s != "-"]
    operators.append(f"[{ID_CHARS}]\\@<!-")
    lines.append("syn match veskOperator /\\%(" + "\\|".join(operators) + "\\)/")
    lines += ["", '" Variables begin with an upper-case letter.',
              f"syn match veskVariable /{VIM_NOT_AFTER_ID}[A-Z][{ID_CHARS_MINUS}]*/", "",
              '" Keywords, from the scanner.']
    for name, group, _, _ in CATEGORIES:
        words = vim_alternatives(language.words[name])
        lines.append(f"syn match {group} /{VIM_NOT_AFTER_ID}{words}{VIM_NOT_BEFORE_ID}/")
    lines += [
        "",
        '" Counters of when-conditions need nothing around them.',
        f"syn match veskCounter /{vim_alternatives(language.counters)}/",
        "",
        '" Integers and reals (a point may end a real), then dates with an optional time.',
        f"syn match veskNumber /{VIM_NOT_AFTER_ID}{VIM_NUMBER}/",
        f"syn match veskFloat /{VIM_NOT_AFTER_ID}{VIM_NUMBER}\\.\\d*/",
        f"syn match veskDate /{VIM_NOT_AFTER_ID}{VIM_DATE}\\%( [0-2]\\d:[0-5]\\d\\)\\=/",
        "",
        '" Strings keep their backslashes; only a backslash before a quote escapes it.',
        'syn region veskString start=/"/ skip=/\\\\"/ end=/"/ contains=veskEscape',
        'syn match veskEscape /\\\\"/ contained',
        "",
        '" Comments run to the end of the line.',
        "syn keyword veskTodo TODO FIXME XXX contained",
        f"syn match veskComment /{vim_escape(language.comment)}.*$/ contains=veskTodo,@Spell",
        "",
    ]
    links = [(group, target) for _, group, target, _ in CATEGORIES] + [
        ("veskOperator", "Operator"), ("veskDelimiter", "Delimiter"),
        ("veskVariable", "Identifier"), ("veskCounter", "Special"), ("veskNumber", "Number"),
        ("veskFloat", "Float"), ("veskDate", "Constant"), ("veskString", "String"),
        ("veskEscape", "SpecialChar"), ("veskTodo", "Todo"), ("veskComment", "Comment")]
    width = max(len(group) for group, _ in links)
    lines += [f"hi def link {group:<{width}} {target}" for group, target in links]
    lines += ["", 'let b:current_syntax = "vesk"', "", "let &cpo = s:cpo_save",
              "unlet s:cpo_save", ""]
    return "\n".join(lines)


# ---- TextMate -------------------------------------------------------------------------------

TM_NOT_AFTER_ID = f"(?<![{ID_CHARS}])(?<![{ID_CHARS}]-)"
TM_NOT_BEFORE_ID = f"(?![{ID_CHARS_MINUS}])"
TM_NUMBER = "-?(?:0|[1-9][0-9]*)"


def tm_alternatives(spellings):
    return "(?:" + "|".join(re.escape(s) for s in longest_first(spellings)) + ")"


def textmate_grammar(language):
    repository = {
        "comment": {"name": "comment.line.double-slash.vesk",
                    "match": re.escape(language.comment) + ".*$"},
        "string": {"name": "string.quoted.double.vesk", "begin": '"', "end": '"',
                   "patterns": [{"name": "constant.character.escape.vesk", "match": '\\\\"'}]},
        "counter": {"name": "variable.language.counter.vesk",
                    "match": tm_alternatives(language.counters)},
    }
    for name, _, _, scope in CATEGORIES:
        repository[name] = {"name": scope, "match": TM_NOT_AFTER_ID
                            + tm_alternatives(language.words[name]) + TM_NOT_BEFORE_ID}
    repository["date"] = {"name": "constant.other.date.vesk", "match": TM_NOT_AFTER_ID
                          + "[0-3][0-9]-[01][0-9]-[12][0-9]{3}(?: [0-2][0-9]:[0-5][0-9])?"}
    repository["number"] = {"name": "constant.numeric.vesk",
                            "match": TM_NOT_AFTER_ID + TM_NUMBER + "(?:\\.[0-9]*)?"}
    repository["variable"] = {"name": "variable.other.vesk",
                              "match": TM_NOT_AFTER_ID + f"[A-Z][{ID_CHARS_MINUS}]*"}
    operators = [re.escape(s) for s in longest_first(language.operators) if s != "-"]
    operators.append(f"(?<![{ID_CHARS}])-")
    repository["operator"] = {"name": "keyword.operator.vesk",
                              "match": "(?:" + "|".join(operators) + ")"}
    repository["delimiter"] = {"name": "punctuation.separator.vesk",
                               "match": "[" + re.escape("".join(sorted(language.delimiters)))
                               + "]"}
    # At one position the first pattern that matches wins.
    order = ["comment", "string", "counter"] + [name for name, _, _, _ in CATEGORIES] + [
        "date", "number", "variable", "operator", "delimiter"]
    grammar = {
        "name": "Vesk",
        "comment": "Generated by editors/generate.py from the keywords of "
                   "src/frontend/scanner.ll; change the generator or the scanner, not this file.",
        "scopeName": "source.vesk",
        "fileTypes": ["vsk"],
        "patterns": [{"include": "#" + name} for name in order],
        "repository": {name: repository[name] for name in order},
    }
    return json.dumps(grammar, indent=2) + "\n"


def check_textmate_patterns(grammar_text):
    """Every pattern must compile (Python's engine reads the subset of Oniguruma used here)."""
    problems = []
    for name, rule in json.loads(grammar_text)["repository"].items():
        for key in ("match", "begin", "end"):
            if key in rule:
                try:
                    re.compile(rule[key])
                except re.error as error:
                    problems.append(f"TextMate pattern {name}.{key}: {error}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail when a committed file differs from what the scanner gives")
    arguments = parser.parse_args()
    language = read_language(SCANNER.read_text(encoding="utf-8"))
    outputs = {VIM_SYNTAX: vim_syntax(language), TEXTMATE: textmate_grammar(language)}
    problems = check_textmate_patterns(outputs[TEXTMATE])
    if arguments.check:
        for path, text in outputs.items():
            if not path.exists() or path.read_text(encoding="utf-8") != text:
                problems.append(f"{path.relative_to(ROOT)} is stale: run editors/generate.py")
    else:
        for path, text in outputs.items():
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
