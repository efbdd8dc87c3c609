#pragma once
// A player core made ahead, in the background, for the next player to take: starting libmpv
// (its options, its threads, the render context) is a good part of what opening a video costs
// on the window thread. A player that shows its first picture, or closes, has one made; there
// is never more than one, and it is freshly made, never a core that has played. It ends with
// the program.

class MpvHandle;

class SpareCore
{
public:
    // Starts making a spare when there is none, made or under way.
    static void prepare();
    // The spare, once one under way is made; empty when there is none (the caller makes its own).
    static MpvHandle take();
    // Whether one is ready now.
    static bool isReady();
};
