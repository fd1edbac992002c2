#pragma once
// The one-time initialisation of the windows, run from the constructors of the windows that need it:
// it does its work once, in the first call at which every window it fills exists.
class TFormRevivEvazirirMain;

void InitializeOnce(TFormRevivEvazirirMain* mainForm);

// For tests that build the windows again in one process.
void ResetInitializeOnce();
bool IsInitialized();
