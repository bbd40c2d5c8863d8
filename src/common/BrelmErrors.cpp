#include "BrelmErrors.h"

#include <algorithm>

#include "Cp932Text.h"
#include "FileSystem.h"
#include "TextEncoding.h"

namespace {

std::string ConvertMessage(std::string_view text, std::string_view note) {
  std::string message = "'";
  message += text;
  // Messages are shown as C strings: a NUL byte of the text would cut the message short.
  std::replace(message.begin(), message.end(), '\0', '?');
  message += "'";
  message += cp932::NotAnInteger;
  message += note;
  return message;
}

std::string InOutMessage(EInOutError::TOperation operation, std::string_view fileName, int errorNumber) {
  using enum EInOutError::TOperation;
  std::string_view verb;
  switch (operation) {
  case Open: verb = cp932::CannotOpen; break;
  case Read: verb = cp932::CannotRead; break;
  case Create: verb = cp932::CannotCreate; break;
  case Write: verb = cp932::CannotWrite; break;
  case Close: verb = cp932::CannotClose; break;
  }
  std::string message = NativeToCp932(fileName);
  message += verb;
  message += ": ";
  message += NativeToCp932(SystemErrorText(errorNumber));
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

EInOutError::EInOutError(std::string_view fileName, const std::string& message) : EBrelmError(message) {
  SetLocation(fileName, 0);
}
