! HELP: the general text, a command's text, rows without a text, the aliases, an ambiguous word,
! the SET text with the working values in force, and APISET's list while output is diverted.
HELP
HELP QUIT
HELP TRACE
HELP REV
HELP MAX
HELP G
SET ITRLIM 25
BIP 12.5
HELP SE
APISET 5 DOUBLE 1E-7
DIV help.txt
HELP APISET
RVRT
QUIT
