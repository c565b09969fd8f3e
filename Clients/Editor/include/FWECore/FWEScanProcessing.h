#ifndef FWESCANPROCESSING_H
#define FWESCANPROCESSING_H

/// What the folders below the scan window ask of the scan-processing
/// controller, without depending on it. The controller implements it and
/// registers itself while it is the process's controller.
class FWEScanProcessing
{
public:
  /// The registered controller, or null; makes none.
  static FWEScanProcessing *existingIt();
  /// Called by the controller when it becomes the process's one.
  static void setExisting(FWEScanProcessing *processing);
  /// Called by the controller when it stops being it (a no-op when another
  /// one is registered).
  static void clearExisting(FWEScanProcessing *processing);

  /// Fast-forwarding through the scans has run past the last scan.
  virtual bool isFastForwardDone() const = 0;

protected:
  virtual ~FWEScanProcessing();
};

#endif // FWESCANPROCESSING_H
