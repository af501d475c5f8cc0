#include "codec/compress.h"
namespace varnel {
struct EncoderState {};
std::unique_ptr<EncoderState> MakeEncoderState() { return std::make_unique<EncoderState>(); }
int CompressStructure(EncoderState&, const uint8_t*, int, uint8_t*, int) { return 0; }
int CompressStructureOptimal(EncoderState&, const uint8_t*, int, uint8_t*, int) { return 0; }
}  // namespace varnel
