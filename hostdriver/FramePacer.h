#pragma once

namespace hostkit {

// The effect counts time in frames and is made for 60 of them a second. A
// display that refreshes faster (120 Hz, 144 Hz) or slower would paint too
// fast or too slow if every refresh drew a frame; the pacer says at each
// refresh how many of the effect's steps are due, so that the scene steps
// 60 times a second whatever the display's rate, and a refresh without a
// step draws nothing.
class FramePacer {
public:
    static constexpr double kStepMilliseconds = 1000.0 / 60.0;
    // More steps than this at one refresh are dropped: after a stall the
    // painting goes on slower rather than jumping ahead.
    static constexpr int kMostStepsAtOnce = 4;

    // The steps due at now (milliseconds on any steady clock). The first
    // call after rest() is due at once.
    int stepsDue(double now);
    // The scene wants no frames: the next step comes when it is woken.
    void rest() { mRunning = false; }
    // How long until the next step is due; 0 when one is due now.
    double millisecondsToNextStep(double now) const;

private:
    bool mRunning = false;
    double mDue = 0.0;
};

}  // namespace hostkit
