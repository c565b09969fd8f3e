#ifndef FWECONFIGPOPULATOR_H
#define FWECONFIGPOPULATOR_H

#include <QString>

class KxConfigInterface;

/// Adds sections of its own to every configuration the configuration
/// manager creates.
class FWEConfigPopulator
{
public:
  explicit FWEConfigPopulator(const QString &name = QString()) : myName(name) {}
  virtual ~FWEConfigPopulator() = default;

  virtual bool addToConfig(KxConfigInterface *config, bool isNew) = 0;
  virtual bool releaseConfig(KxConfigInterface *config) = 0;

  QString populatorName() const { return myName; }

private:
  QString myName;
};

#endif // FWECONFIGPOPULATOR_H
