#pragma once
// Integer results of file operations: a positive size or 1 for success,
// 0 or one of these codes for failure.

namespace varnel {

enum ErrorCode : int {
  OpenFailed = 0,
  FileEmpty = -1,
  OutOfMemory = -2,
  DiskFull = -3,
  InternalSaveError = -4,
  FileTooLarge = -5,
  DecompressionFailed = -6,
  StructureTooLarge = -7,
  RomSaveError = -8,
  Warning = -9,
};

// Success kinds of ReportSuccess.
enum SuccessKind : int {
  MapSavedToFile = 1,
  MapSavedToRom = 2,
  BitmapSavedToFile = 3,
};

}  // namespace varnel
