#ifndef FWECMDMAP_H
#define FWECMDMAP_H

#include "FWECommand/FWECommand.h"

#include <QList>

class KxQCoordDataSubject;
class KxQLineData;
class KxQMap;
class KxQMapCoordItem;

/// Base of the commands on a map as a whole.
class FWECmdMap : public FWECommand
{
public:
  ~FWECmdMap() override;

protected:
  FWECmdMap(KxQMap *map, const QString &text);
  bool checkMap() const;

  KxQMap *myMap;
};

class FWECmdMapAddFeature : public FWECmdMap
{
public:
  FWECmdMapAddFeature(KxQMap *map, const QString &feature);
  void execute() override;
  void unexecute() override;

private:
  QString myFeature;
  bool myIsAdded;
};

class FWECmdMapRegisterType : public FWECmdMap
{
public:
  FWECmdMapRegisterType(KxQMap *map, const QString &type, KxQMapCoordItem *item,
                        KxQCoordDataSubject *subject, const QString &displayName,
                        const QString &parentType, const QString &description, int visibility,
                        bool isMapDataItem);
  ~FWECmdMapRegisterType() override;
  void execute() override;
  void unexecute() override;

private:
  QString myType;
  KxQMapCoordItem *myItem;
  KxQCoordDataSubject *mySubject;
  QList<KxQCoordDataSubject *> myChildCopies;
  QString myDisplayName;
  QString myParentType;
  QString myDescription;
  int myVisibility;
  bool myIsMapDataItem;
  bool myIsRegistered;
};

class FWECmdMapSetDefaultRotation : public FWECmdMap
{
public:
  FWECmdMapSetDefaultRotation(KxQMap *map, double rotation);
  void execute() override;
  void unexecute() override;

private:
  double myNewRotation;
  double myOldRotation;
};

/// Base of the commands on the map's scan lines.
class FWECmdMapDataLines : public FWECommand
{
public:
  ~FWECmdMapDataLines() override;

protected:
  FWECmdMapDataLines(KxQMap *map, const QString &text, int dataKind);
  KxQMap *myMap;
};

/// Replaces lines of the map by others (the line eraser). One stroke's
/// commands merge into one whose lists hold only lines from before the
/// stroke and pieces left after it.
class FWECmdMapDataLinesReplace : public FWECmdMapDataLines
{
public:
  enum
  {
    ID = 3041218
  };
  FWECmdMapDataLinesReplace(KxQMap *map, const QList<KxQLineData *> &removed,
                            const QList<KxQLineData *> &added);
  ~FWECmdMapDataLinesReplace() override;
  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;

  QList<KxQLineData *> removedLines() const { return myRemovedLines; }
  QList<KxQLineData *> addedLines() const { return myAddedLines; }

private:
  void replace(const QList<KxQLineData *> &out, const QList<KxQLineData *> &in);

  QList<KxQLineData *> myRemovedLines;
  QList<KxQLineData *> myAddedLines;
  bool myIsExecuted;
};

#endif // FWECMDMAP_H
