! The output operations run after a solve, never after a GO whose model failed to compile: the
! second model's output statement is compiled before its syntax error, and writing it then would
! report X as 0, a value no solve gave.
MODEL:
MAX = X;
X <= 4;
DATA:
@TEXT() = 'X is ', X;
ENDDATA
END
TERSE
GO
MODEL:
MAX = X;
X <= 4;
DATA:
@TEXT() = 'X is ', X;
ENDDATA
X <= ;
END
GO
QUIT
