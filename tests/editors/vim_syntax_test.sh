#!/usr/bin/env bash
# Opens sample.vsk in Vim with editors/vim on the runtime path (so the file type comes from
# ftdetect) and checks the highlight group at every position of probes.tsv: a line number, a
# text found on that line, an offset into the text, and the category expected there.
# Usage: vim_syntax_test.sh SOURCE_DIR
set -u
source=$(cd "$1" && pwd)
if ! command -v vim >/dev/null 2>&1; then
    echo "skipped: vim is not installed"
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$source/tests/editors/sample.vsk" "$scratch/sample.vsk"
cat > "$scratch/probe.vim" <<'VIM'
let s:groups = {'comment': 'veskComment', 'string': 'veskString', 'escape': 'veskEscape',
      \ 'structure': 'veskStructure', 'command': 'veskCommand', 'type': 'veskType',
      \ 'heuristic': 'veskHeuristic', 'logic': 'veskLogicOperator', 'truth': 'veskTruthValue',
      \ 'counter': 'veskCounter', 'number': 'veskNumber', 'float': 'veskFloat',
      \ 'date': 'veskDate', 'variable': 'veskVariable', 'operator': 'veskOperator',
      \ 'delimiter': 'veskDelimiter', 'none': ''}
let s:failures = []
if &filetype !=# 'vesk'
  call add(s:failures, 'the file type of a .vsk file is "' . &filetype . '", not vesk')
endif
for s:probe in readfile(g:probes)
  let [s:lnum, s:text, s:offset, s:category] = split(s:probe, "\t", 1)
  let s:col = stridx(getline(s:lnum), s:text)
  if s:col < 0
    call add(s:failures, 'line ' . s:lnum . ' has no "' . s:text . '"')
    continue
  endif
  let s:name = synIDattr(synID(s:lnum, s:col + 1 + s:offset, 1), 'name')
  if s:name !=# s:groups[s:category]
    call add(s:failures, 'line ' . s:lnum . ', "' . s:text . '" at ' . s:offset . ': '
          \ . (s:name ==# '' ? 'no group' : s:name) . ', expected ' . s:category)
  endif
endfor
call writefile(s:failures, g:result)
qall!
VIM
cd "$scratch" || exit 1
vim -N -u NONE -i NONE -n -Es --cmd "set runtimepath^=$source/editors/vim" \
    --cmd 'filetype on' --cmd 'syntax on' \
    --cmd "let g:probes = '$source/tests/editors/probes.tsv'" \
    --cmd "let g:result = '$scratch/result'" \
    -c "source $scratch/probe.vim" sample.vsk < /dev/null
if [ ! -f "$scratch/result" ]; then
    echo "FAIL: vim did not run the probes"
    exit 1
fi
if [ -s "$scratch/result" ]; then
    sed 's/^/FAIL: /' "$scratch/result"
    exit 1
fi
