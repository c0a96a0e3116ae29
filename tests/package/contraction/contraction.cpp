// wide(a) * b * c + d, once as the arithmetic rule says (each operation
// rounded) and once with the product forced through memory: writes 1 when
// both agree, 0 when the compiler fused the multiply and the add.
#include <cstdint>

#include "recio/arithmetic.h"
#include "recio/record_format.h"
#include "recio/stop_run.h"
#include "recio/text_unit.h"

namespace {

// Values whose fused and unfused results differ in the last bit.
volatile float inputs[] = {1.1f, 1.1f, 1.1f, -1.0f};

} // namespace

int main() {
  const float a = inputs[0], b = inputs[1], c = inputs[2], d = inputs[3];
  const double asWritten = recio::wide(a) * b * c + d;
  // The same operations from the inputs read again, the product stored on
  // its own, so that nothing can fuse it with the add.
  volatile double product = recio::wide(inputs[0]) * inputs[1] * inputs[2];
  const double rounded = product + inputs[3];
  const std::int32_t same = asWritten == rounded ? 1 : 0;
  recio::TextUnit::console().writeFormatted(recio::RecordFormat("(I1)"), same);
  recio::stopRun();
}
