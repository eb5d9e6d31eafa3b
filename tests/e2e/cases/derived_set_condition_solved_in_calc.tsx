! A derived set with a membership condition and an attribute, solved by a CALC section: the set
! is built when the solve needs it and its variables are part of the model. The two pairs of
! unequal members each take 1, so the sum is 2.
SET TERSEO 2
MODEL:
SETS:
J / 1..2 /;
PAIRS(J, J) | &1 #NE# &2: Y;
ENDSETS
MAX = @SUM(PAIRS: Y);
@FOR(PAIRS(I, L): Y(I, L) <= 1);
CALC:
@SOLVE();
@WRITE('Sum ', @SUM(PAIRS: Y), ' over ', @SIZE(PAIRS), ' pairs', @NEWLINE(1));
ENDCALC
END
GO
QUIT
