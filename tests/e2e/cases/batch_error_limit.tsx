! Batch mode echoes every line read; six bad command words in a row end the run.
BAT
ONE
TWO
THREE
FOUR
FIVE
SIX
MEM
