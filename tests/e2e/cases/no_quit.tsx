! The script ends without QUIT: the run ends with its last line.
CAT
