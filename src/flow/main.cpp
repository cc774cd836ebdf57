/*
 * Hands the process's arguments to ZododuriMain and returns its result as the exit status.
 */
#include "flow/flow.h"

int main(int argc, char** argv) { return ZododuriMain(argc, argv); }
