#include "forms/Settings.h"

void ReadSettings() {}

void WriteSettings() {}
