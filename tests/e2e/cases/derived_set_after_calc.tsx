! A derived set whose condition reads an attribute that a later CALC section computes is built
! when it is first needed, after that CALC: Y is 0, 1, 2, so D holds the members 1 and 2 and E
! the member 3, and the objective is 1 + 1 + 10 = 12. A second CALC that reads them sees the
! same members.
MODEL:
SETS:
U /1..3/: Y, X;
D(U) | Y(&1) #LE# 1;
E(U) | Y(&1) #GE# 2;
ENDSETS
CALC:
@FOR( U( I): Y( I) = I - 1);
ENDCALC
CALC:
@WRITE( @SIZE( D), ' ', @SIZE( E), @NEWLINE( 1));
ENDCALC
MAX = @SUM( D( I): X( I)) + 10 * @SUM( E( I): X( I));
@FOR( U( I): X( I) <= 1);
END
GO
QUIT
