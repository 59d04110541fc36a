#pragma once
// The intro every front end shows before the demo: the start image for
// three seconds, then 255 fade steps (factors 255 down to 1, the last one
// black), then the music starts (VLM_Script::start) and with it the demo
// time. The player waits the three seconds on its clock, handling window
// messages, and shows the fade steps one after the other as fast as it can
// present them; a front end that writes frames at a fixed rate (capture)
// shows the still for the frames of three seconds and one fade step a frame.

#include <cstdint>

class VLM_Surface;

constexpr double kStartImageSeconds = 3.0;
constexpr int32_t kFadeSteps = 255;

// Fade step `step` (0 to kFadeSteps - 1): the start image faded by 255 - step.
void drawFadeStep(VLM_Surface& screen, const VLM_Surface& startImage, int32_t step);

// At `fps` frames a second: the still's frames, and the whole intro's.
int64_t introStillFrames(double fps);
int64_t introFrameCount(double fps);
// Intro frame `frame` (0 to introFrameCount(fps) - 1) into the screen.
void drawIntroFrame(VLM_Surface& screen, const VLM_Surface& startImage, int64_t frame, double fps);
