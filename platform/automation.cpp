#include "vel/automation.h"

#include <cmath>
#include <limits>

#include "vel/platform/text.h"

namespace vel {

Text errorDescription(Long number) {
  switch (number) {
    case err::kInvalidCall:
      return u"无效的过程调用或参数";
    case err::kOverflow:
      return u"溢出";
    case err::kOutOfMemory:
      return u"内存不足";
    case err::kSubscript:
      return u"下标越界";
    case err::kDivisionByZero:
      return u"除数为零";
    case err::kTypeMismatch:
      return u"类型不匹配";
    case err::kBadFileName:
      return u"文件名或文件号错误";
    case err::kFileNotFound:
      return u"文件未找到";
    case err::kPermissionDenied:
      return u"拒绝的权限";
    case err::kPathFileAccess:
      return u"路径/文件访问错误";
    case err::kPathNotFound:
      return u"路径未找到";
    case err::kObjectNotSet:
      return u"对象变量或 With 块变量未设置";
    case err::kObjectRequired:
      return u"要求对象";
    case err::kCannotCreateObject:
      return u"ActiveX 部件不能创建对象";
    case err::kNotSupported:
      return u"对象不支持该属性或方法";
    case err::kDllEntryPoint:
      return u"找不到 DLL 入口点";
    case err::kServerUnavailable:
      return u"远程服务器机器不存在或不可用";
    default:
      return u"应用程序定义的错误或对象定义的错误";
  }
}

Failure::Failure(Long number) : Failure(number, errorDescription(number)) {}

Failure::Failure(Long number, Text description)
    : number_(number), description_(std::move(description)) {
  what_ = std::to_string(number_) + " " + toUtf8(description_);
}

Object::~Object() = default;

Variant Variant::fromPoint(const Point3& p) {
  return Variant(VariantArray(0, {Variant(p[0]), Variant(p[1]), Variant(p[2])}));
}

Variant Variant::fromTexts(const std::vector<Text>& texts) {
  std::vector<Variant> items(texts.begin(), texts.end());
  return Variant(VariantArray(0, std::move(items)));
}

Variant Variant::fromIntegers(const std::vector<Integer>& values) {
  std::vector<Variant> items(values.begin(), values.end());
  return Variant(VariantArray(0, std::move(items)));
}

bool Variant::isNumeric() const noexcept {
  return std::holds_alternative<Integer>(store_) || std::holds_alternative<Long>(store_) ||
         std::holds_alternative<Single>(store_) || std::holds_alternative<double>(store_) ||
         std::holds_alternative<BoolValue>(store_);
}

namespace {

// Text to number as the runtime's conversion does for plain decimal text: surrounding spaces
// allowed, nothing else.
double parseNumber(const Text& text) {
  std::string s = toUtf8(trimSpaces(text));
  if (s.empty()) throw Failure(err::kTypeMismatch);
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(s, &used);
  } catch (const std::exception&) {
    throw Failure(err::kTypeMismatch);
  }
  if (used != s.size()) throw Failure(err::kTypeMismatch);
  return value;
}

// CLng/CInt round halves to the even neighbour.
template <class T>
T roundToInteger(double value) {
  if (std::isnan(value)) throw Failure(err::kOverflow);
  double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    throw Failure(err::kOverflow);
  return static_cast<T>(r);
}

}  // namespace

double Variant::toDouble() const {
  return std::visit(
      [](const auto& v) -> double {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return 0.0;
        else if constexpr (std::is_same_v<V, Integer> || std::is_same_v<V, Long> ||
                           std::is_same_v<V, Single> || std::is_same_v<V, double>)
          return static_cast<double>(v);
        else if constexpr (std::is_same_v<V, BoolValue>)
          return v.value;
        else if constexpr (std::is_same_v<V, Date>)
          return v.serial;
        else if constexpr (std::is_same_v<V, Text>)
          return parseNumber(v);
        else
          throw Failure(err::kTypeMismatch);
      },
      store_);
}

Long Variant::toLong() const {
  return roundToInteger<Long>(toDouble());
}

Integer Variant::toInteger() const {
  return roundToInteger<Integer>(toDouble());
}

VBool Variant::toBool() const {
  if (auto t = std::get_if<Text>(&store_)) {
    if (equalsIgnoreCase(*t, u"true")) return kTrue;
    if (equalsIgnoreCase(*t, u"false")) return kFalse;
  }
  return toVBool(toDouble() != 0.0);
}

Text Variant::toText() const {
  return std::visit(
      [](const auto& v) -> Text {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return Text();
        else if constexpr (std::is_same_v<V, Text>)
          return v;
        else if constexpr (std::is_same_v<V, BoolValue>)
          return v.value ? u"True" : u"False";
        else if constexpr (std::is_same_v<V, Integer> || std::is_same_v<V, Long>)
          return fromUtf8(std::to_string(v));
        else if constexpr (std::is_same_v<V, Single> || std::is_same_v<V, double>) {
          // Shortest form that reads back, as the runtime prints numbers (15 digits for Double).
          char buf[32];
          int digits = std::is_same_v<V, Single> ? 7 : 15;
          std::snprintf(buf, sizeof buf, "%.*G", digits, static_cast<double>(v));
          return fromUtf8(buf);
        } else if constexpr (std::is_same_v<V, Date>) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.15G", v.serial);
          return fromUtf8(buf);
        } else
          throw Failure(err::kTypeMismatch);
      },
      store_);
}

ObjectRef Variant::toObject() const {
  if (auto o = std::get_if<ObjectRef>(&store_)) return *o;
  throw Failure(err::kObjectRequired);
}

const VariantArray& Variant::toArray() const {
  if (auto a = std::get_if<std::shared_ptr<VariantArray>>(&store_)) return **a;
  throw Failure(err::kTypeMismatch);
}

Point3 Variant::toPoint() const {
  const VariantArray& a = toArray();
  if (!a.isSized() || a.size() < 2) throw Failure(err::kTypeMismatch);
  Long lo = a.lbound();
  Point3 p{a[lo].toDouble(), a[lo + 1].toDouble(), 0.0};
  if (a.size() >= 3) p[2] = a[lo + 2].toDouble();
  return p;
}

}  // namespace vel
