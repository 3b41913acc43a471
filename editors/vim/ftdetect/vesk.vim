" Vesk programs are files named *.vsk.
autocmd BufRead,BufNewFile *.vsk setfiletype vesk
