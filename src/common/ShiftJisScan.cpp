#include "ShiftJisScan.h"

#include <cstdlib>

namespace sjis {

#if defined(SJIS_AVX2_SCANS)
namespace detail {
namespace {

bool ProcessorRunsAvx2() {
  __builtin_cpu_init(); // static initialisation may come before the compiler's own
  return __builtin_cpu_supports("avx2") && std::getenv("BRELM_NO_AVX2") == nullptr;
}

} // namespace

extern const bool UseAvx2 = ProcessorRunsAvx2();

} // namespace detail
#endif

} // namespace sjis
