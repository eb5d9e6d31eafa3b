! @DIVERT with a file name, and without one to end the diversion, stand as CALC statements of
! their own: the first line goes to the file, so only the second shows on the screen.
SET TERSEO 2
MODEL:
CALC:
@DIVERT( 'diverted.txt');
@WRITE( 'to the file', @NEWLINE( 1));
@DIVERT();
@WRITE( 'to the screen', @NEWLINE( 1));
ENDCALC
END
GO
QUIT
