#ifndef KXQARGPARAMLINK_H
#define KXQARGPARAMLINK_H

#include <QString>
#include <QVariant>

class KxConfigArg;

/// A link between a parameter with a display condition and the sibling its
/// condition watches. The watching parameter's user data holds the
/// condition link (to the watched one), the watched parameter's user data
/// the observer link (to the watching one). Each user data owns its links
/// and removes the matching link on the other side when it goes.
class KxQArgParamLink
{
public:
  enum Kind
  {
    OBSERVER = 0,
    CONDITION = 1
  };

  int myKind = OBSERVER;
  KxConfigArg *myArg = nullptr;
  /// 0 greater than, 1 not equal, 2 equal; -1 in an observer link.
  int myOperator = -1;
  QVariant myValue;
  /// The comparison as written in the condition; links are found by it, so
  /// a text that does not convert still finds its one link.
  QString myValueText;
  /// The core type the value was converted for, or 0.
  int myValueType = 0;
};

#endif // KXQARGPARAMLINK_H
