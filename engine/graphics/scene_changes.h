#pragma once
// A process-wide count of the changes that can alter what the next frame
// ticks or draws: a control moved, shown, restacked or invalidated, a
// picture's frame, alpha or playing state changed, an area marked dirty, an
// input message routed. A frame loop that finds the count where it left it
// knows that ticking the quiet parts of its tree and drawing it again would
// change nothing, and skips them.
//
// Every change is counted, from any thread; nothing is ever lost by counting
// too much, only the skip. Missing a change is a fault: the screen would
// keep an old picture.
#include <cstdint>

void NoteSceneChange();
uint64_t SceneChangeCount();

// The changes among them that can make a control need ticking (a picture
// set playing, a move queued, a control added, shown, set active, a role or
// the pressed control changed) are counted apart as well: a change that
// only alters what is drawn (a move, a frame, an area marked dirty) leaves
// what the loop knows of the quiet controls as it is. NoteSceneChange counts
// a change of both kinds, NoteDrawChange one that is drawn only.
void NoteDrawChange();
uint64_t TickChangeCount();
// A change that may make a control need ticking without altering what is
// drawn: a message queued or handled (so the controls' quiet claims are
// asked again; a time a control said it is quiet until needs no count).
void NoteTickChange();

// The loop's check of its own skips: every part of a frame that would be
// skipped runs anyway, and a change it makes ends the program with the name
// of what changed. On when CARD_CHECK_QUIET_FRAMES is set (not "0") at start.
bool CheckingQuietFrames();
void SetQuietFrameCheck(bool on);
