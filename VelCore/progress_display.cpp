#include "VelCore/progress_display.h"

#include <cmath>
#include <string>

#include "VelCore/failure_policy.h"
#include "vel/platform/text.h"

namespace vel::core {
namespace {

// The runtime's rounding of a Single to a whole number: halves go to the even neighbour.
Single roundEven(double v) {
  return static_cast<Single>(std::nearbyint(v));
}

}  // namespace

Integer& cancelFlag() {
  static Integer flag = 0;
  return flag;
}

Text formatElapsed(Long seconds) {
  Long hours = seconds / 3600, rest = seconds % 3600;
  Long minutes = rest / 60, secs = rest % 60;
  std::string out = (hours < 10 ? "0" : "") + std::to_string(hours);
  out += (minutes < 10 ? ":0" : ":") + std::to_string(minutes);
  out += (secs < 10 ? ":0" : ":") + std::to_string(secs);
  return fromUtf8(out);
}

Long shownPercent(Single fraction, bool extremes) {
  // Single times a whole number stays a Single before the half is added.
  Single scaled = fraction * 100.0f;
  Long p = static_cast<Long>(std::floor(static_cast<double>(scaled) + 0.5));
  if (!extremes && p == 0) return 1;
  if (!extremes && p == 100) return 99;
  return p;
}

void paintBar(PictureBox& picture, Single fraction, Long colour, bool extremes) {
  if (colour == 0) colour = kBarColour;
  skipOnFailure([&] { picture.SetAutoRedraw(kTrue); });
  skipOnFailure([&] { picture.SetForeColor(colour); });
  skipOnFailure([&] { picture.SetBackColor(kWhite); });
  Text text = fromUtf8(std::to_string(shownPercent(fraction, extremes)) + "%");
  Single tw = 0, th = 0, x = 0, y = 0;
  skipOnFailure([&] { tw = roundEven(picture.TextWidth(text)); });
  skipOnFailure([&] { th = roundEven(picture.TextHeight(text)); });
  skipOnFailure([&] { x = roundEven(picture.Width() / 2 - tw / 2); });
  skipOnFailure([&] { y = roundEven(picture.Height() / 2 - th / 2); });
  skipOnFailure([&] { picture.SetDrawMode(draw_mode::kCopyPen); });
  skipOnFailure([&] { picture.FillBox(x, y, x + tw, y + th, picture.BackColor()); });
  skipOnFailure([&] { picture.SetCurrentX(x); });
  skipOnFailure([&] { picture.SetCurrentY(y); });
  skipOnFailure([&] { picture.Print(text); });
  skipOnFailure([&] { picture.SetDrawMode(draw_mode::kNotXorPen); });
  skipOnFailure([&] {
    if (fraction > 0)
      picture.FillBox(0, 0, picture.ScaleWidth() * fraction, picture.ScaleHeight(),
                      picture.ForeColor());
    else
      picture.FillBox(0, 0, picture.ScaleWidth(), picture.ScaleHeight(), picture.BackColor());
  });
  skipOnFailure([&] { picture.Refresh(); });
}

Label& labelIn(const Variant& holder) {
  ObjectRef object = holder.toObject();
  if (!object) throw Failure(err::kObjectNotSet);
  auto* label = dynamic_cast<Label*>(object.get());
  if (!label) throw Failure(err::kNotSupported);
  return *label;
}

void paintMergeNotice(PictureBox& picture) {
  const Text text = u"正在合并PDF文件，请稍候...";
  Single tw = picture.TextWidth(text);
  Single th = roundEven(picture.TextHeight(text));
  Single x = picture.Width() / 2 - tw / 2;
  Single y = picture.Height() / 2 - th / 2;
  picture.SetBackColor(kButtonFaceColour);
  picture.SetDrawMode(draw_mode::kCopyPen);
  picture.FillBox(0, 0, picture.ScaleWidth(), picture.ScaleHeight(), picture.BackColor());
  picture.SetCurrentX(x);
  picture.SetCurrentY(y);
  picture.Print(text);
}

}  // namespace vel::core
