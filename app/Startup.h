#pragma once
// The program's life: the six windows created in their order, the message loop, the end.

// Creates the six windows in order; each window's reference is set before its constructor runs and
// set back to null when the constructor throws. Raises what a constructor raises.
void CreateForms();
// Destroys them, last created first, and resets the one-time initialisation.
void DestroyForms();

// The whole program: returns the exit code, 0 in every case it handles.
int RunKelvorn(int argc, char** argv);
