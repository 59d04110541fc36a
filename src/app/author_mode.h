#pragma once
// The author mode of the velmor program: the demo of the current folder in
// a window at once, reloaded on every save, with pause, seek and loop keys
// and an overlay of the time, the music position and the frame's cost.

int runAuthorMode();
