! @RANGEU and @RANGED after a solve without range analysis (DUALCO stays 1) report that range
! values cannot be given while range analysis is off.
SET TERSEO 2
MODEL:
MAX = 20 * A + 30 * C;
A <= 60;
A + 2 * C <= 120;
CALC:
  @SOLVE();
  @WRITE( 'A: ', @RANGEU( A), @NEWLINE( 1));
ENDCALC
END
GO
MODEL:
MAX = 20 * A + 30 * C;
[LABOR] A + 2 * C <= 120;
CALC:
  @SOLVE();
  @WRITE( 'LABOR: ', @RANGED( LABOR), @NEWLINE( 1));
ENDCALC
END
GO
QUIT
