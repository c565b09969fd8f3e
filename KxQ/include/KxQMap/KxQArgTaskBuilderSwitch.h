#ifndef KXQARGTASKBUILDERSWITCH_H
#define KXQARGTASKBUILDERSWITCH_H

#include "KxQMap/KxQArgTaskBuilderComposite.h"

/// Asks its members in turn until one takes the task; else the default.
class KxQArgTaskBuilderSwitch : public KxQArgTaskBuilderComposite
{
public:
  /// The default (not owned) may be null; the switch takes its map data.
  explicit KxQArgTaskBuilderSwitch(KxQArgTaskBuilder *defaultBuilder);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  void setMapData(KxQMapData *mapData) override;

private:
  KxQArgTaskBuilder *myDefault;
};

#endif // KXQARGTASKBUILDERSWITCH_H
