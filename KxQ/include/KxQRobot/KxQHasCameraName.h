#ifndef KXQHASCAMERANAME_H
#define KXQHASCAMERANAME_H

#include <QString>

/// Something that belongs to one robot camera, found by its name.
class KxQHasCameraName
{
public:
  virtual ~KxQHasCameraName() = default;
  virtual QString cameraName() = 0;
};

#endif // KXQHASCAMERANAME_H
