#ifndef FWECMDMAPLINE_H
#define FWECMDMAPLINE_H

#include "FWECommand/FWECommand.h"

#include <QPoint>
#include <QPointer>

class KxQLineData;
class KxQMap;

/// Base of the commands that move one end of a line. Successive commands
/// of one kind on the same end of the same line merge.
class FWECmdMapLine : public FWECommand
{
public:
  ~FWECmdMapLine() override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;
  virtual void mergeFrom(const FWECmdMapLine *other);

  QPoint newPoint() const { return myNewPoint; }
  QPoint oldPoint() const { return myOldPoint; }

protected:
  FWECmdMapLine(KxQMap *map, KxQLineData *line, bool isStart);
  bool isValid() const;
  void apply(const QPoint &point);

  KxQMap *myMap;
  QPointer<KxQLineData> myLineDataPtr;
  bool myIsStart;
  QPoint myNewPoint;
  QPoint myOldPoint;
};

class FWECmdMapLineSetStartX : public FWECmdMapLine
{
public:
  FWECmdMapLineSetStartX(KxQMap *map, KxQLineData *line, int x);
  int id() const override { return 3121924; }
};

class FWECmdMapLineSetStartY : public FWECmdMapLine
{
public:
  FWECmdMapLineSetStartY(KxQMap *map, KxQLineData *line, int y);
  int id() const override { return 3121925; }
};

class FWECmdMapLineSetEndX : public FWECmdMapLine
{
public:
  FWECmdMapLineSetEndX(KxQMap *map, KxQLineData *line, int x);
  int id() const override { return 3120524; }
};

class FWECmdMapLineSetEndY : public FWECmdMapLine
{
public:
  FWECmdMapLineSetEndY(KxQMap *map, KxQLineData *line, int y);
  int id() const override { return 3120525; }
};

class FWECmdMapLineSetPoint : public FWECmdMapLine
{
public:
  /// isEnd: the end point, else the start point.
  FWECmdMapLineSetPoint(KxQMap *map, KxQLineData *line, bool isEnd, const QPoint &point);
  int id() const override { return 3121600; }
};

#endif // FWECMDMAPLINE_H
