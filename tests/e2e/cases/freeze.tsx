! FREEZE writes the configuration file with the header and the changed lines only; the file is
! then read as a take file in batch mode, which echoes each of its lines.
SET ITRSLW 10
SET ILFTOL 1E-7
SET HURDLE 100
SET TERSEO 2
SET TERSEO 0
FREEZE
BAT
TAKE TARPO.CNF
QUIT
