#ifndef KXZIPPABLE_H
#define KXZIPPABLE_H

/// An archive of files that can be listed, extracted from and added to.
class KxZippable
{
public:
  virtual ~KxZippable() {}

  virtual const char *getFileName() const = 0;
  /// mode 0: zipping (create or add), 1: unzipping.
  virtual bool open(int mode) = 0;
  virtual void close() = 0;
  virtual bool exists() = 0;
  virtual bool contains(const char *memberName) = 0;
  virtual bool extractAll(const char *directory, bool overwrite, const char *password) = 0;
  virtual bool extractFile(const char *memberName, const char *directory, bool overwrite,
                           const char *outputFileName, const char *password) = 0;
  virtual bool addDirectory(const char *directory, bool recursive, bool flag, const char *password,
                            int value) = 0;
  virtual bool addFile(const char *memberName, bool flag, const char *localFileName,
                       const char *password, int value) = 0;
};

#endif // KXZIPPABLE_H
