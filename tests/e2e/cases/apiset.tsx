! APISET: the empty list, settings stored and replaced in the order of first setting, refused
! identifiers, types and values asked again, a type left out, and the defaults restored.
APISET

APISET 5 INT 3
APISET 7 DOUBLE -3
APISET 5 DOUBLE 1E-7
APISET 2.5
0
9 INT 4
APISET 9 INTEGER
INT 1.5
-2
APISET 11

APISET

APISET DEFAULT
APISET

APISET DEFAULT
QUIT
