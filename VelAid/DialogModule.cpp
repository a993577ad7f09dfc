// The dialog module: the pattern test, and the file search it serves.
#include <vector>

#include "VelAid/pattern_list.h"
#include "vel/trap.h"
#include "vel/velaid.h"

using namespace vel;

VEL_AID_EXPORT VBool IsPattern(Text name, VArray<Text>& patterns) {
  return trapExport<VBool>(kFalse, [&] {
    // A list never given a size holds no pattern: nothing matches it.
    if (!patterns.isSized()) return kFalse;
    return aid::matchesAnyPattern(name, patterns.items()) ? kTrue : kFalse;
  });
}
