/*
 * One walk over a MULTILEADER's groups, templated on its Io, both fills the model and writes it
 * back. ReadIo takes values from a RecordView and appends a new branch, line or point each time a
 * run starts. WriteIo changes only reals whose number differs, ignores every other call, and steps
 * through the model's existing elements in the same order. Walk follows the nesting from the 300
 * to 305 bracket codes, so one group code reaches a different field at each level. Patching
 * depends on the tags having been read by this same walk: the k-th element met while writing is
 * the k-th one appended while reading.
 */
#include "host/dxf/mleader_tags.h"

#include <cstddef>
#include <string>

#include "host/dxf/tag_writer.h"
#include "host/dxf/values.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

// Reading: values from the record, structure built as it comes.
class ReadIo {
 public:
  explicit ReadIo(const RecordView& r) : r_(r) {}
  static constexpr bool kReading = true;
  // Stops at the interpreted end, so extended data and embedded objects are never walked; walk
  // index 0 is the first tag after the 0 tag.
  std::size_t size() const { return r_.interpretedEnd() - r_.begin(); }
  int code(std::size_t k) const { return r_.code(at(k)); }
  void real(std::size_t k, double& v) { v = r_.real(at(k)); }
  void integer(std::size_t k, int& v) { v = static_cast<int>(r_.integer(at(k))); }
  void flag(std::size_t k, bool& v) { v = r_.integer(at(k)) != 0; }
  void handle(std::size_t k, Handle& v) { v = parseHandle(r_.raw(at(k))).value_or(0); }
  void text(std::size_t k, std::string& v) { v = r_.text(at(k)); }

 private:
  std::uint32_t at(std::size_t k) const { return r_.begin() + static_cast<std::uint32_t>(k); }
  const RecordView& r_;
};

// Writing: only reals change, and only where the number differs, so untouched values keep
// their bytes.
class WriteIo {
 public:
  // Stops at the first 1001 or 101, as RecordView's interpreted end does, so the writing walk sees
  // the same tags as the reading walk.
  explicit WriteIo(Tags& t) : t_(t), size_(t.size()) {
    for (std::size_t k = 0; k < t.size(); ++k)
      if (t[k].code == 1001 || t[k].code == 101) {
        size_ = k;
        break;
      }
  }
  static constexpr bool kReading = false;
  std::size_t size() const { return size_; }
  int code(std::size_t k) const { return t_[k].code; }
  void real(std::size_t k, double& v) {
    // An unchanged number keeps its original spelling in the file.
    if (parseReal(t_[k].value) != v) t_[k].value = formatReal(v);
  }
  // Counts, flags, handles and texts are never written back and stay as read.
  void integer(std::size_t, int&) {}
  void flag(std::size_t, bool&) {}
  void handle(std::size_t, Handle&) {}
  void text(std::size_t, std::string&) {}

 private:
  Tags& t_;
  std::size_t size_;
};

// x, y or z by the tens of the group code (10/20/30, 110/120/130, ...).
double& component(Vec3& p, int code) {
  // Takes the tens digit after dropping the hundreds: 120 gives 2, so y; 33 gives 3, so z; 110 and
  // 12 give 1, so x.
  int offset = (code % 100) / 10;
  return offset == 1 ? p.x : offset == 2 ? p.y : p.z;
}

// The next element of a run: appended when reading, the next existing one when writing (none
// when the tags hold more than the model, which cannot happen for tags it read).
template <bool Reading, class T>
T* next(std::vector<T>& run, std::size_t& index) {
  if constexpr (Reading) {
    // Reading appends a default element and points `index` at it.
    run.emplace_back();
    index = run.size() - 1;
    return &run.back();
  } else {
    // Writing starts at 0 from kNone, then advances; once past the model's elements it returns
    // nullptr and the tags of that element are left alone.
    index = index == static_cast<std::size_t>(-1) ? 0 : index + 1;
    return index < run.size() ? &run[index] : nullptr;
  }
}

template <class Io>
class Walk {
 public:
  Walk(Io& io, MultiLeader& m) : io_(io), m_(m) {}

  void run() {
    for (k_ = 0; k_ < io_.size(); ++k_) {
      int c = io_.code(k_);
      // Without this reset, a y or z tag after a bracket would land in the previous run's last
      // point.
      if (c >= 300 && c <= 305) current_ = nullptr;  // a run's point never spans a bracket
      switch (level_) {
        case Level::Entity:
          if (c == 300) {
            level_ = Level::Context;
            content_ = Content::None;
          } else {
            entity(c);
          }
          break;
        case Level::Context:
          if (c == 301) {
            level_ = Level::Entity;
          } else if (c == 302) {
            level_ = Level::Leader;
            // Each 302 is a new branch; its line and break indices restart so its runs begin at
            // their first element.
            branch_ = next<Io::kReading>(m_.leaders, branchIndex_);
            lineIndex_ = kNone;
            breakIndex_ = kNone;
          } else {
            context(c);
          }
          break;
        case Level::Leader:
          if (c == 303) {
            level_ = Level::Context;
          } else if (c == 304) {
            level_ = Level::Line;
            // With no branch (more branch brackets than the model holds), the line is null and its
            // tags are skipped.
            line_ = branch_ ? next<Io::kReading>(branch_->lines, lineIndex_) : nullptr;
            vertexIndex_ = lineBreakIndex_ = kNone;
          } else if (branch_) {
            leader(c);
          }
          break;
        case Level::Line:
          if (c == 305)
            level_ = Level::Leader;
          else if (line_)
            leaderLine(c);
          break;
      }
    }
  }

 private:
  enum class Level { Entity, Context, Leader, Line };
  enum class Content { None, Text, Block };
  // Wraps to 0 in next(), so the first element of a run is index 0.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void real(double& v) { io_.real(k_, v); }
  void coord(Vec3& p, int c) { io_.real(k_, component(p, c)); }
  // A point of a run: its x tag starts the next element.
  void runPoint(std::vector<Vec3>& run, std::size_t& index, int c, int xCode) {
    // Only an x code starts a new point; y and z fill the current one. 10,20,30,10,20,30 gives two
    // vertices. Breaks take two codes (12 then 13, or 11 then 12), each starting its own point in
    // one run, so a break is two consecutive points.
    if (c == xCode) current_ = next<Io::kReading>(run, index);
    if (current_) coord(*current_, c);
  }

  void entity(int c) {
    switch (c) {
      case 170:
        return io_.integer(k_, m_.leaderType);
      case 290:
        return io_.flag(k_, m_.landing);
      case 291:
        return io_.flag(k_, m_.dogleg);
      case 41:
        return real(m_.doglegLength);
      case 342:
        return io_.handle(k_, m_.arrowBlock);
      case 42:
        return real(m_.entityArrowSize);
      case 172:
        return io_.integer(k_, m_.contentType);
      case 10:
      case 20:
      case 30:
        // At entity level 10/20/30 is the block scale; inside the context the same codes are the
        // content base.
        return coord(m_.entityBlockScale, c);
      case 43:
        return real(m_.entityBlockRotation);
      case 45:
        return real(m_.entityScale);
      default:
        return;
    }
  }

  void context(int c) {
    switch (c) {
      case 40:
        return real(m_.scale);
      case 10:
      case 20:
      case 30:
        return coord(m_.contentBase, c);
      case 41:
        return real(m_.textHeight);
      case 140:
        return real(m_.arrowSize);
      case 145:
        return real(m_.landingGap);
      case 110:
      case 120:
      case 130:
        return coord(m_.planeOrigin, c);
      case 290:
        // When writing, flag() leaves the copy's value, so hasText as read selects the same
        // content branch.
        io_.flag(k_, m_.hasText);
        if (m_.hasText) content_ = Content::Text;
        return;
      case 296:
        io_.flag(k_, m_.hasBlock);
        if (m_.hasBlock) content_ = Content::Block;
        return;
      default:
        break;
    }
    // These codes mean text fields only after a true 290; before it they are ignored.
    if (content_ == Content::Text) {
      switch (c) {
        case 304:
          return io_.text(k_, m_.text);
        case 340:
          return io_.handle(k_, m_.textStyle);
        case 171:
          return io_.integer(k_, m_.textAlignment);
        case 12:
        case 22:
        case 32:
          return coord(m_.textLocation, c);
        case 13:
        case 23:
        case 33:
          return coord(m_.textDirection, c);
        case 43:
          return real(m_.textWidth);
        case 44:
          return real(m_.textDefinedHeight);
        case 142:
          return real(m_.columnWidth);
        case 143:
          return real(m_.columnGutter);
        case 144:
          // Each 144 is the next column size.
          if (double* v = next<Io::kReading>(m_.columnSizes, columnIndex_)) real(*v);
          return;
        default:
          return;
      }
    }
    if (content_ == Content::Block) {
      switch (c) {
        case 341:
          return io_.handle(k_, m_.block);
        case 15:
        case 25:
        case 35:
          return coord(m_.blockLocation, c);
        case 16:
        case 26:
        case 36:
          return coord(m_.blockScale, c);
        case 46:
          return real(m_.blockRotation);
        case 47:
          // Each 47 is the next matrix element.
          if (double* v = next<Io::kReading>(m_.blockMatrix, matrixIndex_)) real(*v);
          return;
        default:
          return;
      }
    }
  }

  void leader(int c) {
    switch (c) {
      case 10:
      case 20:
      case 30:
        return coord(branch_->landing, c);
      case 11:
      case 21:
      case 31:
        return coord(branch_->doglegDirection, c);
      case 40:
        return real(branch_->doglegLength);
      case 12:
      case 22:
      case 32:
        return runPoint(branch_->breaks, breakIndex_, c, 12);
      case 13:
      case 23:
      case 33:
        return runPoint(branch_->breaks, breakIndex_, c, 13);
      default:
        return;
    }
  }

  void leaderLine(int c) {
    switch (c) {
      case 10:
      case 20:
      case 30:
        return runPoint(line_->vertices, vertexIndex_, c, 10);
      case 11:
      case 21:
      case 31:
        return runPoint(line_->breaks, lineBreakIndex_, c, 11);
      case 12:
      case 22:
      case 32:
        return runPoint(line_->breaks, lineBreakIndex_, c, 12);
      default:
        return;
    }
  }

  Io& io_;
  MultiLeader& m_;
  std::size_t k_ = 0;
  Level level_ = Level::Entity;
  Content content_ = Content::None;
  MLeaderBranch* branch_ = nullptr;
  MLeaderLine* line_ = nullptr;
  Vec3* current_ = nullptr;
  // All start at kNone so the first next() of each run yields element 0.
  std::size_t branchIndex_ = kNone, lineIndex_ = kNone, vertexIndex_ = kNone, breakIndex_ = kNone,
              lineBreakIndex_ = kNone, columnIndex_ = kNone, matrixIndex_ = kNone;
};

}  // namespace

MultiLeader readMultiLeader(const RecordView& r) {
  MultiLeader m;
  ReadIo io(r);
  Walk<ReadIo>(io, m).run();
  return m;
}

void patchMultiLeader(Tags& tags, const MultiLeader& m) {
  MultiLeader copy = m;  // the walk takes the values by reference for both directions
  WriteIo io(tags);
  Walk<WriteIo>(io, copy).run();
}

}  // namespace vel::dxf
