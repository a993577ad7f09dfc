// The progress bar, its time texts and the merge notice as the batch plot paints them, and the
// cancel flag it shares with its caller.
#pragma once

#include "vel/automation.h"
#include "vel/controls.h"

namespace vel::core {

inline constexpr Long kBarColour = 0xFF0000;  // blue, as 0x00BBGGRR
inline constexpr Long kWhite = 0xFFFFFF;

// One value for the process: BatchPlot clears it on entry, CancelPlot sets it, and only -1 stops
// the run. A plain variable, as it is only touched on the caller's thread.
Integer& cancelFlag();

// "hh:mm:ss", each part at least two digits; hours may have more.
Text formatElapsed(Long seconds);

// The percentage shown for a fraction: half up, and never 0 or 100 unless `extremes`.
Long shownPercent(Single fraction, bool extremes);

// Paints the bar: the percentage centred in the fore colour on white, then the filled part in
// not-XOR mode, which shows the covered part of the text inverted. Each failing step of the
// picture is passed over and the next one runs.
void paintBar(PictureBox& picture, Single fraction, Long colour, bool extremes);

// The label a caller's value holds, failing as setting a caption through it fails: 424 when it
// holds no object, 91 when it holds an object reference that was never set, 438 when the object
// is no label.
Label& labelIn(const Variant& holder);

// "正在合并PDF文件，请稍候..." centred on the button face colour while a group of PDFs is merged.
// A failure of the picture goes to the caller.
void paintMergeNotice(PictureBox& picture);

}  // namespace vel::core
