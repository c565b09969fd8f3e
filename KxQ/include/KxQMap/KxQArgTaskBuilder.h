#ifndef KXQARGTASKBUILDER_H
#define KXQARGTASKBUILDER_H

#include <list>

class KxArgumentBuilder;
class KxConfigArg;
class KxQMapData;
class KxQTaskData;
class KxQTaskListData;

/// The writing side of every map-file info-line descriptor: given a task
/// list, a task and one of its parameters, it appends the lines that belong
/// to them, or declines. Results: 0 not taken (nothing written), 1 taken,
/// 2 error.
class KxQArgTaskBuilder
{
public:
  typedef std::list<KxArgumentBuilder *> Lines;

  enum Result
  {
    NOT_TAKEN = 0,
    TAKEN = 1,
    FAILED = 2
  };

  virtual ~KxQArgTaskBuilder() {}
  /// lines owns what is appended to it.
  virtual int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                            KxConfigArg *taskParam) = 0;
  virtual KxQMapData *mapData() = 0;
  virtual void setMapData(KxQMapData *mapData) = 0;
};

#endif // KXQARGTASKBUILDER_H
