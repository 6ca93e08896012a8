// How a game plugs into the engine and the room frame: a descriptor of its
// window, layout numbers, start flags and seat count, registered statically
// together with the factory of its table object.
#pragma once

#include "platform/plat.h"

#include <cstdint>

class GameBase;
using GameTableFactory = GameBase* (*)();   // a new table object, or null

struct GameDescriptor {
  char resourceXml[260] = "";   // the resource description file
  char title[260] = "";         // the window title (GBK)
  plat::HICON icon = 0;          // not read by the engine
  plat::HICON smallIcon = 0;     // not read
  plat::HCURSOR cursor = 0;      // not read
  int32_t reserved[2] = {0, 30};
  int32_t titleHeight = 0;      // title strip of the room frame
  int32_t columnWidth = 0;      // right-hand column of the room frame
  int32_t width = 0;            // window client width
  int32_t height = 0;           // window client height
  int32_t adAreaHeight = 0;     // advertisement area of the room frame
  int32_t soundOn = 0;          // start the sound layer
  int32_t noLog = 0;            // no log file
  int32_t logOption = 0;        // copied to EngineParams
  int32_t seatCount = 0;        // seats at the table
  plat::HWND loadingDialog = nullptr;  // shown and hidden by the application
};

// Copies the template into the live descriptor and stores the factory table
// (a one-entry table holding the game's creation function).
void RegisterGameDescriptor(const GameDescriptor* templ, const GameTableFactory* factoryTable);

// The live descriptor and the factory table; read by the engine and the frame.
GameDescriptor& LiveGameDescriptor();
const GameTableFactory* GameFactoryTable();

// The game's static registration object: constructing it registers.
struct GameRegistration {
  GameRegistration(const GameDescriptor* templ, const GameTableFactory* factoryTable) {
    RegisterGameDescriptor(templ, factoryTable);
  }
};
