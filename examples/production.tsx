! The production model: two products share the hours of three workshops.
! The model is entered between MODEL: and END and solved by GO. Its text is also the model
! file production.tpo, which the graphical program opens and a script reads with TAKE followed by
! its path (relative to the folder the runner was started in).
MODEL:
! Two products share the hours of three workshops, and each product brings
! a profit per unit. How many of each should be made, and what is an
! hour more of cutting worth? The calculation section solves the model
! and writes the plan. (A comment runs from its "!" to the next semicolon,
! across line ends: here.);
MAX = 20 * TABLES + 30 * CHAIRS;
[CUTTING]  TABLES + 2 * CHAIRS <= 120;
[ASSEMBLY] TABLES <= 60;
[PAINTING] CHAIRS <= 50;
CALC:
  @SOLVE();
  @WRITE('Tables: ', TABLES, @NEWLINE(1));
  @WRITE('Chairs: ', CHAIRS, @NEWLINE(1));
  @WRITE('Profit: ', 20 * TABLES + 30 * CHAIRS, @NEWLINE(1));
  @WRITE('An hour of cutting is worth: ', @DUAL(CUTTING), @NEWLINE(1));
ENDCALC
END
GO
QUIT
