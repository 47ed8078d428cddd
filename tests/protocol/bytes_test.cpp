#include <gmock/gmock.h>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/hex_text.h"

namespace quorvane {
namespace {

TEST(ByteWriter, LaysFieldsOutWithoutGaps) {
    ByteWriter out;
    out.U8(1).U16(0x0203).BigU32(0x04050607).Text("abcdef", 4).FullText("abcdef", 2).PadTo(15).I16(-2);
    EXPECT_EQ(HexText(out.View()), "010302040506076162630061620000FEFF");
}

TEST(ByteReader, FailsForGoodOnceItRunsOut) {
    const Bytes bytes{1, 2, 3, 4, 5};
    ByteReader in(bytes);
    EXPECT_EQ(in.BigU16(), 0x0102);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(in.U32(), 0U);
    EXPECT_EQ(in.U8(), 0) << "the bytes that the short read left over are not handed out";
    EXPECT_FALSE(in.Ok());
}

TEST(ByteReader, BoundsTextsByTheirField) {
    ByteReader in(AsBytes({"ab\0xfullend\0open", 16}));
    EXPECT_EQ(in.Text(4), "ab");
    EXPECT_EQ(in.Text(4), "full");
    EXPECT_EQ(in.TerminatedText(), "end");
    EXPECT_EQ(in.TerminatedText(), "");
    EXPECT_FALSE(in.Ok());
}

}  // namespace
}  // namespace quorvane
