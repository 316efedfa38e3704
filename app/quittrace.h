#pragma once

// Where the time of a quit goes: with KORVANT_QUIT_TRACE set in the
// environment, each stage of the shut-down writes one line
// "quit trace: <stage> <ms since the signal>" to stderr. The quit
// benchmark sets it; otherwise nothing is written.

// Notes that the stage is reached, in any thread. Nothing before a quit
// signal has come.
void NoteQuitStage(const char *szStage);
