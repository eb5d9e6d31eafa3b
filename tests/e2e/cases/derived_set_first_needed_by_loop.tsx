! A derived set with a membership condition is built by the first loop over it in a CALC
! section, @FOR or @SUM, not only by @SIZE: the loop writes P's pairs (2, 1), (3, 1) and (3, 2),
! and Q holds the members 2 and 3, whose Y sum to 5.
MODEL:
SETS:
S /1..3/: Y;
P(S, S) | &1 #GT# &2;
Q(S) | Y(&1) #GE# 2;
ENDSETS
CALC:
@FOR( S( I): Y( I) = I);
ENDCALC
CALC:
@FOR( P( I, K): @WRITE( I, ' ', K, @NEWLINE( 1)));
@WRITE( @SUM( Q( I): Y( I)), @NEWLINE( 1));
ENDCALC
END
GO
QUIT
