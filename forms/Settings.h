#pragma once
// The settings file "./options.ini" and the list files "types1.txt" and "types2.txt": read into the
// windows' controls once at start-up, written from them when the main window closes.

// Steps 1 to 7 of the start-up: the settings into the controls, the lists into their editors and
// into the four combo boxes.
void ReadSettings();

// The close: the settings from the controls, then the two lists. Raises on a value that does not
// convert or a file that cannot be written; what was written before stays written.
void WriteSettings();
