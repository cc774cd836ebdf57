// Windows has no SIGUSR1: a request to end the run from outside would come another way (a named
// event, say), which zodotool play does not use there yet. The window's own close still ends it.
#include "backends/sdl/sdl_end_request.h"

void StartEndRequests() {}
