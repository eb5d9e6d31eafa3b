! @WRITE prints quoted texts as they stand: blanks at either end stay, also before a line end.
SET TERSEO 2
MODEL:
CALC:
  @WRITE('Total cost: ', 161, @NEWLINE(1));
  @WRITE('A', ' to ', 'B', @NEWLINE(1));
ENDCALC
END
GO
QUIT
