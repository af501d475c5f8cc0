#include "codec/decompress.h"
namespace varnel {
int DecompressStructure(DecoderState&, const RomImage&, DataBlock&, uint32_t) { return 0; }
int ReadRawStructure(const RomImage&, DataBlock& b, uint32_t) { b.Create(); return b.capacity; }
}  // namespace varnel
