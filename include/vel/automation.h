// Boundary types of Velora's libraries: the automation vocabulary (booleans, integers, texts,
// caller-owned arrays, variants) and the one failure type that travels inside a library.
//
// Texts: `AnsiText` holds bytes in the system ANSI code page and only ever appears at an exported
// boundary; everything inside a library works on UTF-16 `Text`.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#define VEL_API __attribute__((visibility("default")))

namespace vel {

using VBool = std::int16_t;  // automation boolean: true is -1, false is 0
inline constexpr VBool kTrue = -1;
inline constexpr VBool kFalse = 0;
inline constexpr VBool toVBool(bool b) {
  return b ? kTrue : kFalse;
}

using Integer = std::int16_t;
using Long = std::int32_t;
using Single = float;

using AnsiText = std::string;
using Text = std::u16string;

// Runtime error numbers the libraries raise; their descriptions are the ones users of the Chinese
// runtime know (see errorDescription).
namespace err {
inline constexpr Long kInvalidCall = 5;
inline constexpr Long kOverflow = 6;
inline constexpr Long kOutOfMemory = 7;
inline constexpr Long kSubscript = 9;
inline constexpr Long kDivisionByZero = 11;
inline constexpr Long kTypeMismatch = 13;
inline constexpr Long kBadFileName = 52;
inline constexpr Long kFileNotFound = 53;
inline constexpr Long kPermissionDenied = 70;
inline constexpr Long kPathFileAccess = 75;
inline constexpr Long kPathNotFound = 76;
inline constexpr Long kObjectNotSet = 91;
inline constexpr Long kObjectRequired = 424;
inline constexpr Long kCannotCreateObject = 429;
inline constexpr Long kNotSupported = 438;
inline constexpr Long kDllEntryPoint = 453;
inline constexpr Long kServerUnavailable = 462;
}  // namespace err

// The description the runtime gives a number; unknown numbers get
// "应用程序定义的错误或对象定义的错误".
VEL_API Text errorDescription(Long number);

// A failure inside a library: an automation or runtime error number and its description.
// Never crosses an exported boundary (see trap.h).
class VEL_API Failure : public std::exception {
 public:
  explicit Failure(Long number);  // description from errorDescription
  Failure(Long number, Text description);
  Long number() const noexcept { return number_; }
  const Text& description() const noexcept { return description_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Long number_;
  Text description_;
  std::string what_;  // UTF-8 copy for logs and test output
};

// Base of every object that a Variant can hold: host objects, caller controls, PDF objects.
class VEL_API Object {
 public:
  virtual ~Object();
};
using ObjectRef = std::shared_ptr<Object>;

// A caller-owned array with an explicit lower bound. Three states matter to callers: never given
// a size (asking a bound is runtime error 9), empty (upper bound one below the lower bound, -1 for
// lower bound 0), and holding elements.
template <class T>
class VArray {
 public:
  VArray() = default;
  VArray(Long lower, std::vector<T> items)
      : sized_(true), lower_(lower), items_(std::move(items)) {}

  bool isSized() const noexcept { return sized_; }
  Long lbound() const {
    requireSized();
    return lower_;
  }
  Long ubound() const {
    requireSized();
    return lower_ + static_cast<Long>(items_.size()) - 1;
  }
  std::size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }

  // hi == lo - 1 gives an empty array; anything lower is runtime error 9, as the runtime says.
  void redim(Long lo, Long hi) {
    if (hi < lo - 1) throw Failure(err::kSubscript);
    sized_ = true;
    lower_ = lo;
    items_.assign(static_cast<std::size_t>(static_cast<std::int64_t>(hi) - lo + 1), T{});
  }
  void redimPreserve(Long hi) {
    Long lo = sized_ ? lower_ : 0;
    if (hi < lo - 1) throw Failure(err::kSubscript);
    sized_ = true;
    lower_ = lo;
    items_.resize(static_cast<std::size_t>(static_cast<std::int64_t>(hi) - lo + 1));
  }
  // Back to "never sized", as Erase does to a dynamic array.
  void erase() noexcept {
    sized_ = false;
    lower_ = 0;
    items_.clear();
  }

  T& operator[](Long i) { return items_[checked(i)]; }
  const T& operator[](Long i) const { return items_[checked(i)]; }

  std::vector<T>& items() noexcept { return items_; }
  const std::vector<T>& items() const noexcept { return items_; }

 private:
  void requireSized() const {
    if (!sized_) throw Failure(err::kSubscript);
  }
  std::size_t checked(Long i) const {
    requireSized();
    if (i < lower_ || i > ubound()) throw Failure(err::kSubscript);
    return static_cast<std::size_t>(i - lower_);
  }

  bool sized_ = false;
  Long lower_ = 0;
  std::vector<T> items_;
};

// An automation date: days since 1899-12-30, the time as the fraction.
struct Date {
  double serial = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// A boolean inside a Variant, kept apart from Integer although both are 16 bits.
struct BoolValue {
  VBool value = kFalse;
  friend bool operator==(const BoolValue&, const BoolValue&) = default;
};

using Point3 = std::array<double, 3>;

class Variant;
using VariantArray = VArray<Variant>;

// An automation variant. Points are arrays of three Doubles (lower bound 0).
class VEL_API Variant {
 public:
  using Store = std::variant<std::monostate, Integer, Long, Single, double, BoolValue, Date, Text,
                             ObjectRef, std::shared_ptr<VariantArray>>;

  Variant() = default;
  Variant(Integer v) : store_(v) {}
  Variant(Long v) : store_(v) {}
  Variant(Single v) : store_(v) {}
  Variant(double v) : store_(v) {}
  Variant(BoolValue v) : store_(v) {}
  Variant(Date v) : store_(v) {}
  Variant(Text v) : store_(std::move(v)) {}
  Variant(const char16_t* v) : store_(Text(v)) {}
  Variant(ObjectRef v) : store_(std::move(v)) {}
  Variant(VariantArray v) : store_(std::make_shared<VariantArray>(std::move(v))) {}

  static Variant fromPoint(const Point3& p);
  static Variant fromTexts(const std::vector<Text>& texts);  // array indexed from 0
  static Variant fromIntegers(const std::vector<Integer>& values);

  bool isEmpty() const noexcept { return std::holds_alternative<std::monostate>(store_); }
  bool isNumeric() const noexcept;
  bool isText() const noexcept { return std::holds_alternative<Text>(store_); }
  bool isObject() const noexcept { return std::holds_alternative<ObjectRef>(store_); }
  bool isArray() const noexcept {
    return std::holds_alternative<std::shared_ptr<VariantArray>>(store_);
  }

  // Conversions as the runtime makes them; type mismatch (13) or overflow (6) when they cannot.
  double toDouble() const;
  Long toLong() const;        // banker's rounding, as CLng
  Integer toInteger() const;  // banker's rounding, as CInt
  VBool toBool() const;
  Text toText() const;
  ObjectRef toObject() const;  // 424 "object required" when not an object
  const VariantArray& toArray() const;
  Point3 toPoint() const;  // an array of at least two numbers; z defaults to 0

  const Store& store() const noexcept { return store_; }

 private:
  Store store_;
};

}  // namespace vel
