// The program zododuri: its command line, the choice of a backend and of the input sources, and
// the run of the game on them.
#pragma once

// The command line of zododuri (its options are in --help and the manual page): returns the
// exit status.
int ZododuriMain(int argc, char** argv);
