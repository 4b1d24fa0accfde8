$FF x10 X20 words
0x7f
0XA0 -$1
12 x 7
300 -1 7
10 20