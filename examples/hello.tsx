! A first look at the command language: help on one command, the commands by
! category, and the engine's memory report.
HELP MEM
COM
MEM
QUIT
