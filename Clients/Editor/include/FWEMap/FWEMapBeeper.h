#ifndef FWEMAPBEEPER_H
#define FWEMAPBEEPER_H

/// The system beep of the map tools, counted so a refusal can be seen.
class FWEMapBeeper
{
public:
  static void beep();
  /// Beeps since the program started.
  static int count();
};

#endif // FWEMAPBEEPER_H
