! What the README lists as not yet built in the command language answers "Command not yet
! available" (message 9000) and the script goes on: the stochastic derived models as commands
! and as CALC statements, and the functions of stochastic programs. Keep it in step with the
! README's list.
MODEL:
[PROFIT]   MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
[ASSEMBLY] TABLES <= 60;
[PAINTING] CHAIRS <= 50;
END
XDETEQ
SCENE 1
MODEL:
[PROFIT]   MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
CALC:
@GENXDET();
ENDCALC
END
GO
MODEL:
MIN = X + Y;
X >= Y;
@SPSTGVAR(1, X);
END
GO
QUIT
