#include "codec/compress.h"
#include "codec/encoder_state.h"

namespace varnel {

int CompressStructureOptimal(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  return CompressStructure(s, input, n, output, capacity);
}

}  // namespace varnel
