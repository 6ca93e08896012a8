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
  std::string assets;    // the text sources (assets/), ends with '/'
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
// Each kind of asset lives in a file of its own and registers its generator
// with a static Generator object; main runs them by order, then lowest name:
//   static Generator cards("cards", 20, MakeCards);
// Orders: 10 images, 20 table pictures, 30 animations, 40 sounds, 50 movies,
// 60 data files. The description and the pack come after every generator.
using GeneratorFn = bool (*)(Output& out);
struct Generator {
  Generator(const char* name, int order, GeneratorFn fn);
};
bool RunGenerators(Output& out);       // main.cpp; false at the first failure
// description.cpp: the fragments of assets/resources/*.xml, in name order,
// joined into one description and checked against the files made.
bool MakeDescription(Output& out, const std::string& fragmentDir);
// pack.cpp: the staged files, encrypted, as one pack in the program folder.
bool MakePack(const Output& out, const std::string& packName, const char* password);

}  // namespace mkassets
