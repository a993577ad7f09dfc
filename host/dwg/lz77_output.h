// The output side shared by both LZ77 decoders: appends that never pass the stated size and
// back-references that never reach before the start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/dwg/dwg_damage.h"

namespace vel::dwg {

class Lz77Input {
 public:
  explicit Lz77Input(std::string_view in) : in_(in) {}
  std::uint8_t next() {
    if (pos_ >= in_.size()) damaged("compressed data ends in the middle of an instruction");
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  std::string_view take(std::size_t n) {
    if (n > in_.size() - pos_) damaged("compressed data ends in the middle of a literal run");
    std::string_view v = in_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  std::size_t position() const { return pos_; }
  void skip(std::size_t n) { take(n); }
  bool atEnd() const { return pos_ >= in_.size(); }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

class Lz77Output {
 public:
  explicit Lz77Output(std::size_t limit) : limit_(limit) { out_.reserve(limit); }
  void room(std::size_t n) const {
    if (n > limit_ - out_.size()) damaged("compressed data decodes to more than its stated size");
  }
  void append(std::string_view bytes) {
    room(bytes.size());
    out_.append(bytes);
  }
  void push(char c) {
    room(1);
    out_.push_back(c);
  }
  // Copies count bytes from `offset` back; they may overlap what is being written (a run).
  void repeat(std::size_t offset, std::size_t count) {
    if (offset == 0 || offset > out_.size())
      damaged("compressed data refers back before the start of the data");
    room(count);
    std::size_t from = out_.size() - offset;
    for (std::size_t i = 0; i < count; ++i) out_.push_back(out_[from + i]);
  }
  std::string take() { return std::move(out_); }

 private:
  std::size_t limit_;
  std::string out_;
};

}  // namespace vel::dwg
