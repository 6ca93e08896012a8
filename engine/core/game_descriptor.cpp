#include "engine/core/game_descriptor.h"

namespace {
struct Registry {
  GameDescriptor live;
  const GameTableFactory* factory = nullptr;
};
// Function-local: static initialisers of other files may register before this file's statics exist.
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

void RegisterGameDescriptor(const GameDescriptor* templ, const GameTableFactory* factoryTable) {
  if (templ) R().live = *templ;
  R().factory = factoryTable;
}

GameDescriptor& LiveGameDescriptor() { return R().live; }
const GameTableFactory* GameFactoryTable() { return R().factory; }
