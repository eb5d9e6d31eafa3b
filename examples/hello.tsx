! A first look at the command language: the commands by category and the
! engine's memory report.
COM
MEM
QUIT
