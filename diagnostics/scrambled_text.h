// Texts that are kept in memory only in scrambled form and revealed into a temporary string
// just before use. The literal is scrambled while compiling, so the plain text is not in
// the program file either; each object scrambles it again with a random key of its own.
#pragma once

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace diagnostics {

namespace scrambled_detail {
constexpr unsigned char BuildKey(size_t i) {
  return static_cast<unsigned char>(0xA7 ^ (i * 29 + 11));
}
}  // namespace scrambled_detail

// A string literal scrambled at compile time: ScrambledLiteral("text").
template <size_t N>
struct ScrambledLiteral {
  consteval ScrambledLiteral(const char (&text)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
      bytes[i] = static_cast<unsigned char>(text[i]) ^ scrambled_detail::BuildKey(i);
    }
  }
  std::array<unsigned char, N - 1> bytes{};
};

class ScrambledText {
 public:
  template <size_t N>
  explicit ScrambledText(const ScrambledLiteral<N>& literal) : bytes_(literal.bytes.size()) {
    std::random_device random;
    for (auto& k : key_) k = static_cast<unsigned char>(1 + random() % 255);
    for (size_t i = 0; i < bytes_.size(); ++i) {
      bytes_[i] = literal.bytes[i] ^ scrambled_detail::BuildKey(i) ^ key_[i % key_.size()];
    }
  }

  std::string Reveal() const {
    std::string text(bytes_.size(), '\0');
    for (size_t i = 0; i < bytes_.size(); ++i) {
      text[i] = static_cast<char>(bytes_[i] ^ key_[i % key_.size()]);
    }
    return text;
  }

  // The bytes as held, for checking that they differ from the text.
  const std::vector<unsigned char>& held() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
  std::array<unsigned char, 8> key_{};
};

}  // namespace diagnostics
