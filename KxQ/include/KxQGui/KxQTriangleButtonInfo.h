#ifndef KXQTRIANGLEBUTTONINFO_H
#define KXQTRIANGLEBUTTONINFO_H

#include <QString>

class QObject;

/// What the caller gives for one button of a KxQTriangleButtonBox.
struct KxQTriangleButtonInfo
{
  QString iconName;
  QString iconRelativePath;
  QString toolTip;
  QObject *receiver = nullptr;
  /// Slot signatures of the receiver, such as "1handleUp()"; empty for none.
  QString pressedSlot;
  QString releasedSlot;
};

#endif // KXQTRIANGLEBUTTONINFO_H
