! GO on a small linear model: compile, generate, solve. With MREGEN 0 a GO on the unchanged
! model neither compiles nor generates again. A calculation section that solves the model sees
! the stored values, with the engine's signs: a maximum's binding rows have positive prices.
SET LINEAR 1
MODEL:
MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
[ASSEMBLY] TABLES <= 60;
[PAINTING] CHAIRS <= 50;
END
GO
SET MREGEN 0
GO
GO
MODEL:
MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
[ASSEMBLY] TABLES <= 60;
[PAINTING] CHAIRS <= 50;
CALC:
  @SOLVE();
  @WRITE('TABLES=', TABLES, @NEWLINE(1), 'CHAIRS=', CHAIRS, @NEWLINE(1));
  @WRITE('CUTTING=', @DUAL(CUTTING), @NEWLINE(1), 'ASSEMBLY=', @DUAL(ASSEMBLY), @NEWLINE(1));
  @WRITE('PAINTING=', @DUAL(PAINTING), @NEWLINE(1));
ENDCALC
END
GO
QUIT
