#include "editing/field_text.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// One reader for every hexadecimal field: the dialogs take what "%X" reads, wrapped to 32 bits;
// the tool takes only a whole number of up to eight digits.
TEST(FieldText, OneHexReaderWithOneOverflowRule) {
  struct Case {
    const char* text;
    int64_t field;                    // ReadHexField: signed, magnitude mod 2^32
    std::optional<uint32_t> strict;   // ReadHexStrict
  };
  for (const Case& c : {Case{"1BF", 0x1BF, 0x1BF}, Case{"0x1c0", 0x1C0, 0x1C0}, Case{"  3a", 0x3A, std::nullopt},
                        Case{"12zz", 0x12, std::nullopt}, Case{"", 0, std::nullopt}, Case{"0x", 0, std::nullopt},
                        Case{"-1", -1, std::nullopt}, Case{"+20", 0x20, std::nullopt},
                        Case{"FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFFu}, Case{"123456789", 0x23456789, std::nullopt},
                        Case{"-123456789", -0x23456789, std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadHexField(c.text), c.field);
    EXPECT_EQ(ReadHexStrict(c.text), c.strict);
  }
  // Every field then keeps its own low bits: "123456789" is 0x6789 in a word, 0x89 in a byte.
  EXPECT_EQ(ReadHexField32("123456789") & 0xFFFF, 0x6789u);
  EXPECT_EQ(ReadHexField32("123456789", kMapDirHexChars) & 0xFF, 0x89u);
  // The room number and insertion dialogs then clamp what was read.
  EXPECT_EQ(ClampRoomNumber(ReadHexField32("123456789")), 0x1BFu);
  EXPECT_EQ(ClampInsertAddress(ReadHexField32("123456789")), 0x3F0200u);
  EXPECT_EQ(ClampInsertAddress(ReadHexField32("-1")), 0x380200u);
}

}  // namespace
}  // namespace varnel
