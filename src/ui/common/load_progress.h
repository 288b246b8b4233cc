#pragma once
// What the user sees while a file loads. The load blocks the event loop, so
// a display brings the screen up to date itself on every step.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    // Shows `percent` (0 .. 100) at once; the result goes back to the reader.
    virtual int DrawProgress(int percent) = 0;
};
