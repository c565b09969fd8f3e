#ifndef KXZ2DFILE_H
#define KXZ2DFILE_H

#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "zip/KxZipFile.h"

class KxArgumentBuilder;

/// A scan bundle: a zip archive holding the scan logs, corrected scans and
/// maps of one or more scans (one member-name suffix per scan), the robot
/// configuration and the scanner settings, with a manifest member
/// "z2dManifest.txt" that lists the suffixes.
///
/// The manifest is written to and read from a scratch file created
/// exclusively (mode 0600) in the scratch directory; with no scratch
/// directory given, in a per-user private temporary directory.
class KxZ2dFile : public KxZipFile
{
public:
  KxZ2dFile(const char *fileName, const char *scratchDirectory);
  KxZ2dFile(const char *fileName, const std::vector<std::string> &suffixes,
            const char *scratchDirectory);
  ~KxZ2dFile() override;

  /// Opens the archive; unzipping reads the manifest, zipping adds a new
  /// manifest with the current suffixes.
  bool open(int mode) override;
  void close() override;
  /// True for the manifest's name, ignoring case.
  bool isReservedMember(const char *memberName) override;

  virtual int getSuffixCount() const;
  /// Null when index is out of range.
  virtual const char *getSuffix(int index) const;
  virtual std::string getManifestFileName() const;
  virtual std::string getOriginalScanFileName(int index);
  virtual std::string getCorrectedScanFileName(int index);
  virtual std::string getOriginalMapFileName(int index);
  virtual std::string getMapFileName(int index);
  virtual std::string getOriginalConfigFileName() const;
  virtual std::string getConfigFileName() const;
  virtual std::string getScannerSettingsFileName() const;
  /// base followed by the suffix of index (base alone for a bad index).
  virtual std::string appendSuffix(const char *base, int index);
  virtual std::string joinFileName(const char *base, const char *extension) const;
  /// Handler of the manifest's "Suffixes:" line.
  virtual bool handleSuffixes(KxArgumentBuilder *arguments);

  const std::string &getScratchDirectory() const { return myScratchDir; }

protected:
  /// Reads (mode 1) or adds (mode 0) the manifest of an open archive.
  bool openManifest(int mode);
  bool readManifest(const std::string &manifest, const std::string &scratchDir,
                    const std::string &scratchName);
  bool addManifest(const std::string &manifest, const std::string &scratchPath);
  std::string scratchDirectoryInUse() const;

  std::vector<std::string> mySuffixes;
  std::string myScratchDir;
  KxRetFunctor1C<bool, KxZ2dFile, KxArgumentBuilder *> myHandleSuffixesCB;
};

#endif // KXZ2DFILE_H
