#ifndef FWEMAPDOCUMENT_H
#define FWEMAPDOCUMENT_H

#include "KxQRobot/KxQConfigData.h"

#include <QString>

class KxQMapData;
class QObject;

/// What the undo commands and the robot client ask of a map window, without
/// depending on the window itself. The map window implements it.
class FWEMapDocument
{
public:
  virtual ~FWEMapDocument();

  /// The object as a map document (a map window), else null.
  static FWEMapDocument *of(QObject *object);

  /// The map data of the document, or null.
  virtual KxQMapData *mapData() = 0;
  /// Whether the goal exists only in the local map, not yet on the robot.
  virtual bool isLocalOnlyGoal(const QString &goalName) = 0;
  /// A renamed map object or macro: the configuration of the document's
  /// robot follows the new name.
  virtual void markConfigWindowEdited(const QString &refObjectName,
                                      KxQConfigData::ReferenceArgType refArgType,
                                      const QString &description) = 0;
};

#endif // FWEMAPDOCUMENT_H
