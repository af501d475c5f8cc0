#pragma once
// An output as the user names it: a regular file, replaced whole and at once (FileReplacer), or a
// stream (standard output or error, a character device, a FIFO), written in order. The stream
// names /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N are the process's own streams:
// writing to them never replaces the link they are.

#include <cstddef>
#include <cstdio>
#include <string>

#include "fs/file_io.h"

namespace varnel {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Opens the output. `streamAllowed`: a stream is written as one; else it is refused with
  // NotRegular (a command that writes several files, or must read back what it wrote). A folder
  // is always NotRegular.
  FileStatus Begin(const std::string& path, const ReplaceOptions& options = {}, bool streamAllowed = true);
  // Appends bytes; false once anything failed (Commit then fails too).
  bool Write(const void* data, size_t n);
  // A stdio stream on the output, for writers that need one (libpng); valid until Commit.
  std::FILE* stream();
  // Puts a file in place (see FileReplacer), or flushes a stream: every byte written, or a failure.
  FileStatus Commit();
  // Drops a file being replaced (the old one stays); a stream keeps what it was given.
  void Abandon() { file_.Abandon(); }
  bool streaming() const { return streaming_; }
  // The regular file that is replaced (a link's target under LinkPolicy::ReplaceTarget).
  const std::string& target() const { return file_.target(); }

 private:
  FileReplacer file_;
  UniqueFd fd_;          // a stream's descriptor
  std::FILE* stdio_ = nullptr;
  bool streaming_ = false;
  bool failed_ = false;
};

// Writes n bytes to the output (see OutputFile).
FileStatus WriteOutputFile(const std::string& path, const void* data, size_t n, bool streamAllowed = true);

// Both paths name one file (the same device and inode, every link followed).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace varnel
