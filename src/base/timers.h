#pragma once
// Every window timer of the program takes its interval from here, so tests
// can run the timed steps fast without touching the windows.

enum class ProgramTimer {
    SplashHandOver, // the splash's once-only hand-over to the toolbar and cheque screen
    SplashProgress, // the splash's growing progress strip
    PreviewBlink,   // the print preview's blinking footer
    BatchPrint,     // one cheque of a batch print run
    ManualBatchPrint, // one cheque of the manual batch screen's run
    TypingPause,    // the pause in typing after which a list follows its filter box
    WorksheetProgress, // how long a worksheet import may take before its progress window shows
    SpoolerWatch,   // how often the spooler is asked about the cheque jobs it took
    SpoolerAnswerLimit, // how long the spooler may leave a request unanswered before it is given up
    SpoolerWaitShown,   // how long a copy may wait for the spooler before a window offers Stop
    PrintOwnerWatch,    // how often a program that holds prints looks that its lock file is still there
    PrintOwnerGone,     // how long another program's missing lock file still counts as at work (well above PrintOwnerWatch)
    PrintOwnerUnlocked, // how long another program's unlocked lock file still counts as at work (above PrintOwnerWatch)
};

// Interval in milliseconds (the override when one is set).
int TimerInterval(ProgramTimer timer);

// Tests: replace an interval (a negative value restores the built-in one).
void SetTimerInterval(ProgramTimer timer, int milliseconds);
