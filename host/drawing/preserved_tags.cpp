/*
 * Reads a preserved tag list in whichever form it currently has. One form is a byte range of a
 * shared file string, which the iterator parses one line pair at a time as it advances. The other
 * is an owned vector of DxfTag, read directly. Every reader branches on file_ first, so a list
 * still in the file never consults owned_. edit() is the one step that moves a list out of the
 * file into owned strings, and after that the list stays owned.
 */
#include "host/drawing/preserved_tags.h"

#include <algorithm>
#include <cstring>

namespace vel::host {
namespace {

// The line starting at p without its end, and where the next line starts.
std::string_view lineAt(const char* p, const char* end, const char*& next) {
  // A last line with no newline runs to end, and next becomes end so that iteration stops there.
  // One carriage return before the line end is dropped, so "8\r\n" and "8\n" both give "8".
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  const char* stop = nl ? nl : end;
  next = nl ? nl + 1 : end;
  if (stop > p && stop[-1] == '\r') --stop;
  return {p, static_cast<size_t>(stop - p)};
}

// A group code line the reader already accepted: spaces or tabs around a signed whole number.
int codeOf(std::string_view s) {
  // Characters after the digits are ignored: for " -4" the spaces are skipped, the sign is read,
  // and 4 is negated to -4.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

}  // namespace

void PreservedTags::const_iterator::readFileTag() {
  // At the range's end current_ keeps its last value, and the iterator now equals end().
  if (at_ == end_) return;
  const char* valueLine = nullptr;
  // The code line is read first, and where it ends tells where the value line starts; next_ then
  // points at the following tag's code line.
  current_.code = codeOf(lineAt(at_, end_, valueLine));
  current_.value = lineAt(valueLine, end_, next_);
}

PreservedTags::const_iterator& PreservedTags::const_iterator::operator++() {
  // A non-null owned_ means the list holds strings; current_ is refreshed only while still inside
  // the vector, because ownedEnd_ must not be dereferenced.
  if (owned_) {
    ++owned_;
    if (owned_ != ownedEnd_) current_ = {owned_->code, owned_->value};
    return *this;
  }
  at_ = next_;
  readFileTag();
  return *this;
}

std::unique_ptr<Tags> PreservedTags::ownedList(Tags tags) {
  // An empty list keeps no vector, so empty() holds and begin() equals end(), just as for a
  // default list.
  if (tags.empty()) return nullptr;
  return std::make_unique<Tags>(std::move(tags));
}

PreservedTags::PreservedTags(const PreservedTags& other)
    : file_(other.file_),
      offset_(other.offset_),
      length_(other.length_),
      owned_(other.owned_ ? std::make_unique<Tags>(*other.owned_) : nullptr) {}

PreservedTags& PreservedTags::operator=(const PreservedTags& other) {
  // The deep copy is built before it is moved in, so if the copy throws, this list is left
  // unchanged.
  if (this != &other) *this = PreservedTags(other);
  return *this;
}

PreservedTags PreservedTags::inFile(std::shared_ptr<const std::string> file, std::uint32_t offset,
                                    std::uint32_t length) {
  PreservedTags p;
  if (length == 0) return p;
  p.file_ = std::move(file);
  p.offset_ = offset;
  p.length_ = length;
  return p;
}

PreservedTags::const_iterator PreservedTags::begin() const {
  const_iterator it;
  if (file_) {
    it.at_ = file_->data() + offset_;
    it.end_ = it.at_ + length_;
    it.readFileTag();
  } else if (owned_ && !owned_->empty()) {
    it.owned_ = owned_->data();
    it.ownedEnd_ = owned_->data() + owned_->size();
    it.current_ = {owned_->front().code, owned_->front().value};
  }
  return it;
}

PreservedTags::const_iterator PreservedTags::end() const {
  const_iterator it;
  if (file_) {
    // This puts at_ at the range's end, which is where a begin iterator's at_ lands after its last
    // tag, so the two compare equal.
    it.at_ = it.end_ = file_->data() + offset_ + length_;
  } else if (owned_ && !owned_->empty()) {
    it.owned_ = it.ownedEnd_ = owned_->data() + owned_->size();
  }
  return it;
}

std::size_t PreservedTags::size() const {
  if (!file_) return owned_ ? owned_->size() : 0;
  // A file list keeps no count, so each call parses the whole range once.
  return static_cast<std::size_t>(std::distance(begin(), end()));
}

Tags PreservedTags::tags() const {
  if (!file_) return owned_ ? *owned_ : Tags{};
  Tags out;
  for (TagRef t : *this) out.push_back({t.code, std::string(t.value)});
  return out;
}

Tags& PreservedTags::edit() {
  if (file_) {
    // tags() reads through file_, so the copy must be made before file_ is reset.
    owned_ = std::make_unique<Tags>(tags());
    file_.reset();
    offset_ = length_ = 0;
  } else if (!owned_) {
    owned_ = std::make_unique<Tags>();
  }
  return *owned_;
}

bool operator==(const PreservedTags& a, const PreservedTags& b) {
  // Codes and value contents are compared tag by tag, so a list still in the file equals an owned
  // list with the same tags.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace vel::host
