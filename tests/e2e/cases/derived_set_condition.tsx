! A derived set declared with a membership condition on its index positions, with and without
! an attribute list after the condition: L and M hold the six pairs of unequal members.
MODEL:
SETS:
S /1..3/;
L(S, S) | &1 #NE# &2;
M(S, S) | &1 #NE# &2: W;
ENDSETS
CALC: @WRITE( @SIZE( L), @NEWLINE( 1)); ENDCALC
MAX = @SUM( M( I, J): W( I, J));
@FOR( M( I, J): W( I, J) <= 10 * I + J);
END
GEN
QUIT
