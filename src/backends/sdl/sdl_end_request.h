// A request to end the run from outside, for zodotool play: SIGUSR1 becomes the window's quit at
// once, whatever wait the game is in, so the run ends as a closed window does (zododuri --resume
// keeps the hero's place then). SDL's own signals wake its wait only at its next pump.
#pragma once

// Blocks SIGUSR1 (call it before SDL starts its threads, which share the mask) and starts the
// thread that takes it and posts the quit.
void StartEndRequests();
