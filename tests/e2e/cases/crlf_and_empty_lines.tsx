BAT

! CR LF line ends and empty lines reach the engine as the commands alone.

MEM


QUIT
