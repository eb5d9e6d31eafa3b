! SET by name and by number: the change rows, refused numbers, names and values (each ending
! the command, so that the next line is a command again),
! a value left out, the hurdle, BIP, and the defaults restored.
SET ILFTOL 1E-6
SET ITRLIM 3E9
SET SPMAXS -1
set itrslw 10
SET 121
SET ITRSLW 2.5
SET ITRSLW 1
SET ITRSLW 12
SET ILFTOL 1E-20
SET ILFTOL 2E-6
SET ILF
SET LINLEN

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
