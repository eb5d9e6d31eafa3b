! Output diverted to a file leaves the screen quiet; messages show on both.
DIV diverted.txt
MEM
XYZ
RVRT
GENL
QUIT
