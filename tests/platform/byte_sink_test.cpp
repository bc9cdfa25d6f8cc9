#include "platform/byte_sink.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel {
namespace {

// Keeps every piece it is handed.
class PieceSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { pieces.emplace_back(bytes); }
  std::vector<std::string> pieces;
};

// Pieces short and long, in runs that leave the buffer empty, part full and
// full: the sink gets the bytes in order, and every piece it gets but the
// last starts and ends at a multiple of the buffer's size.
TEST(BufferedOutput, HandsOnTheBytesInOrderInWholeBuffers) {
  constexpr std::size_t full = BufferedOutput::kCapacity;
  const std::vector<std::vector<std::size_t>> runs = {
      {},
      {1},
      {full},
      {full - 1, 1, full + 1},
      {3, 5 * full + 7, 2, full - 2, full, 12345},
      {full / 2, full / 2, 3 * full, 1},
  };
  for (const std::vector<std::size_t>& run : runs) {
    PieceSink sink;
    std::string expected;
    {
      BufferedOutput out(sink);
      for (const std::size_t size : run) {
        std::string piece(size, '\0');
        for (std::size_t i = 0; i < size; ++i) piece[i] = static_cast<char>('a' + (expected.size() + i) % 23);
        expected += piece;
        if (size == 1)
          out.put(piece[0]);
        else
          out.put(piece);
      }
      out.flush();
    }
    std::string got;
    for (std::size_t k = 0; k < sink.pieces.size(); ++k) {
      if (k + 1 < sink.pieces.size()) {
        EXPECT_EQ(got.size() % full, 0u) << "piece " << k << " starts inside a buffer";
        EXPECT_EQ(sink.pieces[k].size() % full, 0u) << "piece " << k << " ends inside a buffer";
      }
      got += sink.pieces[k];
    }
    EXPECT_TRUE(got == expected) << run.size() << " pieces";
  }
}

}  // namespace
}  // namespace quarvel
