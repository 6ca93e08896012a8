// The asset generator: draws every picture, animation and sound the client
// loads, writes the resource description and packs everything into the
// password-protected main pack. One file per kind of asset.
#pragma once

#include "engine/graphics/texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkassets {

// Where the generated files go: stage holds the pack's contents, program
// the program's folder.
struct Output {
  std::string stage;     // ends with '/'
  std::string program;   // ends with '/'
  std::vector<std::string> files;   // every file written into the stage, relative, '/' separators

  bool Write(const std::string& name, const std::vector<uint8_t>& bytes);  // into the stage
  bool Write(const std::string& name, const std::string& text);
  std::string StagePath(const std::string& name);                         // makes the folders, records the name
};

bool Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));  // prints, answers false

// ---- drawing helpers (drawing.cpp) ------------------------------------------------
void FillGradient(Texture* t, int x, int y, int w, int h, uint32_t top, uint32_t bottom);
void Bevel(Texture* t, int x, int y, int w, int h, uint32_t light, uint32_t dark);
// GBK text in the Song face at that height, centred in the rectangle.
bool DrawCentredText(Texture* t, int x, int y, int w, int h, const char* text, int height, uint32_t colour);

// ---- the kinds of assets --------------------------------------------------------------
bool MakeImages(Output& out);          // images.cpp
bool MakeAnimations(Output& out);      // animations.cpp
bool MakeSounds(Output& out);          // sounds.cpp
// description.cpp: the template, checked against the files made.
bool MakeDescription(Output& out, const std::string& templatePath);
// pack.cpp: the staged files, encrypted, as one pack in the program folder.
bool MakePack(const Output& out, const std::string& packName, const char* password);

}  // namespace mkassets
