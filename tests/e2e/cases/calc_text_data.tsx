! A calculation section writes a data file, reads it back as the model's data, solves, and
! writes the solution to the screen; a file with a value too many ends the section.
MODEL:
SETS:
S / A B C /: P, X;
ENDSETS
MIN = @SUM( S( I): X( I));
@FOR( S( I): X( I) >= P( I));
CALC:
  @TEXT( 'data.txt') = @WRITE( '1 2', @NEWLINE( 1), '3', @NEWLINE( 1));
  P = @TEXT( 'data.txt');
  @SOLVE();
  @TEXT() = @WRITEFOR( S( I): S( I), ' ', X( I), @NEWLINE( 1));
  @TEXT( 'data.txt', 'a') = @WRITE( '4', @NEWLINE( 1));
  P = @TEXT( 'data.txt');
ENDCALC
END
GO
QUIT
