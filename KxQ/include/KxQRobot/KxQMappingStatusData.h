#ifndef KXQMAPPINGSTATUSDATA_H
#define KXQMAPPINGSTATUSDATA_H

#include "KxQCore/KxQDataSubject.h"

#include <QByteArray>
#include <QString>

/// Whether a robot records a map, the map file's name and the results of
/// the last mapping start and end commands (3: none received yet).
class KxQMappingStatusData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum
  {
    NO_RESULT = 3
  };

  KxQMappingStatusData(int robotId, QObject *producer);
  ~KxQMappingStatusData() override;

  int robotId() const override;

  virtual bool isMapping();
  virtual QString mapFileName();
  virtual int startResult();
  virtual int endResult();
  virtual void setMapping(bool isMapping);
  virtual void setStartResult(int result);
  virtual void setEndResult(int result);
  virtual void setMapFileName(const char *fileName);
  /// Stores all four and posts, changed or not.
  virtual void setMappingStatus(bool isMapping, const char *fileName, int startResult,
                                int endResult);

private:
  template <typename T>
  void storeIfChanged(T *field, const T &value);

  int myRobotId;
  bool myIsMapping;
  QByteArray myMapFileName;
  int myStartResult;
  int myEndResult;
};

#endif // KXQMAPPINGSTATUSDATA_H
