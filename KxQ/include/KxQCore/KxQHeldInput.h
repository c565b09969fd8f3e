#ifndef KXQHELDINPUT_H
#define KXQHELDINPUT_H

namespace KxQ
{
/// One pass of the event loop without user input, then a new wake-up so
/// that input held back meanwhile is delivered at the loop's next turn (the
/// pass took the wake-up that came with it).
void processEventsWithoutInput();
/// The wake-up alone, for a caller that ran its own passes without input.
void wakeUpHeldInput();
} // namespace KxQ

#endif // KXQHELDINPUT_H
