#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the transcript cases and the examples.

Usage: make_seeds.py SOURCE_DIR OUTPUT_DIR. OUTPUT_DIR/line gets every line typed in a transcript
case, OUTPUT_DIR/import every program file of the cases and of examples/, OUTPUT_DIR/session every
case's whole session, and once more with its imports pointed at the session target's own program
"lib.vsk" (the cases' files are not there). Files are named after a hash of their content, so
that equal seeds are written once. The folders are emptied first.
"""

import hashlib
import re
import shutil
import sys
from pathlib import Path

IMPORT = re.compile(rb'^import\s+"[^"\n]*"', re.M)


def write_seeds(folder, seeds):
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for seed in seeds:
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.splitlines()[2])
    source, output = Path(sys.argv[1]), Path(sys.argv[2])
    cases = sorted((source / "tests" / "transcripts").glob("*/cmd"))
    sessions = [case.read_bytes() for case in cases]
    lines = {line for session in sessions for line in session.split(b"\n") if line}
    programs = sorted((source / "tests" / "transcripts").glob("*/*.vsk"))
    programs += sorted((source / "examples").glob("*.vsk"))
    retargeted = [IMPORT.sub(b'import "lib.vsk"', session) for session in sessions]
    write_seeds(output / "line", sorted(lines))
    write_seeds(output / "import", [program.read_bytes() for program in programs])
    write_seeds(output / "session", sessions + [s for s in retargeted if s not in sessions])
    return 0


if __name__ == "__main__":
    sys.exit(main())
