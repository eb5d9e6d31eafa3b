! The ranges a calculation reads after its solve agree with the range report of the same
! production plan: by hand, A may rise without limit or fall by 5, C rise by 10 or fall by 30;
! the right-hand sides of A_LIMIT rise by 60 or fall by 40, C_LIMIT rise without limit or fall
! by 20 (it is not binding), LABOR rise by 40 or fall by 60.
SET LINEAR 1
SET DUALCO 2
SET TERSEO 2
MODEL:
[PROFIT] MAX = 20 * A + 30 * C;
[A_LIMIT] A <= 60;
[C_LIMIT] C <= 50;
[LABOR] A + 2 * C <= 120;
CALC:
  @SOLVE();
  @WRITE('A: ', @RANGEU(A), ' ', @RANGED(A), @NEWLINE(1));
  @WRITE('C: ', @RANGEU(C), ' ', @RANGED(C), @NEWLINE(1));
  @WRITE('A_LIMIT: ', @RANGEU(A_LIMIT), ' ', @RANGED(A_LIMIT), @NEWLINE(1));
  @WRITE('C_LIMIT: ', @RANGEU(C_LIMIT), ' ', @RANGED(C_LIMIT), @NEWLINE(1));
  @WRITE('LABOR: ', @RANGEU(LABOR), ' ', @RANGED(LABOR), @NEWLINE(1));
ENDCALC
END
GO
RANGE
QUIT
