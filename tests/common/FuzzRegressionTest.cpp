// Inputs that the fuzz targets (fuzz/) found to break a rule, one test each.
#include <gtest/gtest.h>

#include <string>

#include "BrelmErrors.h"
#include "Morvik_Function_Unit.h"
#include "TextEncoding.h"

namespace {

const std::string NotAnInteger = " \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"; //  は整数ではありません

TEST(FuzzRegression, ConversionErrorMessageGoesOnPastANulByteOfTheText) {
  // fuzz_int_syntax: what() is read as a C string, so the message ended at the NUL byte.
  try {
    StrToInt(std::string("$1\0\0", 4));
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(std::string(error.what()), Cp932ToUtf8("'$1?" "?'" + NotAnInteger));
  }
}

} // namespace
