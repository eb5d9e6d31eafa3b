! DUAL of a model whose only variable a row fixes: the generated model keeps the objective's value
! as a constant beside its placeholder row, and the listed dual carries that constant as its
! objective (-13.33333), which the solve of the model confirms.
MODEL:
MIN = 5 * Y;
3 * Y = -8;
@FREE( Y);
END
DUAL
GO
QUIT
