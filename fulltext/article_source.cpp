#include "fulltext/article_source.h"

namespace vellumar {

namespace {

struct TooLarge {};

// Takes at most `limit` bytes. The decoders go on after a refused write, so a write past the limit
// throws instead: a stream that expands a thousandfold stops at once (both decoders free their
// state on the way out).
class BoundedOutput final : public Stream {
 public:
  explicit BoundedOutput(std::size_t limit) : limit_(limit) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    if (count > limit_ - bytes_.size()) throw TooLarge{};
    bytes_.append(static_cast<const char*>(buffer), count);
    return count;
  }
  void Seek(std::int64_t) override {}
  std::int64_t Position() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::string Take() { return std::move(bytes_); }

 private:
  std::size_t limit_;
  std::string bytes_;
};

}  // namespace

DecodedEntry DecodeArticleInMemory(Database& database, std::int32_t number, std::size_t limit) {
  BoundedOutput output(limit);
  try {
    const ExtractResult result = database.ExtractArticle(number, output);
    if (result.empty) return {};
    if (!result.complete) return {EntryState::Damaged, {}};
  } catch (const TooLarge&) {
    return {EntryState::Damaged, {}};
  }
  return {EntryState::Decoded, output.Take()};
}

}  // namespace vellumar
