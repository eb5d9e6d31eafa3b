! @RANGEU in a CALC section before any solve, with range analysis on (DUALCO 2): no ranges exist
! yet, and the message says that the model has not been solved rather than an internal error.
SET TERSEO 2
SET DUALCO 2
MODEL:
SETS:
S /1..2/: X;
ENDSETS
MAX = @SUM( S( I): X( I));
[CAP] @SUM( S( I): X( I)) <= 4;
CALC:
  @WRITE( 'X(1): ', @RANGEU( X( 1)), @NEWLINE( 1));
ENDCALC
END
GO
QUIT
