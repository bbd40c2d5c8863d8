/*
 * Builds the UTF-8 messages of the engine's errors and attaches the file each one concerns. The
 * helpers run while the base class is being initialised, before there is an object to ask, so they
 * are free functions that get everything as arguments. File names, CP932 wording and the system's
 * reason arrive in different encodings, so each part is converted on its own before joining.
 * Constructors that know a file then call SetLocation, where the first file name given wins.
 */
#include "BrelmErrors.h"

#include <algorithm>

#include "Cp932Text.h"
#include "FileSystem.h"
#include "TextEncoding.h"

namespace {

std::string ConvertMessage(std::string_view text, std::string_view note) {
  // Converted on its own, so that a lead byte at its end cannot take the closing quote along.
  std::string shown = Cp932ToUtf8(text);
  // Messages are shown as C strings: a NUL byte of the text would cut the message short.
  std::replace(shown.begin(), shown.end(), '\0', '?');
  return "'" + shown + "'" + Cp932ToUtf8(cp932::NotAnInteger) + Cp932ToUtf8(note);
}

std::string InOutMessage(EInOutError::TOperation operation, std::string_view fileName, int errorNumber) {
  using enum EInOutError::TOperation;
  std::string_view verb;
  switch (operation) {
  case Open: verb = cp932::CannotOpen; break;
  case Read: verb = cp932::CannotRead; break;
  case Create: verb = cp932::CannotCreate; break;
  }
  return PathToUtf8(fileName) + Cp932ToUtf8(verb) + ": " + NativeToUtf8(SystemErrorText(errorNumber));
}

std::string ReplacementMessage(std::string_view fileName, const TFileReplacement& failed) {
  using enum TFileReplacement::TStep;
  std::string message = PathToUtf8(fileName);
  switch (failed.FailedStep()) {
  case Create:
    message += Cp932ToUtf8(cp932::CannotCreate) + ": ";
    if (!failed.FailedFolder().empty())
      message += Cp932ToUtf8(cp932::Folder) + " " + PathToUtf8(failed.FailedFolder()) + ": ";
    break;
  // A failed write and a failed copy over the file share one wording; only the system's reason and
  // the kept file tell them apart.
  case Write:
  case CopyInPlace: message += Cp932ToUtf8(cp932::CannotWrite) + ": "; break;
  case Rename: message += Cp932ToUtf8(cp932::CannotReplace) + ": "; break;
  }
  message += NativeToUtf8(SystemErrorText(failed.LastError()));
  // Empty when no new content was kept; the message then ends with the system's reason.
  if (!failed.KeptFile().empty())
    message += Cp932ToUtf8(cp932::NewContentKeptHead) + PathToUtf8(failed.KeptFile()) +
               Cp932ToUtf8(cp932::NewContentKeptTail);
  return message;
}

} // namespace

void EBrelmError::SetLocation(std::string_view fileName, int lineNumber) {
  if (!File.empty()) return;
  File = fileName;
  Line = lineNumber;
}

EConvertError::EConvertError(std::string_view offendingText, std::string_view note)
    : EBrelmError(ConvertMessage(offendingText, note)) {}

EInOutError::EInOutError(TOperation operation, std::string_view fileName, int errorNumber)
    : EBrelmError(InOutMessage(operation, fileName, errorNumber)) {
  SetLocation(fileName, 0);
}

EInOutError::EInOutError(std::string_view fileName, const TFileReplacement& failed)
    : EBrelmError(ReplacementMessage(fileName, failed)) {
  SetLocation(fileName, 0);
}

// The message is taken unchanged, so it must already be UTF-8.
EInOutError::EInOutError(std::string_view fileName, const std::string& message) : EBrelmError(message) {
  SetLocation(fileName, 0);
}

EOutOfMemory::EOutOfMemory(std::string_view fileName, int lineNumber) : EBrelmError(Cp932ToUtf8(cp932::OutOfMemory)) {
  SetLocation(fileName, lineNumber);
}
