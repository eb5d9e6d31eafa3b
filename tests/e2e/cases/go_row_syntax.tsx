! GO on a model in the solver library's row syntax: its first entry sets range analysis on,
! and a solve that has no ranges to give still keeps its solution.
MAX 20 A + 30 C
ST
A <= 60
C <= 50
A + 2 C <= 120
END
GO
QUIT
