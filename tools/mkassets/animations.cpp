// The animations, one in each file form: the start button's four looks
// packed, the check box's two looks as a script.
#include "tools/mkassets/mkassets.h"

#include "engine/resources/animation.h"

#include <cstring>

namespace mkassets {

bool MakeAnimations(Output& out);
static Generator registered("animations", 30, MakeAnimations);

bool MakeAnimations(Output& out) {
  // Looks 1 (hover) and 2 (pressed) sound as they appear.
  std::vector<AnimFrame> button;
  for (int i = 0; i < 4; ++i) button.push_back(MakeAnimFrame("start.button", i * 120, 0, 120, 36));
  std::strcpy(button[1].effect, "PUBLIC.hover");
  std::strcpy(button[2].effect, "PUBLIC.click");
  std::vector<AnimFrame> check = {MakeAnimFrame("start.check", 0, 0, 20, 20), MakeAnimFrame("start.check", 20, 0, 20, 20)};
  std::strcpy(check[1].effect, "PUBLIC.click");
  return out.Write("ani/start_button.ani", PackAnimation(120, 36, false, button)) &&
         out.Write("ani/start_check.xml", AnimationScript(20, 20, false, check));
}

}  // namespace mkassets
