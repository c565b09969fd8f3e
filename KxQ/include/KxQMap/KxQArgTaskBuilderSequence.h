#ifndef KXQARGTASKBUILDERSEQUENCE_H
#define KXQARGTASKBUILDERSEQUENCE_H

#include "KxQMap/KxQArgTaskBuilderComposite.h"

/// Asks every member in turn, so one task can give several lines; stops at
/// an error. The result is the last member's.
class KxQArgTaskBuilderSequence : public KxQArgTaskBuilderComposite
{
public:
  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
};

#endif // KXQARGTASKBUILDERSEQUENCE_H
