#pragma once
// One print at a time in the program. A print holds the slot from the moment
// it starts until its cheque is printed and recorded, message boxes and the
// printer dialog included (they run their own event loops, in which a timer
// or a click could start another print). A request that finds the slot taken
// waits (a batch tick comes again later) or is refused with BusyPrintMessage.
#include <QString>

// True while a print holds the slot.
bool PrintAtWork();

// What a refused print request tells the user.
QString BusyPrintMessage();

class PrintSlot
{
public:
    PrintSlot();  // takes the slot when it is free
    ~PrintSlot(); // gives it back when it took it
    PrintSlot(const PrintSlot &) = delete;
    PrintSlot &operator=(const PrintSlot &) = delete;

    // False when another print held the slot: this one must not print.
    bool held() const { return m_held; }
    explicit operator bool() const { return m_held; }

private:
    bool m_held = false;
};
