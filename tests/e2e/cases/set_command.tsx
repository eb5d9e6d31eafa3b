! SET by name and by number: the change rows, refused numbers, names and values asked again,
! a value left out, the hurdle, BIP, and the defaults restored.
SET ILFTOL 1E-6
SET ITRLIM 3E9
SET SPMAXS -1
set itrslw 10
SET 121
ITRSLW
2.5
1
12
SET ILFTOL 1E-20
2E-6
SET ILF
LINLEN

SET HURDLE 100
SET HURDLE NONE
SET HURDLE -5
SET HURDLE

BIP 7.5
BIP NONE X
BIP NONE
SET DEFAULTS
SET ITRSLW

QUIT
