// The tags an object was read with, kept for writing it back unchanged. Most objects are never
// edited, so their tags stay where they were read: a byte range of the drawing's file, which every
// list pointing into it keeps alive. Editing copies the tags out into strings first; a list made
// by the program holds strings from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel::host {

struct DxfTag {
  int code = 0;
  std::string value;
  friend bool operator==(const DxfTag&, const DxfTag&) = default;
};
using Tags = std::vector<DxfTag>;

// One tag as a preserved list hands it out; the value stays valid while the list is not changed.
struct TagRef {
  int code = 0;
  std::string_view value;
  friend bool operator==(const TagRef&, const TagRef&) = default;
};

class PreservedTags {
 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TagRef;
    using difference_type = std::ptrdiff_t;
    using reference = TagRef;
    using pointer = void;

    const_iterator() = default;
    TagRef operator*() const { return current_; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.at_ == b.at_ && a.owned_ == b.owned_;
    }

   private:
    friend class PreservedTags;
    void readFileTag();

    // In the file: at_ is the tag's code line, next_ the line after its value.
    const char* at_ = nullptr;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    const DxfTag* owned_ = nullptr;
    const DxfTag* ownedEnd_ = nullptr;
    TagRef current_;
  };

  PreservedTags() = default;
  PreservedTags(Tags tags)
      : owned_(ownedList(std::move(tags))) {}  // NOLINT: a list of strings is one
  PreservedTags(std::initializer_list<DxfTag> tags) : owned_(ownedList(Tags(tags))) {}
  // Copies are deep: editing a copied entity leaves the tags of the one it was copied from.
  PreservedTags(const PreservedTags& other);
  PreservedTags& operator=(const PreservedTags& other);
  PreservedTags(PreservedTags&&) noexcept = default;
  PreservedTags& operator=(PreservedTags&&) noexcept = default;
  ~PreservedTags() = default;

  // Tags still in the file: bytes [offset, offset + length) of `file` are whole line pairs
  // (group code line, value line, either line end) in UTF-8, as the reader checked them.
  static PreservedTags inFile(std::shared_ptr<const std::string> file, std::uint32_t offset,
                              std::uint32_t length);

  bool empty() const noexcept { return file_ ? length_ == 0 : !owned_ || owned_->empty(); }
  std::size_t size() const;  // counts the tags of a list still in the file
  bool inFile() const noexcept { return file_ != nullptr; }

  const_iterator begin() const;
  const_iterator end() const;

  Tags tags() const;  // a copy to change
  // The tags as strings to change in place; the list no longer points into the file.
  Tags& edit();

  friend bool operator==(const PreservedTags& a, const PreservedTags& b);
  friend bool operator==(const PreservedTags& a, const Tags& b) { return a == PreservedTags(b); }

 private:
  static std::unique_ptr<Tags> ownedList(Tags tags);

  std::shared_ptr<const std::string> file_;
  std::uint32_t offset_ = 0;
  std::uint32_t length_ = 0;
  // Strings only once the list left the file or was made by the program; nearly every read object
  // never gets here, so it costs them one pointer.
  std::unique_ptr<Tags> owned_;
};

}  // namespace vel::host
