#pragma once
// SIGTERM, SIGINT, SIGHUP and the end of the desktop session: the program is being ended from outside,
// and nobody is there to answer a question. `close` runs on the user-interface thread, once. Installed
// before the first window or message, so that a signal at any moment from then on reaches it.
#include <functional>

void CloseOnSignals(std::function<void()> close);

// The desktop session's request to save what is to be kept (commitDataRequest, at a logout that may
// still be cancelled): `save` runs and the program stays open. The session's actual end quits it
// through CloseOnSignals' `close`.
void SaveOnSessionRequests(std::function<void()> save);
