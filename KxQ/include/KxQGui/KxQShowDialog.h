#ifndef KXQSHOWDIALOG_H
#define KXQSHOWDIALOG_H

class QWidget;

namespace KxQ
{
/// Shows a dialog; while no window of the application is active it does not
/// take the activation (and the keyboard) from other programs.
void showDialog(QWidget *dialog);
} // namespace KxQ

#endif // KXQSHOWDIALOG_H
