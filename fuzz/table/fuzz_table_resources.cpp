// Stand-in pictures under every name the table loads: small plain textures
// and animations with the frame counts the table's controls expect.
#include "engine/graphics/handles.h"
#include "engine/resources/animation.h"
#include "engine/resources/resource_manager.h"

#include <cstring>
#include <string>

namespace {

// The texture is filled with one colour throughout, so a cut from anywhere in it looks the same.
// The entry passes to the manager when AddResource accepts it; if it is turned down it still
// belongs to this function, which deletes it.
void AddTexture(ResourceManager* m, const char* name, int w, int h) {
  HTEXTURE t = CreateTexture(w, h, 0);
  GetTexture(t)->FillRect(0, 0, w, h, 0xFF808080);
  auto* e = new ResourceEntry(name);
  e->texture = t;
  if (!m->AddResource(RES_TEXTURE, name, e, true)) delete e;
}

// Each frame is cut from the top left corner of the one shared sheet, so no frame may be larger
// than that sheet. The header's frame count and the number of frames pushed come from the same
// argument and stay in step.
void AddAnimation(ResourceManager* m, const char* name, int frames, int w, int h) {
  auto* a = new AnimationResource;
  a->header.width = uint32_t(w);
  a->header.height = uint32_t(h);
  a->header.frameCount = uint32_t(frames);
  for (int i = 0; i < frames; ++i) a->frames.push_back(new AnimFrame(MakeAnimFrame("game.fuzzsheet", 0, 0, w, h)));
  auto* e = new ResourceEntry(name);
  e->animation = a;
  if (!m->AddResource(RES_ANIMATION, name, e, true)) delete e;
}

}  // namespace

bool MakeTableResources() {
  ResourceManager* m = GetResourceManager();
  if (!m) return false;
  // The sheet goes in before the animations whose frames name it. Its 128 by 128 is just enough
  // for the largest frame below, the animation game.endpanel.
  AddTexture(m, "game.fuzzsheet", 128, 128);
  // game.endpanel is in both lists: a texture of 620 by 250 here and an animation of 128 by 128
  // below, entered under different resource types.
  struct { const char* name; int w, h; } textures[] = {
      {"game.buttons", 640, 680}, {"game.video", 136, 160},   {"game.airplane", 491, 121}, {"game.rocket", 135, 550},
      {"game.jiefeng", 486, 100}, {"game.bomb_0", 420, 294}, {"game.endpanel", 620, 250}};
  for (auto& t : textures) AddTexture(m, t.name, t.w, t.h);
  struct { const char* name; int frames, w, h; } anims[] = {
      {"game.cardface", 55, 82, 106}, {"game.s_card", 54, 23, 31},   {"game.clocknumber", 10, 18, 26},
      {"game.gamenumber", 10, 14, 19}, {"game.sex", 8, 114, 104},     {"game.clockbox", 1, 59, 60},
      {"game.alarmAni", 2, 78, 55},    {"game.startsign", 1, 60, 30}, {"game.houpaisign", 2, 56, 30},
      {"game.gameinfo", 3, 120, 60},   {"game.hintback", 1, 120, 100}, {"game.hintback2", 1, 120, 100},
      {"game.giftback", 1, 120, 120},  {"game.checkbutton", 2, 16, 16}, {"game.dlgpushbutton", 2, 16, 16},
      {"game.endsign", 2, 120, 50},    {"game.endpanel", 1, 128, 128}, {"game.chick", 4, 60, 50},
      {"game.510k", 4, 60, 50},        {"game.hema", 4, 60, 50},       {"game.bomb", 4, 60, 50},
      {"game.bomb2", 4, 60, 50},       {"game.dao", 4, 60, 50},        {"game.yaobai_bomb", 4, 60, 50}};
  for (auto& a : anims) AddAnimation(m, a.name, a.frames, a.w, a.h);
  // Each of these gets four frames of 60 by 24, under its name with "game." put before it.
  for (const char* b : {"buttonstart", "buttonout", "buttonhint", "buttonpass", "buttonhou", "buttonhou2", "buttontrim",
                        "buttonsort", "buttonsee", "buttontg", "buttontg2", "buttonlast", "buttonvideo", "buttonvideo2",
                        "buttonhistoryopen", "buttonhistoryclose", "buttonok", "buttoncancel"})
    AddAnimation(m, ("game." + std::string(b)).c_str(), 4, 60, 24);
  return true;
}
