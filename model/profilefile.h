#pragma once

// The profile file (.kel): the whole project as one XML document, and the
// profile commands of the main window and of the start-up code. The commands
// never change the ConfigFile setting; their callers do.

#include <QString>

class CXMLBuffer;

// Builds the document from the store and writes it into pBuffer, or, when
// pBuffer is null, to the file at strPath (replaced whole or not at all).
// A flow in the profile's folder is named from there (model/profileflowpath.h).
// True when the document was written. A project whose passwords or session
// keys cannot be sealed (the key file cannot be used) is not written at all:
// false, and GetProfileSaveError names the key file. Nor is one with a text
// longer than a profile value may hold (it would not open again): false, and
// GetProfileSaveError names the value.
bool WriteProfile(CXMLBuffer *pBuffer, const QString &strPath = QString());

// Why the last write refused to save, for the user; empty after a write that
// was not refused (a failure of the file itself is logged).
QString GetProfileSaveError();

// Replaces the project in the store by the file's content. "OK", or the text
// of message 341 followed by the reason and the path; then the store is
// left as it was. A file with a value longer than a profile may hold is
// refused whole before it is parsed, and a quit request stops the load. A
// flow file the profile names by a relative path is found from its folder.
// What the program would write for the project as loaded is taken as the
// base of the modified test: at once, or with bBaselineInThread in a thread
// of its own (start-up goes on meanwhile; the store must not change until
// WaitProfileBaseline returns, which every function here waits for).
QString ImportProfile(const QString &strPath, bool bBaselineInThread = false);
void WaitProfileBaseline();

// Writes an empty project to the path and empties the store. "OK", or the
// text of message 338 when the file cannot be written (the store then keeps
// the open project).
QString CreateNewProfile(const QString &strPath);

// Writes the store to the path; true when saved. A failed save leaves the
// old file whole. Saved into another folder, the project takes along the
// flow that lay in the folder it came from: a copy beside the new profile,
// named after it (plant.klcc; plant-2.klcc when that name holds another
// file), is its flow from then on.
bool SaveProfileToFile(const QString &strPath);

// Whether the project differs from what it was when it was last loaded,
// saved or made new (as the program writes it: a file another program wrote
// is not changed by being opened); without the file ConfigFile names, or
// while the project is not that file's content (below), whether the project
// holds anything the user made.
bool IsProfileModified();

// Whether the project in the store is the content of the file ConfigFile
// names (loaded from it or saved to it). Not so after that file failed to
// load at start: ConfigFile stays remembered for the next start, but what
// is on screen is not the file, so a save must not go there unasked.
bool IsProjectFromConfigFile();
void SetProjectFromConfigFile(bool bFromFile);
