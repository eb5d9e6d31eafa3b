! A refused SET name or value ends the command with its message, and an answer to CAT's
! question that is no number is the next command: none of them takes the next line of the
! script, so each GO below solves the model.
MODEL:
MAX = X;
X <= 4;
END
TERSE
SET NOSUCH 1
GO
SET TERSEO 9
GO
SET 121
GO
CAT
2
GO
QUIT
