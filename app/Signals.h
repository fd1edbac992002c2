#pragma once
// SIGTERM, SIGINT, SIGHUP and the end of the desktop session: the program is being ended from outside,
// and nobody is there to answer a question. `close` runs on the user-interface thread, once.
#include <functional>

void CloseOnSignals(std::function<void()> close);
