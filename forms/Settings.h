#pragma once
// The settings file "./options.ini" and the list files "types1.txt" and "types2.txt": read into the
// windows' controls once at start-up, written from them when the main window closes. The file's keys
// and forms live in records/Settings; here the value meets the controls.

// The start-up: the settings into the controls and the main window's frame, the lists into their
// editors and into the four combo boxes. A file that exists but cannot be read raises the message that
// ends the start.
void ReadSettings();

// The close: the settings from the controls, then the two lists. Raises on a value that does not
// convert or a file that cannot be written; what was written before stays written.
void WriteSettings();
