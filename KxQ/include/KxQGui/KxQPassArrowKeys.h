#ifndef KXQPASSARROWKEYS_H
#define KXQPASSARROWKEYS_H

class QAbstractButton;
class QKeyEvent;

namespace KxQ
{
/// Key handling of a button that leaves the arrow keys to its parent, so
/// that driving a robot by keyboard works while the button has the focus.
/// The arrows are marked ignored: false, the button must not handle them.
/// Space and Select (not repeated) show the press at once: pressed, or with
/// isToggle the opposite of the pressed state. Any other key is marked
/// ignored for the parent; the button's own handling may take it again.
bool passArrowKey(QAbstractButton *button, QKeyEvent *event, bool isToggle);
} // namespace KxQ

#endif // KXQPASSARROWKEYS_H
