! Output diverted to a file that cannot take it: the lost output is reported.
DIV /dev/full
MEM
RVRT
DIV /dev/full
MEM
QUIT
